#pragma once
// ModelSprite: the map character that walks. It finds a path over the
// walkable tiles of the town's tile map (TiledMapHelper, the A* search of
// ShortestPath.h) and walks it tile by tile, one timed move per step, the
// whole walk one chain of move-and-call sequences tagged kModelWalkActionTag.
//
// On the map: findPath(target); on 1, playModelAnimation() then
// popStepAndAnimate(); on 0 or 2 the caller picks an idle or walking
// animation itself.
//
//   if (zelly->findPath(marker) == 1) {
//       zelly->playModelAnimation();
//       zelly->popStepAndAnimate();
//   }
//
// Speeds, in points per second: a townsperson walks at 50, Zelly at 120 and
// runs at 220 when the target lies 200 points or more away (and keeps running
// for the rest of a walk). A character starts with its walking speed; a speed
// that is not above 0 is no speed to walk at: a step then goes at the walking
// speed (logged) rather than never arriving.
//
// A walk ends when the path is empty after its last step, when findPath
// starts a new search, when clearPath or any stop of all actions runs, or when
// a townsperson's next tile has stopped being walkable (a crossing closed in
// front of it; Zelly walks on over such a tile).
//
// Main thread only; positions are map positions (the character's parent is
// the map layout, whose origin the tile map shares).
#include <deque>

#include "engine/math/Math.h"
#include "world/Model.h"

class TiledMapHelper;

class ModelSprite : public Model {
public:
    static constexpr float kTownspersonSpeed = 50;
    static constexpr float kZellyWalkSpeed = 120;
    static constexpr float kZellyRunSpeed = 220;
    // Zelly runs to a target at least this far away (squared points).
    static constexpr float kRunDistanceSquared = 40000;

    // An autoreleased walking character of model number n (0 to 7); null for
    // another number (logged).
    static ModelSprite* createWithModelNo(int n);
    ~ModelSprite() override;
    [[nodiscard]] bool initWithModelNo(int n) override;

    virtual float getpSpeed() const { return _speed; }
    virtual void setpSpeed(float speed) { _speed = speed; }
    virtual eng::Vec2 getTargetPosition() const { return _targetPosition; }
    virtual void setTargetPosition(const eng::Vec2& position) { _targetPosition = position; }

    // Ends the walk (and any hold) where the character stands and searches a path to the
    // target: 0 when the character already stands on the target's tile, 1
    // when a path was found and stored, 2 when none is stored for this target
    // (a tile off the map, the search exhausted or given up). The kept target
    // is the target, or the centre of the walkable tile it was moved to.
    int findPath(const eng::Vec2& targetPosition);
    // Speed and walking animation for the coming walk.
    void playModelAnimation();
    // Walks the next step of the path; each step calls it again on arrival.
    void popStepAndAnimate();
    // Turns the skeleton toward `to`: its saved x scale facing left, the
    // negated saved scale facing right; unchanged when straight up or down.
    void setModelDirection(const eng::Vec2& from, const eng::Vec2& to);
    // Stops every action of the character and empties the path.
    void clearPath();
    bool isHavePath() const { return !_path.empty(); }
    // The tiles still to walk, the next one first.
    const std::deque<eng::Vec2>& getPath() const { return _path; }

    // The walking speed of a model number (Zelly walking, or a townsperson).
    static float walkingSpeed(int modelNo) { return modelNo == kZellyModelNo ? kZellyWalkSpeed : kTownspersonSpeed; }

protected:
    ModelSprite();

private:
    template <typename T, typename Init>
    friend T* eng::createInitialisedBy(Init&& init);

    static TiledMapHelper& map();

    float _speed = 0;
    eng::Vec2 _targetPosition{0, 0};
    std::deque<eng::Vec2> _path;  // tiles after the one the character stands on
};
