/*
 * Hands out render backends from a static map keyed by width and height; the map owns them, so
 * callers must not delete the returned pointer.
 */
#include "support/OffscreenSurface.h"

#include <map>
#include <memory>
#include <utility>

namespace testsupport {

eng::RenderBackend* offscreenSurface(int width, int height) {
    static std::map<std::pair<int, int>, std::unique_ptr<eng::RenderBackend>> surfaces;
    std::unique_ptr<eng::RenderBackend>& surface = surfaces[{width, height}];
    if (!surface) surface = eng::RenderBackend::createDefault(width, height);
    if (eng::RenderBackend::getCurrent() != surface.get()) eng::RenderBackend::setCurrent(surface.get());
    return surface.get();
}

} // namespace testsupport
