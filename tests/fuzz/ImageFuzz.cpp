// PNG and JPEG pictures decoded from memory.
#include "FuzzSupport.h"
#include "engine/render/Image.h"

// Decodes the input as a picture and traps if a successful decode reports an empty size or under
// four bytes per pixel.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    eng::Image image;
    if (image.initWithImageData(data, size)) {
        // Widened before multiplying, so large sizes cannot overflow int.
        size_t need = size_t(image.getWidth()) * size_t(image.getHeight()) * 4;
        if (image.getWidth() <= 0 || image.getHeight() <= 0 || image.getDataLen() < need) __builtin_trap();
    }
    return 0;
}
