/*
 * Holds generated files in memory and brings a folder on disk in line with them, or only reports
 * how the two differ. Both ways work alike: each file of the pack is read back from the folder and
 * compared byte by byte, then the folder is listed to find files the pack lacks, apart from the
 * kept names. Neither changes the pack, so it can be compared first and written afterwards.
 */
#include "Pack.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "Picture.h"

namespace fs = std::filesystem;

namespace assetgen {

bool Pack::add(const std::string& path, Bytes bytes) {
    auto [it, added] = _files.emplace(path, std::move(bytes));
    if (added) return true;
    if (it->second == bytes) return true;
    std::fprintf(stderr, "assetgen: %s is made twice with different contents\n", path.c_str());
    return false;
}

bool Pack::addText(const std::string& path, std::string_view text) {
    return add(path, Bytes(text.begin(), text.end()));
}

// The pointer stays valid while other files are added, since a std::map does not move its entries.
const Bytes* Pack::find(const std::string& path) const {
    auto it = _files.find(path);
    return it == _files.end() ? nullptr : &it->second;
}

size_t Pack::totalBytes() const {
    size_t n = 0;
    for (const auto& [path, bytes] : _files) n += bytes.size();
    return n;
}

std::vector<std::string> listFiles(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    // A root that does not exist yet gives an empty list, so a first run has nothing to remove.
    if (!fs::is_directory(root, ec)) return out;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) out.push_back(fs::relative(it->path(), root, ec).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool readFileBytes(const fs::path& path, Bytes& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

namespace {
// Matches the whole relative path, so a folder name in keep does not cover the files inside it.
bool kept(const std::vector<std::string>& keep, const std::string& path) {
    return std::find(keep.begin(), keep.end(), path) != keep.end();
}
} // namespace

bool Pack::writeTo(const fs::path& root, const std::vector<std::string>& keep) const {
    bool ok = true;
    for (const auto& [path, bytes] : _files) {
        Bytes old;
        if (readFileBytes(root / path, old) && old == bytes) continue;
        if (!writeFile(root / path, bytes)) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", (root / path).c_str());
            ok = false;
        }
    }
    // The list is complete before the first removal, so deleting does not disturb the walk.
    for (const std::string& path : listFiles(root)) {
        if (_files.count(path) || kept(keep, path)) continue;
        std::error_code ec;
        fs::remove(root / path, ec);
    }
    // Folders left empty by removed files go too.
    std::vector<fs::path> dirs;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) dirs.push_back(it->path());
    // Reverse order puts a/b before a, so a folder that held only empty folders is itself empty
    // when its turn comes.
    std::sort(dirs.rbegin(), dirs.rend());
    for (const fs::path& d : dirs)
        if (fs::is_empty(d, ec)) fs::remove(d, ec);
    return ok;
}

std::vector<std::string> Pack::compareWith(const fs::path& root, const std::vector<std::string>& keep) const {
    std::vector<std::string> out;
    for (const auto& [path, bytes] : _files) {
        Bytes old;
        if (!readFileBytes(root / path, old)) out.push_back("missing " + path);
        else if (old != bytes) out.push_back("differs " + path);
    }
    for (const std::string& path : listFiles(root))
        if (!_files.count(path) && !kept(keep, path)) out.push_back("extra " + path);
    return out;
}

} // namespace assetgen
