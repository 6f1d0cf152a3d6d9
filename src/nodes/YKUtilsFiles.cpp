// YKUtils: files, folders, folder listings, date stamps and the bridge seam
// for the calls the Java side answers.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/FileUtils.h"
#include "nodes/YKUtils.h"

namespace {
// Every log line in this part carries this tag, including the copy and folder failures, so a
// failed call can be traced by the path or action number printed after it.
constexpr const char* kTag = "YKUtils";
constexpr int kActionListPackageFolder = 28;
constexpr int kActionTemporaryFolder = 40;

// A function-local static is built on first use, so a call can be installed even while other
// globals are still being initialised. It is returned by reference so that the setters assign to
// the one stored object.
YKUtils::BridgeStringCall& bridgeCall() {
    static YKUtils::BridgeStringCall call;
    return call;
}

// Any stat failure counts as "not a folder", a missing path and an unreadable one alike. stat
// follows symbolic links, so a link to a folder is a folder here.
bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The app's own storage, read with the file system: "/data/data/..." on the
// device; elsewhere the writable folder stands for it.
bool inAppStorage(const std::string& folder) {
    // A path under this prefix is accepted before the writable path is looked up.
    if (YKUtils::startWith(folder, "/data/data/")) return true;
    const std::string writable = eng::FileUtils::getInstance()->getWritablePath();
    // The second test covers the writable folder itself given without its closing slash:
    // "/x/files" does not start with "/x/files/", but equals it once "/" is added.
    return YKUtils::startWith(folder, writable.c_str()) || folder + "/" == writable;
}

// Formats the engine clock's time in the device's local time zone, so stamps shift with the zone
// setting. The result is empty when the time cannot be converted.
std::string localTime(const char* format) {
    const time_t seconds = static_cast<time_t>(eng::Clock::epochSeconds());
    struct tm parts;
    if (!localtime_r(&seconds, &parts)) return "";
    // The longest format used, the full date and time, needs 14 characters plus the terminator.
    // strftime returns 0 when the text does not fit, which would give an empty string.
    char text[32];
    const size_t n = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, n);
}
} // namespace

// --- the bridge seam -----------------------------------------------------------

void YKUtils::setBridgeStringCall(BridgeStringCall call) { bridgeCall() = std::move(call); }

void YKUtils::resetBridgeStringCall() { bridgeCall() = nullptr; }

// The empty string doubles as "no answer", so a caller cannot tell a missing bridge from an empty
// reply. Null data reaches the installed call as "".
std::string YKUtils::bridgeStringCall(int action, const char* data) {
    const BridgeStringCall& call = bridgeCall();
    if (!call) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "no bridge for action %d (%s)", action, data ? data : "");
        return "";
    }
    return call(action, data ? data : "");
}

// --- files and folders ------------------------------------------------------------

bool YKUtils::fileExists(const char* path) { return path && eng::FileUtils::getInstance()->isFileExist(path); }

// Builds missing folders one level at a time because mkdir makes only the last one. For "a/b" it
// makes "a/", then "a/b/", and returns the writable path followed by "a/b/".
std::string YKUtils::getWritableFolderPath(const char* subfolder) {
    const std::string writable = eng::FileUtils::getInstance()->getWritablePath();
    if (!subfolder || !*subfolder) return writable;
    std::string sub = subfolder;
    // The loop cuts at slashes, so without a closing one the last folder would never be made.
    if (sub.back() != '/') sub += '/';
    // Each folder on the way, outermost first; one that cannot be made stays missing.
    for (size_t slash = sub.find('/'); slash != std::string::npos; slash = sub.find('/', slash + 1)) {
        const std::string folder = writable + sub.substr(0, slash + 1);
        // EEXIST is accepted because something else may create the folder between the check and
        // mkdir.
        if (!isFolder(folder) && ::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            eng::logPrint(eng::LOG_WARN, kTag, "cannot create %s: %s", folder.c_str(), std::strerror(errno));
    }
    // Returned even when a folder could not be made; the log is the only sign of that.
    return writable + sub;
}

std::string YKUtils::getCachesFolderPath(const char* subfolder) { return getWritableFolderPath(subfolder); }

std::string YKUtils::getTemporaryFolderPath() { return bridgeStringCall(kActionTemporaryFolder, ""); }

// Returns 0 on success and a nonzero value otherwise, with -1 for a null path.
int YKUtils::deleteFile(const char* path) {
    if (!path) return -1;
    const int result = std::remove(path);
    // A name found through the search paths must not be found again.
    if (result == 0) eng::FileUtils::getInstance()->purgeCachedEntries();
    return result;
}

bool YKUtils::copyFile(const char* from, const char* to) {
    if (!from || !to) {
        eng::logPrint(eng::LOG_WARN, kTag, "copyFile: no %s file", from ? "target" : "source");
        return false;
    }
    // The whole source is read before the target is touched.
    FILE* in = std::fopen(from, "rb");
    if (!in) {
        eng::logPrint(eng::LOG_WARN, kTag, "copyFile: cannot read %s: %s", from, std::strerror(errno));
        return false;
    }
    std::vector<char> bytes;
    char chunk[64 * 1024];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread gives 0 both at the end of the file and on an error, so the stream must be asked, and
    // before fclose ends its life.
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readFailed) {
        eng::logPrint(eng::LOG_WARN, kTag, "copyFile: read of %s failed", from);
        return false;
    }
    std::string error;
    if (!eng::writeFileAtomically(to, bytes.data(), bytes.size(), &error)) {
        eng::logPrint(eng::LOG_WARN, kTag, "copyFile: cannot write %s: %s", to, error.c_str());
        return false;
    }
    return true;
}

// Appends full paths to `out` without clearing it. Sorting and reversing act on the whole vector,
// so entries already in it are reordered too.
void YKUtils::getFolderFiles(const char* folderPath, std::vector<std::string>& out, const char* extension,
                             int sortMode) {
    const std::string folder = folderPath ? folderPath : "";
    const std::string ext = extension ? extension : "";
    // The extension travels with the request here and the answer is not filtered again; only the
    // branch that reads the file system compares names itself.
    if (!inAppStorage(folder)) {
        // Inside the package: the Java side answers with names, each followed by "|".
        const std::string answer = bridgeStringCall(kActionListPackageFolder, (folder + "|" + ext).c_str());
        // "a.png|b.png|" gives two names. Text after the last bar is dropped, so each name needs
        // its closing bar.
        size_t start = 0;
        for (size_t bar = answer.find('|'); bar != std::string::npos; bar = answer.find('|', start)) {
            out.push_back(folder + "/" + answer.substr(start, bar - start));
            start = bar + 1;
        }
    } else if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.empty() || name[0] == '.') continue;
            const std::string full = folder + "/" + name;
            if (isFolder(full)) continue;
            // The length test must come first, or the subtraction would wrap for a name shorter
            // than the extension. An empty extension matches every name, and case matters.
            if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) continue;
            out.push_back(full);
        }
        ::closedir(dir);
    }
    // Mode 1 sorts by full path in byte order; mode 2 turns round the order found, without
    // sorting; other values leave the order alone.
    if (sortMode == 1)
        std::sort(out.begin(), out.end());
    else if (sortMode == 2)
        std::reverse(out.begin(), out.end());
}

// --- dates ------------------------------------------------------------------------------

std::string YKUtils::getSystemYMDHMS() { return localTime("%Y%m%d%H%M%S"); }

std::string YKUtils::getSystemYMD() { return localTime("%Y%m%d"); }
