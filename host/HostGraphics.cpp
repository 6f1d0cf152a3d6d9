#include "HostGraphics.h"

#include "engine/base/Log.h"

namespace host {
namespace {
class NullGraphics : public Graphics {
public:
    bool screenshot(const std::string&) override { return false; }
};
} // namespace

std::unique_ptr<Graphics> Graphics::create(bool useGL) {
    if (useGL) eng::logPrint(eng::LOG_INFO, "host", "no GL renderer in this build; drawing nothing");
    return std::make_unique<NullGraphics>();
}

} // namespace host
