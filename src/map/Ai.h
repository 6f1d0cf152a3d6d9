#pragma once
// Ai: a townsfolk prop of the town map (police car, fire truck, mailbox,
// phone booth, bushes, crops, lights, the petrol pump, dustbins, boards, the
// duck pond, decorations). See MapObject.h for what all map objects share; a
// prop's skeleton lets touches through to what lies below it and keeps user
// tag 0.
//
// A tap inside the "box", outside the theme-music show:
//   "police_car"   "P000:sfx_04" and "aniTap"
//   "fire_truck"   "P000:sfx_05" and "aniTap"
//   "mailbox"      "AI:mailbox" and "aniTap"; with Zelly within 150 points
//                  she is happy and a letter flies from her into the box
//   "phone_booth"  nothing while the booth plays "aniTap2" or a call runs;
//                  else "AI:phone_booth", and with Zelly within 128 points
//                  she goes to call, otherwise "aniTap"
//   any other      "AI:<name>" (the key less its last two characters when
//                  these begin with "0") and "aniTap"
#include <string>

#include "map/MapObject.h"

class Ai : public MapObject {
public:
    static constexpr const char* kPhoneBoothKey = "phone_booth";
    static constexpr const char* kLetterPicture = "game/general/throw_01.png";
    static constexpr float kLetterScale = 0.3f;
    static constexpr int kLetterZOrder = 3000;
    static constexpr float kLetterSeconds = 0.3f;
    static constexpr float kMailboxReachSquared = 22500;
    static constexpr float kBoothReachSquared = 16384;

    // Null for an empty key or a skeleton that cannot be loaded (logged).
    static Ai* create(P000* scene, const std::string& key);

    virtual YKSkeletonAnimation* getSkAi() const { return skeleton(); }
    virtual void setSkAi(YKSkeletonAnimation* skeleton) { replaceSkeleton(skeleton); }

    void onAiClick(eng::Node* node, YKTouchEvent* event);
    // The sound key of a prop's tap by the rule above.
    static std::string soundKeyFor(const std::string& key);

protected:
    void onSkeletonClick(eng::Node* node, YKTouchEvent* event) override { onAiClick(node, event); }

private:
    template <typename T, typename Init>
    friend T* eng::createInitialisedBy(Init&& init);
    Ai() = default;
    [[nodiscard]] bool initWith(P000* scene, const std::string& key);

    void onMailboxClick();
    void onPhoneBoothClick();
};
