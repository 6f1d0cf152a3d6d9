// The key-value store's file: the bytes become the store file, then the store reads it.
#include "FuzzSupport.h"
#include "engine/platform/UserDefault.h"

// Each input starts from a new store: the file is written before getInstance is called and the
// instance is destroyed afterwards, so what one input left behind does not answer for the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    // Runs once per process, so the path is set before fileName or getInstance is used.
    static const std::string folder = [] {
        eng::UserDefault::setStorePath(fuzz::scratch());
        return fuzz::scratch();
    }();
    std::string path = folder + eng::UserDefault::fileName();
    if (!fuzz::writeFile(path, data, size)) return 0;
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setWriteThrough(false);
    (void)store->getBoolForKey("isFirstDay", true);
    (void)store->getIntegerForKey("a", 7);
    (void)store->getFloatForKey("b", 1.5f);
    (void)store->getDoubleForKey("c", 2.5);
    (void)store->getStringForKey("d", "x");
    (void)store->isKeyPresent("");
    eng::UserDefault::destroyInstance();
    return 0;
}
