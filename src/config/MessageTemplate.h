#pragma once
// The message table: localized texts by message key, read from the XML file of
// the current language ("configXml/MessageTemplate_Arabic.xml",
// "configXml/MessageTemplate_Chinese.xml", otherwise
// "configXml/MessageTemplate.xml"). Look texts up with getRow(key)->Text.
#include <string>

#include "config/ConfigDataTemplate.h"

struct MessageTemplate : public ConfigDataTemplateXml<MessageTemplate> {
    std::string Key;
    std::string Text;

    // Reads the table for the current language name when it does not stand.
    static void InitData();

    // The message file for a language name.
    static std::string fileForLanguage(const std::string& languageName);
};
