/*
 * Turns uneven frame times into equal world steps: advance() banks each frame's time in pending
 * and spends it in pieces of fixedStep.
 */
#include "platform/PhysicsStepper.h"

#include <cmath>

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

PhysicsStepper::PhysicsStepper(b2World* w, float step, int velocity, int position)
    : world(w), fixedStep(step > 0 && std::isfinite(step) ? step : 1.0f / 60.0f), velocityIterations(velocity),
      positionIterations(position) {}

PhysicsStepper::~PhysicsStepper() { stop(); }

void PhysicsStepper::start() {
    if (scheduler) return;
    scheduler = eng::Director::getInstance()->getScheduler();
    // Held until stop(), which still needs the scheduler to take the update off.
    scheduler->retain();
    scheduler->scheduleUpdate(this, 0, false, [this](float dt) { advance(dt); });
}

void PhysicsStepper::stop() {
    if (!scheduler) return;
    scheduler->unscheduleUpdate(this);
    scheduler->release();
    scheduler = nullptr;
}

int PhysicsStepper::advance(float dt) {
    if (!world || !(dt > 0) || !std::isfinite(dt)) return 0;
    pending += dt;
    // A step is due when its time has come up to rounding of the frame times.
    const double due = fixedStep * (1.0 - 1e-6);
    int ran = 0;
    while (pending >= due && ran < kMaxStepsPerFrame) {
        world->Step(fixedStep, velocityIterations, positionIterations);
        pending -= fixedStep;
        ++ran;
        ++steps;
        if (afterStep) afterStep();
    }
    // At the cap with a step still owed, the backlog goes: a 0.5 s frame at 1/60 s runs 8 steps
    // and drops about 0.367 s.
    if (ran == kMaxStepsPerFrame && pending >= due) pending = 0;
    // The tolerance in due can run a step slightly early, leaving pending just below zero.
    if (pending < 0) pending = 0;
    return ran;
}
