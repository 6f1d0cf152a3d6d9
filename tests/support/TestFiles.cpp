/*
 * Gives each test object its own scratch folder and locates the real sample folder, whose place is
 * fixed at build time.
 */
#include "support/TestFiles.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

namespace testsupport {

TempFolder::TempFolder(const std::string& name, const std::string& base) {
    // Shared by every TempFolder of the process; the process id in the name separates test
    // executables running side by side.
    static std::atomic<int> counter{0};
    namespace fs = std::filesystem;
    const fs::path dir = (base.empty() ? fs::temp_directory_path() : fs::path(base)) /
                         ("zelly-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::error_code ec;
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    EXPECT_FALSE(ec) << "cannot make " << dir << ": " << ec.message();
    _path = dir.string() + "/";
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(_path, ec);
}

std::string realdataDir() {
    std::error_code ec;
    const std::string dir = ZELLY_REALDATA_DIR;
    return std::filesystem::is_directory(dir, ec) ? dir + "/" : std::string();
}

std::string realdata(const std::string& rel) { return std::string(ZELLY_REALDATA_DIR) + "/" + rel; }

}  // namespace testsupport
