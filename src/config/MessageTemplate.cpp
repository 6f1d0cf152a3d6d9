/*
 * Fills the message table from the XML file that matches the current language name; every name
 * other than Arabic and Chinese uses the common file.
 */
#include "config/MessageTemplate.h"

#include "config/XmlTable.h"

std::string MessageTemplate::fileForLanguage(const std::string& languageName) {
    if (languageName == "Arabic") return "configXml/MessageTemplate_Arabic.xml";
    if (languageName == "Chinese") return "configXml/MessageTemplate_Chinese.xml";
    return "configXml/MessageTemplate.xml";
}

void MessageTemplate::InitData() {
    if (!beginBuild()) return;
    XmlTable table;
    // beginBuild() has just stored the current name in lastLoadLanguage, so the file always
    // matches the name recorded for the table.
    table.parse(fileForLanguage(lastLoadLanguage));
    for (const auto& [rowKey, attributes] : table.queryAttributes()) {
        auto* row = new MessageTemplate();
        row->Key = attributes->convertToString("Key");
        row->Text = attributes->convertToString("Text");
        // Stored under the Key attribute, not under rowKey; if two rows have the same Key, the
        // first one met stays.
        addRow(row->Key, row);
    }
}
