/*
 * Registers the layout library, then adds two named reset callbacks: one drops the language
 * singleton, the other empties the five configuration tables. Nothing is loaded here; each table
 * is built by its first lookup.
 */
#include "config/ConfigLibrary.h"

#include "config/BuildTemplate.h"
#include "config/ConfigLanguageSetting.h"
#include "config/FinishTemplate.h"
#include "config/GameControlTemplate.h"
#include "config/MessageTemplate.h"
#include "config/SoundTemplate.h"
#include "engine/base/ProcessReset.h"
#include "layout/LayoutLibrary.h"

void registerConfigLibrary() {
    registerLayoutLibrary();
    eng::addProcessReset("config.languageSetting", [] { ConfigLanguageSetting::release(); });
    eng::addProcessReset("config.tables", [] {
        // Frees the rows, so row pointers taken before a reset must not be used after it.
        ConfigDataTemplate<SoundTemplate>::resetTable();
        ConfigDataTemplate<BuildTemplate>::resetTable();
        ConfigDataTemplate<FinishTemplate>::resetTable();
        ConfigDataTemplate<GameControlTemplate>::resetTable();
        ConfigDataTemplate<MessageTemplate>::resetTable();
    });
}
