#pragma once
// PhysicsStepper: steps a Box2D world on the engine clock. A per-frame update
// on the director's scheduler runs as many whole fixed steps as the frame
// times add up to (the remainder waits for the next frame), so that the same
// frames give the same positions run after run, whatever the frame rate.
//
// Box2D 2.4's b2World::Step takes the time step and the velocity and position
// iteration counts; the particle iteration count of the LiquidFun variant does
// not exist in it.
//
// Main thread only. The world is not owned; stop (or destroy) the stepper
// before the world goes.
#include <cstdint>
#include <functional>

#include <box2d/box2d.h>

namespace eng {
class Scheduler;
}

class PhysicsStepper {
public:
    // A frame that stalls runs at most this many steps; the rest of its time is dropped.
    static constexpr int kMaxStepsPerFrame = 8;

    explicit PhysicsStepper(b2World* world, float fixedStep = 1.0f / 60.0f, int velocityIterations = 8,
                            int positionIterations = 1);
    ~PhysicsStepper();
    PhysicsStepper(const PhysicsStepper&) = delete;
    PhysicsStepper& operator=(const PhysicsStepper&) = delete;

    // Schedules (or ends) the per-frame update on the director's scheduler.
    void start();
    void stop();
    bool isRunning() const { return scheduler != nullptr; }

    // Adds dt seconds and runs the whole steps they complete; returns how many ran.
    int advance(float dt);
    // Runs after every step (sprites following their bodies, for example).
    void setAfterStep(std::function<void()> fn) { afterStep = std::move(fn); }

    uint64_t getStepCount() const { return steps; }
    float getFixedStep() const { return fixedStep; }

private:
    b2World* world;
    float fixedStep;
    int velocityIterations;
    int positionIterations;
    double pending = 0;
    uint64_t steps = 0;
    std::function<void()> afterStep;
    eng::Scheduler* scheduler = nullptr;  // retained while scheduled
};
