#pragma once
// YKButton: the framework's button, a YKSpriteImageView that keeps its content
// size when its picture changes, with an optional title label (in the
// protected node, above the picture), a click sound (a key of the sound-effect
// registry) and animations, each one action with its tag:
//   6387 click bounce (click animation 1; a click during it is dropped)
//   6388 idle animation (restarted each time the button finishes entering)
//   6389 jump animation (on request)
//   6390 press squash (click animation 2)
//   6391 release bounce (click animation 2)
// Every animation scales relative to the scale saved when the button entered
// the stage. Clicks, drags and callbacks are the touch model's.
#include <string>

#include "engine/base/Types.h"
#include "nodes/YKSpriteImageView.h"

namespace eng {
class Action;
class FiniteTimeAction;
class Label;
} // namespace eng

class YKButton : public YKSpriteImageView {
public:
    enum ClickAniType { CLICK_ANI_NONE = 0, CLICK_ANI_BOUNCE = 1, CLICK_ANI_PRESS = 2 };
    enum NormalAniType { NORMAL_ANI_NONE = 0, NORMAL_ANI_BOUNCE = 1, NORMAL_ANI_PULSE = 2, NORMAL_ANI_SQUASH = 3 };
    static constexpr int TAG_CLICK_ANI = 6387;
    static constexpr int TAG_NORMAL_ANI = 6388;
    static constexpr int TAG_JUMP_ANI = 6389;
    static constexpr int TAG_PRESS_ANI = 6390;
    static constexpr int TAG_RELEASE_ANI = 6391;

    // Null only when the button cannot be initialised (a missing picture
    // still gives a button).
    static YKButton* create(const char* file);
    static YKButton* create();

    YKButton();
    ~YKButton() override;

    // --- touch-model hooks ----------------------------------------------------
    void doEventClick(eng::Node* node, YKTouchEvent* event) override;
    bool doEventTouchAble(eng::Node* node, YKTouchEvent* event) override;
    bool doEventWillMoveTo(eng::Node* node, YKTouchEvent* event) override;
    void doEventTouchEnded(eng::Node* node, YKTouchEvent* event) override;

    // --- settings ---------------------------------------------------------------
    virtual ClickAniType getClickAniType() { return _clickAniType; }
    virtual NormalAniType getNormalAniType() { return _normalAniType; }
    virtual const std::string& getClickSoundName() { return _clickSoundName; }
    virtual void setClickSoundName(const std::string& name) { _clickSoundName = name; }
    // Type 2 on a running button also makes it movable (kept when the type changes later).
    void setClickAniType(ClickAniType type);
    // Restarts the idle animation at once on a running button.
    void setNormalAniType(NormalAniType type);
    // Defaults for buttons constructed afterwards.
    static void setDefaultClickAniType(ClickAniType type) { s_defaultClickAniType = type; }
    static void setDefaultNormalAniType(NormalAniType type) { s_defaultNormalAniType = type; }
    static void setDefaultClickSoundName(const char* name) { s_defaultClickSoundName = name ? name : ""; }
    static ClickAniType getDefaultClickAniType() { return s_defaultClickAniType; }
    static NormalAniType getDefaultNormalAniType() { return s_defaultNormalAniType; }
    static const std::string& getDefaultClickSoundName() { return s_defaultClickSoundName; }
    // No click or normal animation, no click sound: the defaults at start.
    static void resetDefaults();

    // --- title ---------------------------------------------------------------------
    // Makes an empty, hidden label at the centre of the current content size.
    void checkLabelControl();
    // The text (empty for null); the label is shown only for a non-empty text.
    void setTitle(const char* text);
    // Only while there is no label: a TrueType label of the text, visible.
    void setTitle(const char* text, const char* fontFile, float fontSize, const eng::Color3B& color);
    // The same with the system font.
    void setTitleSystemFont(const char* text, const char* fontName, float fontSize, const eng::Color3B& color);
    eng::Label* getTitleControl() const { return _titleLabel; }
    void setTitleFont(const char* fontFile);
    // The label's node colour (not its text colour).
    void setTitleColor(const eng::Color3B& color);
    // The TrueType size when the label has a font file, else the system-font size.
    void setTitleFontSize(float size);

    // --- animations ------------------------------------------------------------------
    // False when a click bounce is running already.
    bool playClickAniScale();
    void playNormalAni();
    void playJumpAni();
    bool isPressed() const { return _pressed; }

    void onEnterTransitionDidFinish() override;

protected:
    // The rest scale of the animations.
    float restScale() const { return getSavedScale(); }
    eng::FiniteTimeAction* scaleTo(float duration, float k) const;
    eng::FiniteTimeAction* scaleTo(float duration, float kx, float ky) const;
    void runTagged(eng::Action* action, int tag);
    void startPressSquash();

    eng::Label* _titleLabel = nullptr;  // a child of the protected node
    ClickAniType _clickAniType;
    NormalAniType _normalAniType;
    std::string _clickSoundName;
    bool _pressed = false;

    static ClickAniType s_defaultClickAniType;
    static NormalAniType s_defaultNormalAniType;
    static std::string s_defaultClickSoundName;
};
