#include "HostRunner.h"
#include "core/AppDelegateFactory.h"

namespace host {

eng::ApplicationDelegate* createDelegateFor(const std::string& demo) {
    if (demo.empty()) return createApplicationDelegate();
    return nullptr;
}

} // namespace host
