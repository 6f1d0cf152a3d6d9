#pragma once
// The resource pack being generated: every file's path (relative to assets/,
// with '/' separators) and bytes, kept in memory until the whole pack is made,
// then written out or compared with a folder. Paths are kept sorted, so the
// order of generation never shows in the result.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

using Bytes = std::vector<uint8_t>;

class Pack {
public:
    // Adds a file. A path given twice with other bytes is an error (two data
    // files making one resource): the first stays and add returns false. The
    // same bytes again are fine (shared pictures named by several families).
    bool add(const std::string& path, Bytes bytes);
    bool addText(const std::string& path, std::string_view text);

    bool has(const std::string& path) const { return _files.count(path) != 0; }
    const Bytes* find(const std::string& path) const;
    const std::map<std::string, Bytes>& files() const { return _files; }
    size_t totalBytes() const;

    // Writes every file under root (making folders), leaving files with the
    // same bytes untouched, and removes the files under root that the pack
    // does not have (skipping the names in keep). False on a write error.
    bool writeTo(const std::filesystem::path& root, const std::vector<std::string>& keep = {}) const;

    // What differs between the pack and the folder: files missing, files with
    // other bytes and files the pack does not make (each as "missing PATH",
    // "differs PATH", "extra PATH"); empty when the folder is up to date.
    std::vector<std::string> compareWith(const std::filesystem::path& root,
                                         const std::vector<std::string>& keep = {}) const;

private:
    std::map<std::string, Bytes> _files;
};

// Every regular file under root as relative '/' paths, sorted.
std::vector<std::string> listFiles(const std::filesystem::path& root);
// The file's bytes; false when it cannot be read.
bool readFileBytes(const std::filesystem::path& path, Bytes& out);

} // namespace assetgen
