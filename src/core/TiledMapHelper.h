#pragma once
// STAND-IN for the town tile-map model of the characters-and-world layer: it
// only remembers which map the game progress asked for. Replaced when the
// tile-map model lands; listed in ARCHITECTURE.md.
#include <string>

class TiledMapHelper {
public:
    static TiledMapHelper* getInstance();
    static void destroy();

    // Records the path; always true.
    bool initTmxData(const std::string& path);
    const std::string& getLoadedPath() const { return _path; }
    int getLoadCount() const { return _loadCount; }

private:
    std::string _path;
    int _loadCount = 0;
};
