#pragma once
// Shared helpers of the file and data reader tests: a fresh temporary folder
// per test and small file helpers that do not go through the code under test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace iotest {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zelly-io-XXXXXX").string();
        char* made = ::mkdtemp(tmpl.data());
        if (made) _path = std::string(made) + "/";
    }
    ~TempDir() {
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder, ending with "/".
    const std::string& path() const { return _path; }
    std::string operator/(const std::string& rel) const { return _path + rel; }

private:
    std::string _path;
};

inline void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The realdata folder, or "" when it is not there (tests then skip).
inline std::string realdataDir() {
    std::error_code ec;
    std::string dir = ZELLY_REALDATA_DIR;
    return std::filesystem::is_directory(dir, ec) ? dir + "/" : std::string();
}

#define IO_REQUIRE_REALDATA(var)                                                     \
    const std::string var = ::iotest::realdataDir();                                \
    if (var.empty()) GTEST_SKIP() << "realdata folder not present: " ZELLY_REALDATA_DIR

} // namespace iotest
