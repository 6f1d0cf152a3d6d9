/*
 * Turns file names into full paths by trying search path and resolution folder combinations, and
 * reads, writes and manages files on top of that. Named reads go through fullPathForFilename,
 * which remembers its hits, while writes take full paths and meet in writeAtomically. The
 * requested search paths are kept as given, and the full list is derived from them again whenever
 * they or the root change. Lookups copy the shared lists under the mutex and probe the disk
 * without it; the mutex is not recursive, so a method that holds it must not call one that locks.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/data/Plist.h"
#include "engine/platform/AtomicFile.h"

namespace eng {
namespace {

constexpr const char* kTag = "FileUtils";

// Guards creation and deletion of the instance; the instance's own mutex can't, as it lives and
// dies with the object.
std::mutex g_instanceMutex;
FileUtils* g_instance = nullptr;

// stat follows symbolic links, so a link to a regular file counts as a file. Any stat failure,
// such as a missing parent, counts as no file.
bool statIsFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool statIsDir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string currentFolder() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    // "./" still works as a prefix, though paths built from it then follow later changes of the
    // working folder.
    if (ec) return "./";
    std::string s = cwd.string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

std::string defaultWritablePath() {
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        // A variable set to empty text counts as unset, so the next choice gets its turn.
        return v && *v ? std::string(v) : std::string();
    };
    std::string p = env("ZELLY_WRITABLE_PATH");
    if (p.empty()) {
        std::string xdg = env("XDG_DATA_HOME");
        if (!xdg.empty()) p = xdg + "/zelly/";
    }
    if (p.empty()) {
        std::string home = env("HOME");
        if (!home.empty()) p = home + "/.local/share/zelly/";
    }
    if (p.empty()) p = "/tmp/zelly/";
    return p;
}

// Reads a whole file; null Data when it cannot be opened or read.
Data readWholeFile(const std::string& fullPath) {
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        logPrint(LOG_WARN, kTag, "cannot open %s: %s", fullPath.c_str(), std::strerror(errno));
        return {};
    }
    std::vector<uint8_t> bytes;
    struct stat st;
    // The reported size only saves reallocations. The loop below reads until end of file, so a
    // file that grows or reports zero is still read to its end.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            logPrint(LOG_WARN, kTag, "cannot read %s: %s", fullPath.c_str(), std::strerror(errno));
            ::close(fd);
            // The bytes read so far are dropped, so a caller gets a null Data and not a truncated
            // file.
            return {};
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    // An empty file also ends here and gives a Data of zero bytes that is not null.
    return Data(std::move(bytes));
}

} // namespace

FileUtils* FileUtils::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance = new FileUtils();
    return g_instance;
}

void FileUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

// The single empty resolution makes the lookup try S + "" + name; with no entry at all the inner
// search loop would never run. The root must be set before rebuildSearchPaths reads it.
FileUtils::FileUtils() : _rootPath(currentFolder()), _resolutions{""}, _writablePath(withSlash(defaultWritablePath())) {
    rebuildSearchPaths();
}

std::string FileUtils::withSlash(const std::string& path) {
    // An empty path stays empty, since adding "/" would turn it into the file-system root. This
    // lets "" mean the resource root as a search path and no subfolder as a resolution.
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

std::string FileUtils::getFileExtension(const std::string& path) const {
    size_t slash = path.find_last_of('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    // The test covers both a dot in an earlier folder and a leading dot. "a.d/file" has its dot at
    // 1 and its name at 4, ".hidden" has both at 0, and neither has an extension; in "a/B.PNG" the
    // dot at 3 lies past the start at 2.
    if (dot == std::string::npos || dot <= start) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

std::string FileUtils::resolveSearchPath(const std::string& path) const {
    if (isAbsolutePath(path)) return withSlash(path);
    // With root "/game/", "ZH_CN" becomes "/game/ZH_CN/" and "" becomes "/game/" itself.
    return _rootPath + withSlash(path);
}

// Duplicates are dropped after resolving, and the first one keeps its place: with root "/g/", the
// requests "a", "b" and "a/" give "/g/a/", "/g/b/", "/g/".
void FileUtils::rebuildSearchPaths() {
    _searchPaths.clear();
    for (const std::string& p : _requestedSearchPaths) {
        std::string full = resolveSearchPath(p);
        if (std::find(_searchPaths.begin(), _searchPaths.end(), full) == _searchPaths.end()) _searchPaths.push_back(full);
    }
    // The root goes last only if no request resolved to it, so a caller can give it an earlier
    // place by listing it.
    if (std::find(_searchPaths.begin(), _searchPaths.end(), _rootPath) == _searchPaths.end())
        _searchPaths.push_back(_rootPath);
    // Cached results came from the old list and may no longer be the first match.
    _fullPathCache.clear();
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _rootPath = path.empty() ? currentFolder() : withSlash(path);
    rebuildSearchPaths();
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _rootPath;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The unresolved texts are kept so that a later change of root moves the relative entries
    // along with it.
    _requestedSearchPaths = paths;
    rebuildSearchPaths();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(_mutex);
    const std::string full = resolveSearchPath(path);
    // Compares resolved paths, so "res" and "res/" count as the same. A path already present keeps
    // its position even when front is true.
    for (const std::string& p : _requestedSearchPaths)
        if (resolveSearchPath(p) == full) return;
    if (front)
        _requestedSearchPaths.insert(_requestedSearchPaths.begin(), path);
    else
        _requestedSearchPaths.push_back(path);
    rebuildSearchPaths();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _searchPaths;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& folders) {
    std::lock_guard<std::mutex> lock(_mutex);
    _resolutions.clear();
    for (const std::string& f : folders) {
        std::string r = withSlash(f);
        if (std::find(_resolutions.begin(), _resolutions.end(), r) == _resolutions.end()) _resolutions.push_back(r);
    }
    // An empty order would make each relative lookup fail, so it becomes the one empty folder
    // again.
    if (_resolutions.empty()) _resolutions.push_back("");
    _fullPathCache.clear();
}

void FileUtils::addSearchResolutionsOrder(const std::string& folder, bool front) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string r = withSlash(folder);
    if (std::find(_resolutions.begin(), _resolutions.end(), r) != _resolutions.end()) return;
    if (front)
        _resolutions.insert(_resolutions.begin(), r);
    else
        _resolutions.push_back(r);
    _fullPathCache.clear();
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _resolutions;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(_mutex);
    _fullPathCache.clear();
}

std::string FileUtils::findInSearchPaths(const std::string& name, bool wantDirectory) const {
    // Works on copies so that the disk checks run without the lock. The caller must not hold
    // _mutex, as it is taken here.
    std::vector<std::string> paths, resolutions;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        paths = _searchPaths;
        resolutions = _resolutions;
    }
    for (const std::string& s : paths) {
        for (const std::string& r : resolutions) {
            // For example "/game/" + "hd/" + "a.png". Both prefixes already end with a slash or
            // are empty, so plain joining is enough.
            std::string candidate = s + r + name;
            if (wantDirectory ? statIsDir(candidate) : statIsFile(candidate)) return candidate;
        }
    }
    return {};
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return {};
    // Absolute names bypass the cache and are checked on disk at each call.
    if (isAbsolutePath(filename)) return statIsFile(filename) ? filename : std::string();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _fullPathCache.find(filename);
        // A hit is returned without looking at the disk, so after files are moved or deleted by
        // other means purgeCachedEntries must be called.
        if (it != _fullPathCache.end()) return it->second;
    }
    std::string found = findInSearchPaths(filename, false);
    if (!found.empty()) {
        std::lock_guard<std::mutex> lock(_mutex);
        // Only cache what the current search paths would still give: a change
        // made while the search ran must not leave a stale entry behind.
        bool stillValid = false;
        for (const std::string& s : _searchPaths) {
            for (const std::string& r : _resolutions)
                if (s + r + filename == found) stillValid = true;
        }
        // emplace leaves an entry that another thread stored in the meantime as it is.
        if (stillValid) _fullPathCache.emplace(filename, found);
    }
    return found;
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) const {
    if (isAbsolutePath(filename)) return filename;
    size_t slash = relativeFile.find_last_of('/');
    if (slash == std::string::npos) return filename;
    // "a.png" beside "ui/main.plist" gives "ui/a.png". The result may still be relative and need a
    // lookup.
    return relativeFile.substr(0, slash + 1) + filename;
}

std::string FileUtils::fullPathForDirectory(const std::string& dirname) const {
    if (dirname.empty()) return {};
    if (isAbsolutePath(dirname)) return statIsDir(dirname) ? withSlash(dirname) : std::string();
    std::string found = findInSearchPaths(dirname, true);
    return found.empty() ? found : withSlash(found);
}

bool FileUtils::isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }

bool FileUtils::isDirectoryExist(const std::string& dirPath) const { return !fullPathForDirectory(dirPath).empty(); }

int64_t FileUtils::getFileSize(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    if (full.empty()) return -1;
    struct stat st;
    // The file can vanish after the lookup, or the path can come from the cache, so stat may still
    // fail here.
    if (::stat(full.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    if (full.empty()) {
        logPrint(LOG_WARN, kTag, "file not found: %s", filename.c_str());
        return {};
    }
    return readWholeFile(full);
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    Data d = getDataFromFile(filename);
    // A missing file and an empty one both give ""; callers that must tell them apart need
    // getDataFromFile.
    return d.isNull() ? std::string() : d.toString();
}

// Reads a property list file with `parse` (plist::parseDict or parseArray);
// a missing or unreadable file gives the empty container.
namespace {
// Container is deduced from the parse function, so dict and array files share one body. The view
// handed to parse points into d, which lives until parse has returned.
template <typename Container>
Container readPropertyList(const FileUtils& files, const std::string& filename,
                           Container (*parse)(std::string_view, const char*)) {
    std::string full = files.fullPathForFilename(filename);
    if (full.empty()) {
        logPrint(LOG_WARN, kTag, "property list not found: %s", filename.c_str());
        return {};
    }
    Data d = readWholeFile(full);
    if (d.isNull()) return {};
    return parse(d.view(), full.c_str());
}
} // namespace

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    return readPropertyList(*this, filename, &plist::parseDict);
}

ValueMap FileUtils::getValueMapFromData(const char* data, size_t size) const {
    if (!data) return {};
    // There is no path to pass along here, so a fixed label takes its place.
    return plist::parseDict(std::string_view(data, size), "(data)");
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    return readPropertyList(*this, filename, &plist::parseArray);
}

// All the write methods end here. The reason for a failure goes to the log, and callers learn only
// true or false.
bool FileUtils::writeAtomically(const void* bytes, size_t size, const std::string& fullPath) const {
    std::string error;
    if (!writeFileAtomically(fullPath, bytes, size, &error)) {
        logPrint(LOG_ERROR, kTag, "write failed: %s", error.c_str());
        return false;
    }
    // A file that was missing before may now be found; nothing cached points at it,
    // since misses are not cached.
    return true;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    return writeAtomically(text.data(), text.size(), fullPath);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const {
    return writeAtomically(data.getBytes(), data.getSize(), fullPath);
}

bool FileUtils::writeDataToFile(const void* bytes, size_t size, const std::string& fullPath) const {
    // A null pointer is accepted with size 0 and writes an empty file, as the write loop then
    // never touches the pointer.
    if (!bytes && size > 0) return false;
    return writeAtomically(bytes, size, fullPath);
}

bool FileUtils::writeToFile(const ValueMap& dict, const std::string& fullPath) const {
    std::string xml = plist::toXml(dict);
    return writeAtomically(xml.data(), xml.size(), fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& array, const std::string& fullPath) const {
    std::string xml = plist::toXml(array);
    return writeAtomically(xml.data(), xml.size(), fullPath);
}

std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        path = _writablePath;
    }
    // The lock is already released, so the disk work doesn't hold up other threads. The path is
    // returned even if the folder can't be made, and a later write into it then reports its own
    // failure.
    if (!statIsDir(path) && !createDirectory(path))
        logPrint(LOG_ERROR, kTag, "cannot create the writable folder %s", path.c_str());
    return path;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _writablePath = path.empty() ? withSlash(defaultWritablePath()) : withSlash(path);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    if (statIsDir(path)) return true;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Takes one more component each round: "/a/b/c" gives "/a", "/a/b", then the whole path
        // once find returns npos. Searching from pos + 1 skips the leading slash.
        pos = path.find('/', pos + 1);
        std::string part = path.substr(0, pos);
        if (part.empty() || statIsDir(part)) continue;
        // EEXIST is accepted because another thread or process may have made the folder since the
        // check. If a plain file is in the way, a deeper mkdir or the final statIsDir fails.
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            logPrint(LOG_ERROR, kTag, "cannot create folder %s: %s", part.c_str(), std::strerror(errno));
            return false;
        }
    }
    return statIsDir(path);
}

bool FileUtils::removeDirectory(const std::string& path) const {
    if (path.empty()) return false;
    // Trailing slashes are cut so that "//" is caught by the root check, and so that a link to a
    // folder is seen as a link and not followed.
    std::string trimmedPath = path;
    while (trimmedPath.size() > 1 && trimmedPath.back() == '/') trimmedPath.pop_back();
    if (trimmedPath == "/") {
        logPrint(LOG_ERROR, kTag, "refusing to remove the file-system root");
        return false;
    }
    std::error_code ec;
    // symlink_status doesn't follow links, so a link to a folder gives false and its target is
    // left alone.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(trimmedPath, ec))) return false;
    std::filesystem::remove_all(trimmedPath, ec);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Cleared before the error check, because a failed removal may already have deleted part
        // of the tree.
        _fullPathCache.clear();
    }
    if (ec) {
        logPrint(LOG_ERROR, kTag, "cannot remove folder %s: %s", trimmedPath.c_str(), ec.message().c_str());
        return false;
    }
    return !statIsDir(trimmedPath);
}

bool FileUtils::removeFile(const std::string& path) const {
    if (path.empty()) return false;
    // unlink removes a symbolic link itself, not its target, and fails on a folder.
    bool ok = ::unlink(path.c_str()) == 0;
    std::lock_guard<std::mutex> lock(_mutex);
    _fullPathCache.clear();
    return ok;
}

bool FileUtils::renameFile(const std::string& folder, const std::string& oldName, const std::string& newName) const {
    // Both names are joined to the same folder, so a move between folders needs the overload with
    // full paths.
    return renameFile(withSlash(folder) + oldName, withSlash(folder) + newName);
}

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) const {
    if (oldFullPath.empty() || newFullPath.empty()) return false;
    bool ok = std::rename(oldFullPath.c_str(), newFullPath.c_str()) == 0;
    if (!ok)
        logPrint(LOG_WARN, kTag, "cannot rename %s to %s: %s", oldFullPath.c_str(), newFullPath.c_str(),
                 std::strerror(errno));
    std::lock_guard<std::mutex> lock(_mutex);
    // The old path may be gone, and the new one may now come earlier in the search order than a
    // cached match.
    _fullPathCache.clear();
    return ok;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) const {
    std::vector<std::string> out;
    // The result ends with "/", so entry names can be appended directly below.
    std::string dir = fullPathForDirectory(dirPath);
    if (dir.empty()) return out;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    // Uses the error_code forms so that nothing throws for an unreadable folder. An error partway
    // ends the loop and keeps the entries gathered so far.
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code typeEc;
        // Follows links, so a link to a folder also gets its "/". An entry whose type can't be
        // read is listed without one.
        bool isDir = it->is_directory(typeEc);
        out.push_back(dir + name + (isDir ? "/" : ""));
    }
    // The iterator's order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace eng
