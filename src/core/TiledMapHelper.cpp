/*
 * Keeps one instance, made on first use, with the last path and a load count; after destroy() both
 * start afresh.
 */
#include "core/TiledMapHelper.h"

namespace {
TiledMapHelper* s_instance = nullptr;
}

TiledMapHelper* TiledMapHelper::getInstance() {
    if (!s_instance) s_instance = new TiledMapHelper();
    return s_instance;
}

void TiledMapHelper::destroy() {
    delete s_instance;
    s_instance = nullptr;
}

bool TiledMapHelper::initTmxData(const std::string& path) {
    _path = path;
    ++_loadCount;
    return true;
}
