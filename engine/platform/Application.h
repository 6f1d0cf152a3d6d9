#pragma once
// The application seam: the platform creates one ApplicationDelegate and calls
// its launch, background and foreground handlers. On Linux the host program
// plays the platform's part.
#include <functional>
#include <string>

namespace eng {

// The engine's language numbers (what the platform reports as the device language).
enum class LanguageType : int {
    ENGLISH = 0, CHINESE = 1, FRENCH = 2, ITALIAN = 3, GERMAN = 4, SPANISH = 5, DUTCH = 6, RUSSIAN = 7,
    KOREAN = 8, JAPANESE = 9, HUNGARIAN = 10, PORTUGUESE = 11, ARABIC = 12, NORWEGIAN = 13, POLISH = 14,
    TURKISH = 15, UKRAINIAN = 16, ROMANIAN = 17, BULGARIAN = 18,
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // The GL context is about to be made; the delegate may ask for attributes.
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

class Application {
public:
    // Custom events the engine's start-up posts (through the state hook) after
    // the delegate's background handler and after its foreground handler:
    // nodes that hold GL objects make them again when the app comes back.
    static constexpr const char* EVENT_COME_TO_BACKGROUND = "event_come_to_background";
    static constexpr const char* EVENT_COME_TO_FOREGROUND = "event_come_to_foreground";
    // Runs after the delegate's handler with true on coming to the
    // foreground, false on going to the background (kept by reset()).
    using StateHook = std::function<void(bool foreground)>;
    void setStateHook(StateHook hook) { _stateHook = std::move(hook); }

    static Application* getInstance();

    void setDelegate(ApplicationDelegate* d) { _delegate = d; }
    ApplicationDelegate* getDelegate() const { return _delegate; }

    // The device language; the host sets it (default English).
    LanguageType getCurrentLanguage() const { return _language; }
    void setCurrentLanguage(LanguageType l) { _language = l; }
    // Two-letter ISO code of the device language ("en", "zh", "ar", ...).
    std::string getCurrentLanguageCode() const;

    // Launches the delegate; false when it refused to start.
    bool launch();
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return _background; }
    // Back to the start: no delegate, English, in the foreground.
    void reset();

private:
    ApplicationDelegate* _delegate = nullptr;
    LanguageType _language = LanguageType::ENGLISH;
    bool _background = false;
    StateHook _stateHook;
};

} // namespace eng
