// Skeleton atlas text from memory (no page textures: no hooks are installed).
#include "FuzzSupport.h"
#include "engine/skeleton/Atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string error;
    auto atlas = eng::skel::Atlas::createFromText(fuzz::text(data, size), "pages", &error);
    if (atlas) {
        for (const auto& r : atlas->regions()) {
            if (!r->page) __builtin_trap();
            (void)atlas->findRegion(r->name);
        }
    }
    return 0;
}
