/*
 * Runs the host once from the command line: arguments, then an optional scenario file, then the
 * run itself, each step ending the program when it fails. The exit status is 0 for success, 1 for
 * a failed run or unwritten screenshots, and 2 for unusable arguments or scenario.
 */
#include <cstdio>

#include "HostRunner.h"

int main(int argc, char** argv) {
    host::Options opts;
    std::string message;
    if (!host::parseArgs(argc, argv, &opts, &message)) {
        std::fprintf(stderr, "%s\n%s", message.c_str(), host::usage().c_str());
        // A false return with an empty message is not an error: the usage text is printed and the
        // status is 0.
        return message.empty() ? 0 : 2;
    }
    host::Scenario scenario;
    if (!opts.scenarioFile.empty() && !scenario.load(opts.scenarioFile, &message)) {
        std::fprintf(stderr, "scenario: %s\n", message.c_str());
        return 2;
    }
    host::RunResult r = host::run(opts, scenario);
    // Tested before r.ok, so that a usage error gives status 2 and not 1.
    if (r.usageError) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 2;
    }
    if (!r.ok) {
        std::fprintf(stderr, "run failed: %s\n", r.error.c_str());
        return 1;
    }
    std::printf("ran %u frames, wrote %d screenshots\n", r.frames, r.screenshotsWritten);
    if (r.screenshotsFailed > 0) {
        std::fprintf(stderr, "%d screenshots not written\n", r.screenshotsFailed);
        return 1;
    }
    return 0;
}
