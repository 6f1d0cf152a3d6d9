#pragma once
// The info dialog of the scenes and of the home page: the layout
// "infoDialog/infoDialog.json" in a modal dialog, with the buttons "close",
// "likeUs", "contactUs" and "rateUs". Channels and languages change which
// buttons it shows and where they lead. Main thread only.
#include <string>

namespace eng {
class Node;
}
class QMModalDialog;

namespace InfoDialog {

// Builds the dialog, adds it to `parent` at `zOrder` and pops it in. Null (and a
// log line) when the layout cannot be read; the scene carries on without it.
QMModalDialog* show(eng::Node* parent, int zOrder);

// The game's display name in the e-mail texts.
extern const char* const kDisplayName;
// The support address of "contactUs".
extern const char* const kSupportAddress;
// The rating prompt's message (also the session's rating offer).
extern const char* const kRatingMessage;
// The maker's page for a language (1 Chinese, 12 Arabic, any other).
const char* makerPageForLanguage(int language);
// The app's store page for a distribution channel.
const char* storePageForChannel(const std::string& channel);

} // namespace InfoDialog
