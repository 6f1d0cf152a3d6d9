#pragma once
// The engine's file lookup and file helpers.
//
// Lookup. A relative file name is found through the search paths and, inside
// each search path, through the resolution folders:
//     for each search path S (in order), for each resolution folder R (in order):
//         try S + R + name
// The first candidate that is an existing regular file wins. Relative search
// paths are taken relative to the resource root (setDefaultResourceRootPath,
// by default the working folder at start-up); the resource root itself is
// always searched last when no search path names it. So a game that puts
// "ZH_CN/" in front of the search paths (addSearchPath("ZH_CN/", true) or
// setSearchPaths({"ZH_CN/", ...})) finds "<root>ZH_CN/a.png" before "<root>a.png".
// The default resolution order is one empty folder.
// An absolute name ("/...") is returned as it is when the file exists.
// A name that is found nowhere gives the empty string.
// Results are cached per name; any change of the search paths, the resolution
// order or the root clears the cache, and so do removeFile, removeDirectory
// and renameFile. A missing file is not cached, so a file written later is found.
//
// Writing. Every write goes to a temporary file in the target's folder, is
// flushed to the disk (fsync) and is then renamed over the target, so a reader
// or a crash never sees a half-written file: the old content or the new one.
//
// Threads. All members may be called from any thread: the cache, the search
// paths, the resolution order, the root and the writable path are guarded by
// one mutex; reads and writes of files themselves take no lock.
// getInstance() is safe to call from any thread; destroyInstance() must not
// race with other users.
//
// Failures never throw: a missing or unreadable file gives a null Data, an
// empty string, an empty container, -1 or false, with a log line (tag
// "FileUtils") where a read or write of a named file fails.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"
#include "engine/platform/Data.h"

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // ---- lookup ----
    // The folder that relative search paths hang from; a "/" is added when missing.
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;

    // Replaces the search paths. Entries may be absolute or relative to the root;
    // each is stored as a full folder path ending with "/".
    void setSearchPaths(const std::vector<std::string>& paths);
    // Adds one search path at the front or the back (a path already present is not added again).
    void addSearchPath(const std::string& path, bool front = false);
    // The full folder paths searched, in order (the root included).
    std::vector<std::string> getSearchPaths() const;

    void setSearchResolutionsOrder(const std::vector<std::string>& folders);
    void addSearchResolutionsOrder(const std::string& folder, bool front = false);
    std::vector<std::string> getSearchResolutionsOrder() const;

    // The full path of an existing file, or "" (see the lookup rules above).
    std::string fullPathForFilename(const std::string& filename) const;
    // The file `filename` in the folder of `relativeFile` (the text of
    // relativeFile up to and including its last "/"); an absolute filename is
    // returned unchanged. No lookup is made.
    std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) const;
    // The full path of an existing folder found through the search paths (ends with "/"), or "".
    std::string fullPathForDirectory(const std::string& dirname) const;
    void purgeCachedEntries();

    bool isAbsolutePath(const std::string& path) const;
    // The extension of the last path component, with its dot, in lower case
    // ("a/B.PNG" -> ".png"); "" when the name has none ("a.d/file", ".hidden").
    std::string getFileExtension(const std::string& path) const;
    // A regular file found through the lookup.
    bool isFileExist(const std::string& filename) const;
    // A folder: an absolute path, or one found through the search paths.
    bool isDirectoryExist(const std::string& dirPath) const;
    // Size in bytes of the file found through the lookup, or -1.
    int64_t getFileSize(const std::string& filename) const;

    // ---- reading (through the lookup) ----
    Data getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;
    // Property lists (see engine/data/Plist.h); a missing or broken file gives an empty container.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueMap getValueMapFromData(const char* data, size_t size) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;

    // ---- writing (full paths; atomic, see above) ----
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    bool writeDataToFile(const Data& data, const std::string& fullPath) const;
    bool writeDataToFile(const void* bytes, size_t size, const std::string& fullPath) const;
    // Writes a property list with a dict (or an array, or any Value) at the top.
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) const;
    bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const { return writeToFile(dict, fullPath); }
    bool writeValueVectorToFile(const ValueVector& array, const std::string& fullPath) const;

    // ---- the writable folder ----
    // Ends with "/". Created (with its parents) when it is asked for. By default
    // $ZELLY_WRITABLE_PATH, else $XDG_DATA_HOME/zelly/, else $HOME/.local/share/zelly/,
    // else /tmp/zelly/.
    std::string getWritablePath() const;
    // Sets the writable folder (tests, the host); a "/" is added when missing.
    void setWritablePath(const std::string& path);

    // ---- folders and files (full paths) ----
    // Creates the folder and every missing parent (0755). True when it exists afterwards.
    bool createDirectory(const std::string& path) const;
    // Removes the folder with everything in it. True when it is gone afterwards.
    bool removeDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    // Renames folder + oldName to folder + newName (replacing an existing target file).
    bool renameFile(const std::string& folder, const std::string& oldName, const std::string& newName) const;
    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath) const;
    // The entries of a folder (found like isDirectoryExist) as full paths, sorted
    // byte-wise; folders end with "/"; "." and ".." are left out. Empty when the
    // folder cannot be read.
    std::vector<std::string> listFiles(const std::string& dirPath) const;

private:
    FileUtils();
    ~FileUtils() = default;

    static std::string withSlash(const std::string& path);
    std::string resolveSearchPath(const std::string& path) const;  // _mutex held
    void rebuildSearchPaths();                                    // _mutex held
    std::string findInSearchPaths(const std::string& name, bool wantDirectory) const;
    bool writeAtomically(const void* bytes, size_t size, const std::string& fullPath) const;

    mutable std::mutex _mutex;
    std::string _rootPath;
    std::vector<std::string> _requestedSearchPaths;  // as given by the caller
    std::vector<std::string> _searchPaths;           // full folder paths, root included
    std::vector<std::string> _resolutions;
    std::string _writablePath;
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
};

} // namespace eng
