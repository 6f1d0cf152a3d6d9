// The XML message tables, one file per language, from one data file whose
// rows hold a text per language:
//   { "files": {"English": "configXml/MessageTemplate.xml", ...},
//     "messages": [ {"key": "zelly:return", "English": "...", "Chinese": "...", "Arabic": "..."}, ... ] }
// A row without a text for one of the languages is an error: every language
// has every key.
#include <set>
#include <string>

#include "Family.h"

namespace assetgen {
namespace {

std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

bool generateMessages(const DataFile& file, Pack& pack) {
    const JsonValue* files = file.object(file.root(), "files");
    const JsonValue* rows = file.array(file.root(), "messages");
    if (!files || !rows) {
        file.error("needs \"files\" and \"messages\"");
        return false;
    }
    bool ok = true;
    for (const auto& language : files->GetObject()) {
        const std::string lang = language.name.GetString();
        if (!language.value.IsString()) {
            file.error("the file of %s is no text", lang.c_str());
            ok = false;
            continue;
        }
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_TABLE>\n";
        std::set<std::string> keys;
        for (const JsonValue& row : rows->GetArray()) {
            const std::string key = file.str(row, "key");
            const std::string text = file.str(row, lang.c_str());
            if (key.empty() || text.empty()) {
                file.error("message %s has no %s text", key.c_str(), lang.c_str());
                ok = false;
                continue;
            }
            if (!keys.insert(key).second) {
                file.error("message %s is there twice", key.c_str());
                ok = false;
            }
            xml += "    <Message Key=\"" + escapeXml(key) + "\" Text=\"" + escapeXml(text) + "\"/>\n";
        }
        xml += "</XML_TABLE>\n";
        ok = pack.addText(language.value.GetString(), xml) && ok;
    }
    return ok;
}

} // namespace assetgen
