// XML tables read from a file in the scratch folder.
#include "FuzzSupport.h"
#include "config/XmlTable.h"

// Parses the input as a table, checks that looking up each listed key gives the very row the
// listing holds, and converts the attribute texts to numbers and booleans.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    const std::string path = fuzz::scratch() + "table.xml";
    if (!fuzz::writeFile(path, data, size)) return 0;
    XmlTable table;
    table.parse(path);
    for (const auto& [key, row] : table.queryAttributes()) {
        // The trap makes a mismatch a crash, which the fuzzer reports.
        if (!row || table.queryAttribute(key) != row) __builtin_trap();
        for (const auto& [name, value] : row->attributes()) {
            (void)row->convertToInt(name);
            (void)row->convertToFloat(name);
            (void)row->convertToBool(name);
        }
    }
    return 0;
}
