/*
 * Passes the platform's launch, background and foreground calls on to the delegate, then reports
 * each background or foreground change to the state hook. The _background flag is switched before
 * the handlers run, and a repeated call for the current state is ignored.
 */
#include "engine/platform/Application.h"

namespace eng {

void Application::reset() {
    _delegate = nullptr;
    _language = LanguageType::ENGLISH;
    _background = false;
}

Application* Application::getInstance() {
    static Application app;
    return &app;
}

std::string Application::getCurrentLanguageCode() const {
    static const char* codes[] = {"en", "zh", "fr", "it", "de", "es", "nl", "ru", "ko", "ja",
                                  "hu", "pt", "ar", "nb", "pl", "tr", "uk", "ro", "bg"};
    // The enum value is the table index, so both must keep the same order: GERMAN is 4 and gives
    // "de". A number outside 0 to 18 falls back to "en".
    int i = static_cast<int>(_language);
    if (i < 0 || i >= static_cast<int>(sizeof codes / sizeof codes[0])) return "en";
    return codes[i];
}

bool Application::launch() {
    if (!_delegate) return false;
    _delegate->initGLContextAttrs();
    return _delegate->applicationDidFinishLaunching();
}

void Application::enterBackground() {
    if (_background) return;
    _background = true;
    if (_delegate) _delegate->applicationDidEnterBackground();
    if (_stateHook) _stateHook(false);
}

void Application::enterForeground() {
    if (!_background) return;
    _background = false;
    if (_delegate) _delegate->applicationWillEnterForeground();
    if (_stateHook) _stateHook(true);
}

} // namespace eng
