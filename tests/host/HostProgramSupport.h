#pragma once
// Running programs (zelly-host, shell scripts) from the host's tests.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace hosttest {

// Runs a shell command; what it wrote (stdout and stderr together) and, in
// `code`, its exit code (-1 when it did not exit).
inline std::string runProgram(const std::string& command, int* code) {
    std::string out;
    *code = -1;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    if (WIFEXITED(status)) *code = WEXITSTATUS(status);
    return out;
}

} // namespace hosttest
