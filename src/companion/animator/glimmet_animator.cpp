/*
 * Drives the character rig from a small state machine: a base state set by the situation, one-shot
 * reactions that override it for a fixed time and then return to it, and a randomized personality
 * timer that runs only while idle, visible and animated. Three pending items on the animation
 * clock's scheduler (the reaction timer, the personality timer and a delayed second blink) capture
 * this. Most changes end by calling schedulePersonality, which re-checks its conditions and leaves
 * the timer disarmed when they fail. Each tick either toggles sleepy eyes, plays a behaviour
 * picked by the director, or falls back to a small gesture.
 */
#include "companion/animator/glimmet_animator.h"

#include "companion/layers/media_clock.h"
#include "companion/rig/glimmet_rig.h"

namespace pimble {

GlimmetAnimator::GlimmetAnimator(GlimmetRig& rig) : rig_(rig) {}

GlimmetAnimator::~GlimmetAnimator() {
  // Every pending item holds this animator.
  oneShot_.cancel();
  personality_.cancel();
  secondBlink_.cancel();
}

bool GlimmetAnimator::isBaseState(GlimmetState state) {
  switch (state) {
    case GlimmetState::idle:
    case GlimmetState::water:
    case GlimmetState::stretch:
    case GlimmetState::eyeRest:
    case GlimmetState::sleeping:
    case GlimmetState::reminder:
    case GlimmetState::posture:
    case GlimmetState::walk:
    case GlimmetState::rest:
    case GlimmetState::checkIn:
      return true;
    default:
      return false;
  }
}

// Seconds each reaction holds before the rig goes back to the base; react uses a fixed 0.6 s
// instead when intensity is off.
std::optional<double> GlimmetAnimator::reactionLength(GlimmetState state) {
  switch (state) {
    case GlimmetState::happy:
      return 1.05;
    case GlimmetState::wakeUp:
      return 1.3;
    case GlimmetState::celebration:
      return 1.8;
    case GlimmetState::petted:
      return 1.7;
    default:
      return std::nullopt;
  }
}

double GlimmetAnimator::idleSeconds() const {
  // An unset callback reads as a user active right now, so the 480 s sleepy threshold is never
  // crossed.
  return userIdleSeconds ? userIdleSeconds() : 0;
}

void GlimmetAnimator::setBase(GlimmetState state) {
  if (!isBaseState(state)) return;
  const GlimmetState previous = base_;
  // The base is stored even while a reaction runs, so the reaction's timer returns to the newest
  // base rather than the one in force when the reaction began.
  base_ = state;
  if (reacting()) return;
  // Leaving sleeping plays wakeUp first unless animations are off; wakeUp's timer then applies the
  // new base and re-arms the personality timer, which is why this path returns without calling
  // rig_.apply.
  if (previous == GlimmetState::sleeping && state != GlimmetState::sleeping &&
      intensity_ != AnimationIntensity::off) {
    react(GlimmetState::wakeUp);
    return;
  }
  rig_.apply(state);
  schedulePersonality();
}

void GlimmetAnimator::react(GlimmetState state) {
  const auto length = reactionLength(state);
  if (!length) return;
  // Cancelling the earlier timer lets a new reaction replace one in flight; only the latest timer
  // returns the rig to base.
  oneShot_.cancel();
  // Clearing the flag makes the next tick compare afresh and call sleepyEyes again if the user is
  // still away.
  sleepyEyesOn_ = false;
  rig_.apply(state);
  // With intensity off the reaction still shows, but briefly: a celebration lasts 0.6 s instead of
  // 1.8 s.
  const double wait = intensity_ == AnimationIntensity::off ? 0.6 : *length;
  oneShot_ = animation_clock::scheduler().after(wait, [this] {
    // Emptied before schedulePersonality so that reacting() reads false and the personality timer
    // can be armed again.
    oneShot_ = {};
    rig_.apply(base_);
    schedulePersonality();
  });
}

void GlimmetAnimator::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (!visible) {
    // Hiding stops the rig's behaviour and personality ticks but leaves a pending reaction timer,
    // so the return to base still happens while hidden.
    rig_.cancelBehavior(true);
    rig_.setActive(false);
    personality_.cancel();
    return;
  }
  rig_.setActive(true);
  schedulePersonality();
}

void GlimmetAnimator::setIntensity(AnimationIntensity intensity) {
  if (intensity == intensity_) return;
  intensity_ = intensity;
  rig_.setIntensity(intensity);
  // Re-armed because the tick interval depends on intensity, and off disarms it.
  schedulePersonality();
}

void GlimmetAnimator::schedulePersonality() {
  personality_.cancel();
  if (!visible_ || intensity_ == AnimationIntensity::off || base_ != GlimmetState::idle ||
      reacting()) {
    return;
  }
  const bool normal = intensity_ == AnimationIntensity::normal;
  // Normal intensity waits 3.5 to 8.5 s between ticks; any other intensity that is not off waits 7
  // to 14 s.
  std::uniform_real_distribution<double> interval(normal ? 3.5 : 7.0, normal ? 8.5 : 14.0);
  personality_ = animation_clock::scheduler().after(interval(rng), [this] { personalityTick(); });
}

void GlimmetAnimator::personalityTick() {
  // A tick that cannot act only re-arms; schedulePersonality then stays disarmed if the animator
  // is hidden, not idle or reacting, while a rig still performing just waits for the next slot.
  if (!visible_ || base_ != GlimmetState::idle || reacting() || rig_.performing()) {
    schedulePersonality();
    return;
  }
  // 480 s is 8 minutes without input. A change in sleepiness uses the whole tick: the eyes change
  // and nothing else plays.
  const bool sleepy = idleSeconds() > 480;
  if (sleepy != sleepyEyesOn_) {
    sleepyEyesOn_ = sleepy;
    rig_.sleepyEyes(sleepy);
    schedulePersonality();
    return;
  }
  // Only normal intensity with open eyes consults the director; other cases go straight to a small
  // gesture.
  if (intensity_ == AnimationIntensity::normal && !sleepyEyesOn_) {
    IdleDirector::Context context;
    context.now = uptime ? uptime() : animation_clock::now();
    context.idleSeconds = idleSeconds();
    context.liveliness = liveliness;
    context.surprisesEnabled = surprisesEnabled;
    context.nightMode = nightMode;
    if (auto behavior = director.pick(context, rng)) {
      // A whirlwind is held back during focus and the tick falls through to a small gesture,
      // though the director has already recorded it as its last pick.
      const bool held = *behavior == IdleBehavior::whirlwind && focusing && focusing();
      if (!held && rig_.perform(*behavior) > 0) {
        schedulePersonality();
        return;
      }
    }
  }
  smallGesture();
  schedulePersonality();
}

void GlimmetAnimator::smallGesture() {
  if (intensity_ == AnimationIntensity::reduced) {
    rig_.blink();
    return;
  }
  // Reduced intensity returned above, so here u < 0.62 blinks (62%), up to 0.84 looks around
  // (22%), up to 0.88 waves (4%), and the remaining 12% blinks twice.
  const double u = std::uniform_real_distribution<double>(0, 1)(rng);
  if (u < 0.62) {
    rig_.blink();
  } else if (u < 0.84) {
    rig_.lookAround();
  } else if (u < 0.88) {
    rig_.wave();
  } else {
    rig_.blink();
    // Cancelled first so at most one second blink is pending.
    secondBlink_.cancel();
    secondBlink_ = animation_clock::scheduler().after(0.35, [this] { rig_.blink(); });
  }
}

}  // namespace pimble
