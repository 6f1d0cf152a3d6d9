#include "support/OffscreenSurface.h"

#include <memory>

namespace testsupport {

eng::RenderBackend* offscreenSurface(int width, int height) {
    static std::unique_ptr<eng::RenderBackend> surface;
    if (!surface) surface = eng::RenderBackend::createDefault(width, height);
    if (eng::RenderBackend::getCurrent() != surface.get()) eng::RenderBackend::setCurrent(surface.get());
    return surface.get();
}

} // namespace testsupport
