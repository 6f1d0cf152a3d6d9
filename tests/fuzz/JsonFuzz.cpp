// JSON documents: parse, then walk everything the way the readers do.
#include "FuzzSupport.h"
#include "engine/data/Json.h"

namespace {
// Parses the input and walks the tree from its root, calling every typed getter whatever kind the
// value is. A failed parse must leave an invalid root.
void walk(eng::JsonValue v, int depth) {
    if (depth > 64) return;
    (void)v.asInt(1);
    (void)v.asInt64(1);
    (void)v.asFloat(1);
    (void)v.asDouble(1);
    (void)v.asBool(true);
    (void)v.asString("d");
    (void)v.asCString(nullptr);
    (void)v.asStringView("d");
    (void)v["name"].getInt("x", 3);
    for (eng::JsonMember m : v.members()) {
        (void)m.key.size();
        walk(m.value, depth + 1);
    }
    // The loop stops at 64 entries to bound the work; the calls after it ask for entries out of
    // range.
    size_t n = v.size();
    for (size_t i = 0; i < n && i < 64; ++i) walk(v.at(i), depth + 1);
    (void)v.at(n);
    (void)v.keyAt(n);
    (void)v[-1];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    eng::JsonDocument doc;
    if (doc.parse(fuzz::text(data, size))) {
        walk(doc.root(), 0);
    } else {
        if (doc.root().isValid()) __builtin_trap();
        // An offset equal to size is accepted, since text can end too early.
        if (doc.errorOffset() > size) __builtin_trap();
    }
    return 0;
}
