/*
 * Checks how the rig reacts when its cape is thrown: a fast sideways drag sets it flying with a
 * hand raised toward the motion, a reverse mirrors the pose, and ending the drag lands it with a
 * squash animation keyed "land" on the breath layer. A ManualClock drives every step, so each
 * helper advances it for the rig to see time pass. Slow drags, the water state and the off
 * intensity do not fly, reduced intensity halves the squash, and a seeded generator makes the
 * landing tumble count repeatable.
 */
#include <gtest/gtest.h>

#include "companion/layers/keyframe_animation.h"
#include "companion/layers/manual_clock.h"
#include "companion/rig/glimmet_rig.h"

namespace pimble {
namespace {

// Drags the rig's cape sideways at `speed` points a second for half a second.
void throwSideways(ManualClock& clock, GlimmetRig& rig, double speed) {
  // Thirty steps of 1/60 s make the half second; at 1500 points a second each step moves 25
  // points, 750 in all.
  for (int i = 0; i < 30; ++i) {
    clock.advance(1.0 / 60);
    rig.flightMoved(QSizeF(speed / 60, 0));
  }
  clock.advance(1.0 / 60);
}

// Ending the cape's drag is the landing, and the frame after it gives the rig time to act on it.
void land(ManualClock& clock, GlimmetRig& rig) {
  rig.cape.endDrag();
  clock.advance(1.0 / 60);
}

// Reads the keyframe values of the "land" animation; empty when there is no such keyframe
// animation, and -1 for any value that is not a double.
std::vector<double> landingValues(const GlimmetRig& rig) {
  auto a = std::dynamic_pointer_cast<KeyframeAnimation>(rig.breathLayer->animationForKey("land"));
  std::vector<double> out;
  if (!a) return out;
  for (const LayerValue& v : a->values) out.push_back(valueAs<double>(v, -1));
  return out;
}

TEST(GlimmetFlight, RaisesTheHandTowardTheFlightMirrorsItAndLands) {
  ManualClock clock;
  GlimmetRig rig;
  rig.surprisesEnabled = false;
  rig.beginFlight();
  throwSideways(clock, rig, 1500);
  EXPECT_TRUE(rig.flying);
  EXPECT_EQ(rig.pose().raisedArm, HandSide::right);
  EXPECT_EQ(rig.pose().handR, QPointF(40, -86));
  EXPECT_EQ(rig.pose().mouth, MouthStyle::grin);
  throwSideways(clock, rig, -1500);
  EXPECT_TRUE(rig.flying);  // no landing in between
  EXPECT_EQ(rig.pose().raisedArm, HandSide::left);
  EXPECT_EQ(rig.pose().handL, QPointF(-40, -86));
  EXPECT_EQ(rig.pose().handR, QPointF(4, 4));
  land(clock, rig);
  EXPECT_FALSE(rig.flying);
  EXPECT_EQ(rig.pose(), GlimmetPose::forState(GlimmetState::idle));
  // The reduced-motion test expects exactly half of each keyframe: -0.025 and 0.015.
  EXPECT_EQ(landingValues(rig), (std::vector<double>{0, -0.05, 0.03, 0}));
  EXPECT_FALSE(rig.landingTumble.isPending());
}

TEST(GlimmetFlight, SlowDragsAndOtherStatesKeepTheirPose) {
  ManualClock clock;
  GlimmetRig rig;
  rig.beginFlight();
  // At 200 points a second each step moves about 3.3 points, too slow to fly, so no landing
  // animation follows.
  throwSideways(clock, rig, 200);
  land(clock, rig);
  EXPECT_FALSE(rig.flying);
  EXPECT_TRUE(landingValues(rig).empty());

  rig.apply(GlimmetState::water);
  clock.advance(1);
  const GlimmetPose water = rig.pose();
  rig.beginFlight();
  throwSideways(clock, rig, 1500);
  // In the water state the same fast throw starts no flight and leaves the pose as it was.
  EXPECT_FALSE(rig.flying);
  EXPECT_EQ(rig.pose(), water);
  land(clock, rig);
  EXPECT_EQ(rig.pose(), water);
}

TEST(GlimmetFlight, ReducedMotionHalvesTheSquashAndOffStaysStill) {
  ManualClock clock;
  GlimmetRig rig;
  rig.surprisesEnabled = false;
  rig.setIntensity(AnimationIntensity::reduced);
  rig.beginFlight();
  throwSideways(clock, rig, 1500);
  land(clock, rig);
  EXPECT_EQ(landingValues(rig), (std::vector<double>{0, -0.025, 0.015, 0}));

  GlimmetRig still;
  still.setIntensity(AnimationIntensity::off);
  still.beginFlight();
  throwSideways(clock, still, 1500);
  EXPECT_FALSE(still.flying);
  EXPECT_FALSE(still.cape.isSimulating());
}

TEST(GlimmetFlight, FastLandingsTumbleAboutThreeTimesInTen) {
  ManualClock clock;
  GlimmetRig rig;
  // A fixed seed makes the 60 outcomes the same on every run, so the bounds below do not depend on
  // chance.
  rig.rng.seed(7);
  int tumbles = 0;
  const int landings = 60;
  for (int i = 0; i < landings; ++i) {
    rig.beginFlight();
    throwSideways(clock, rig, 1500);
    land(clock, rig);
    if (rig.landingTumble.isPending()) ++tumbles;
    // Cancelling each tumble and waiting a second keeps one landing's tumble out of the next
    // landing's count.
    rig.landingTumble.cancel();
    clock.advance(1);
  }
  // Three in ten of 60 is 18, and the bounds of 7 to 31 leave a wide margin around it.
  EXPECT_GT(tumbles, 6);
  EXPECT_LT(tumbles, 32);

  rig.surprisesEnabled = false;
  rig.beginFlight();
  throwSideways(clock, rig, 1500);
  land(clock, rig);
  // With surprises off, even a fast landing starts no tumble.
  EXPECT_FALSE(rig.landingTumble.isPending());
}

}  // namespace
}  // namespace pimble
