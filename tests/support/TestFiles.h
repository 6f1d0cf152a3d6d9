#pragma once
// The one temporary-folder helper and the one "real sample files absent ->
// skip" guard of every suite.
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// A fresh empty folder under the system's temporary folder, unique per object
// (name, process and a counter), removed with everything in it when the object
// goes. Not copyable.
class TempFolder {
public:
    // A new empty folder in `base` (the system's temporary folder when empty).
    explicit TempFolder(const std::string& name = "test", const std::string& base = {});
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending with "/".
    const std::string& path() const { return _path; }
    // The folder without the closing "/".
    std::string dir() const { return _path.substr(0, _path.size() - 1); }
    // A path inside the folder.
    std::string operator/(const std::string& rel) const { return _path + rel; }

private:
    std::string _path;
};

// The real sample folder, ending with "/", or "" when it is not on this machine.
std::string realdataDir();
// A path inside the real sample folder (whether or not the folder is there).
std::string realdata(const std::string& rel);

}  // namespace testsupport

// Skips the running test when the real sample folder is absent.
#define ZELLY_REQUIRE_REALDATA()                                                              \
    do {                                                                                      \
        if (::testsupport::realdataDir().empty())                                             \
            GTEST_SKIP() << "real sample folder absent: " << ZELLY_REALDATA_DIR;              \
    } while (0)
