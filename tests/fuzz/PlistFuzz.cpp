// Property lists from memory, and a write/read round trip of what was read.
#include "FuzzSupport.h"
#include "engine/data/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string_view xml = fuzz::text(data, size);
    eng::Value root;
    std::string error;
    if (eng::plist::parse(xml, root, &error)) {
        std::string again = eng::plist::toXml(root);
        eng::Value back;
        if (!eng::plist::parse(again, back, &error)) __builtin_trap();
    }
    (void)eng::plist::parseDict(xml, "fuzz");
    (void)eng::plist::parseArray(xml, "fuzz");
    (void)eng::plist::base64Decode(xml);
    return 0;
}
