/*
 * Replaces a whole file by filling and syncing a temporary neighbour and renaming it over the
 * target. Each stage must succeed before the next starts, so the target changes only at the
 * rename, and the observer hears of each stage once it is done.
 */
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace eng {
namespace {

constexpr size_t kChunk = 64 * 1024;

void setError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

// Syncs the folder so that the rename itself reaches the disk. This is best effort: the new
// content is already in place, so a failure is ignored. "/a" syncs "/", and a bare "a" syncs ".".
void syncFolderOf(const std::string& fullPath) {
    size_t slash = fullPath.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : fullPath.substr(0, slash));
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool writeFileAtomically(const std::string& fullPath, const void* bytes, size_t size, std::string* error,
                         const AtomicWriteObserver& observer) {
    if (fullPath.empty() || fullPath.back() == '/') {
        if (error) *error = "no file name";
        return false;
    }
    std::vector<char> tmpl(fullPath.begin(), fullPath.end());
    const char suffix[] = ".tmp.XXXXXX";
    // mkostemp overwrites the six X's in place, so it needs a writable, zero-terminated buffer
    // rather than a const string.
    tmpl.insert(tmpl.end(), suffix, suffix + sizeof suffix);  // with the terminating zero
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot create a temporary file for " + fullPath);
        return false;
    }
    const std::string tmpPath(tmpl.data());
    ::fchmod(fd, 0644);
    if (observer) observer("open");

    // Builds the message first, while errno still tells why the call failed, since close and
    // unlink may overwrite it.
    auto fail = [&](const std::string& what) {
        setError(error, what);
        int saved = errno;
        ::close(fd);
        ::unlink(tmpPath.c_str());
        errno = saved;
        return false;
    };

    const char* p = static_cast<const char*>(bytes);
    size_t left = size;
    while (left > 0) {
        size_t piece = std::min(left, kChunk);
        // write may take fewer bytes than asked, so the position moves by n and not by piece. With
        // full writes, 150000 bytes go out as 65536, 65536 and 18928.
        ssize_t n = ::write(fd, p, piece);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + tmpPath);
        }
        p += n;
        left -= static_cast<size_t>(n);
        if (observer) observer("chunk");
    }
    if (observer) observer("written");
    if (::fsync(fd) != 0) return fail("cannot sync " + tmpPath);
    if (observer) observer("synced");
    // From here on the descriptor is given up even if close fails, so the error paths below don't
    // use fail, which would close it again.
    if (::close(fd) != 0) {
        setError(error, "cannot close " + tmpPath);
        ::unlink(tmpPath.c_str());
        return false;
    }
    if (::rename(tmpPath.c_str(), fullPath.c_str()) != 0) {
        setError(error, "cannot rename " + tmpPath + " to " + fullPath);
        ::unlink(tmpPath.c_str());
        return false;
    }
    if (observer) observer("renamed");
    syncFolderOf(fullPath);
    return true;
}

bool isAtomicTempFileOf(const std::string& name, const std::string& targetName) {
    const std::string prefix = targetName + ".tmp.";
    // The 6 matches the X's of the template: for "save.plist", "save.plist.tmp.aB3x9Z" passes. The
    // six characters themselves are not checked.
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

} // namespace eng
