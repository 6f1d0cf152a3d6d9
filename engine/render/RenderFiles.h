#pragma once
// File access of the render layer (pictures for images and textures).
// Paths go through the engine's file lookup (FileUtils, with its search paths).
#include <string>
#include <vector>

namespace eng::renderfiles {

// The full path of `path`, or "" when no such file is found.
std::string fullPathFor(const std::string& path);
// Reads the whole file; false when it cannot be read.
[[nodiscard]] bool readFile(const std::string& fullPath, std::vector<unsigned char>& out);

} // namespace eng::renderfiles
