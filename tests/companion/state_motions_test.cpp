/*
 * Tests the timed motions that GlimmetRig::apply starts for each state, under the key "state" on
 * several layers. The rig also keeps a float motion across states, scales or removes motion by
 * intensity, and adds and removes particle glyphs on fxLayer. A ManualClock in each test fixes
 * time, so presentation values can be sampled at chosen moments, and a FrameDriver shows whether
 * repaints are still scheduled.
 */
#include <gtest/gtest.h>

#include "companion/art/glimmet_artwork.h"
#include "companion/layers/basic_animation.h"
#include "companion/layers/frame_driver.h"
#include "companion/layers/keyframe_animation.h"
#include "companion/layers/manual_clock.h"
#include "companion/rig/glimmet_rig.h"
#include "companion/rig/state_motions.h"

namespace pimble {
namespace {

// Returns null when the key has no animation or the animation is of another type.
template <class A>
std::shared_ptr<A> animation(const LayerPtr& layer, const char* key) {
  return std::dynamic_pointer_cast<A>(layer->animationForKey(key));
}

int glyphCount(const GlimmetRig& rig, const char* name) {
  int n = 0;
  for (const auto& l : rig.fxLayer->sublayers()) n += l->name() == name ? 1 : 0;
  return n;
}

// Samples the alert's presented opacity every 0.1 s over the absolute times 100 to 102.9 and
// returns the highest, or 0 if none shows.
double opacityAt(const GlimmetRig& rig) {
  double best = 0;
  for (double t = 0; t < 3; t += 0.1) {
    best =
        std::max(best, valueAs<double>(rig.alertLayer->presentationValue("opacity", 100 + t), 0));
  }
  return best;
}

// Built once and shared by every test that needs artwork.
const GlimmetSprites& sprites() {
  static const GlimmetSprites s = GlimmetArtwork::makeSprites(1);
  return s;
}

TEST(StateMotions, HopKeyTimesAndTheReminderCycle) {
  // Two hops of height 10, each peaking 0.45 of the way through its half: 0.45 × 0.5 = 0.225 and
  // 0.5 + 0.225 = 0.725; the repeated 0.5 is where one hop ends and the next begins.
  auto [times, values] = StateMotions::hopFrames(10, 2, 0.42, 0, 0.45);
  ASSERT_EQ(times.size(), 6u);
  const std::vector<double> expected = {0, 0.225, 0.5, 0.5, 0.725, 1};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(times[i], expected[i], 1e-12) << i;
  EXPECT_EQ(values, (std::vector<double>{0, 10, 0, 0, 10, 0}));

  ManualClock clock;
  GlimmetRig rig;
  rig.apply(GlimmetState::reminder);
  auto hop = animation<KeyframeAnimation>(rig.hopLayer, "state");
  ASSERT_TRUE(hop);
  // 3 × 0.36 = 1.08 s of hops plus the 1.92 s pause gives 3.0 s; nine hop keys and one closing key
  // give the ten values.
  EXPECT_DOUBLE_EQ(hop->duration, 3.0);  // three hops of 0.36 s and a 1.92 s pause
  EXPECT_TRUE(std::isinf(hop->repeatCount));
  // Additive, so the hop adds to the layer's model value rather than replacing it.
  EXPECT_TRUE(hop->additive);
  ASSERT_EQ(hop->values.size(), 10u);
  EXPECT_DOUBLE_EQ(hop->keyTimes.back(), 1);
  EXPECT_DOUBLE_EQ(valueAs<double>(hop->values.back(), -1), 0);
  // The first peak, 0.45 of a 0.36 s hop, divided by the 3 s cycle: 0.054.
  EXPECT_NEAR(hop->keyTimes[1], 0.45 * 0.36 / 3.0, 1e-12);
  EXPECT_EQ(animation<KeyframeAnimation>(rig.handL, "state")->values[1],
            LayerValue(5.0));  // the hands wiggle 5 at their peak
  // The alert shares the hop's 3 s cycle.
  EXPECT_DOUBLE_EQ(animation<KeyframeAnimation>(rig.alertLayer, "state")->duration, 3.0);
}

TEST(StateMotions, ReducedIntensityHalvesAmplitudesAndDropsTheSway) {
  ManualClock clock;
  GlimmetRig rig;
  rig.setIntensity(AnimationIntensity::reduced);
  rig.apply(GlimmetState::idle);
  auto lift = animation<BasicAnimation>(rig.floatLayer, "float");
  ASSERT_TRUE(lift);
  // Reduced halves the float's normal rise of 5.5 to 2.75 and removes the sway.
  EXPECT_DOUBLE_EQ(valueAs<double>(lift->to, 0), 2.75);
  EXPECT_DOUBLE_EQ(lift->duration, 2.8);
  EXPECT_EQ(rig.floatLayer->animationForKey("sway"), nullptr);
  EXPECT_DOUBLE_EQ(valueAs<double>(animation<BasicAnimation>(rig.breathLayer, "state")->to, 0),
                   1.004);

  // Raising the intensity rebuilds the float and sway without applying a state again.
  rig.setIntensity(AnimationIntensity::normal);
  EXPECT_NE(rig.floatLayer->animationForKey("sway"), nullptr);
  EXPECT_DOUBLE_EQ(valueAs<double>(animation<BasicAnimation>(rig.floatLayer, "float")->to, 0), 5.5);
  // The float is the slow one while sleeping, and changes back after.
  rig.apply(GlimmetState::sleeping);
  EXPECT_TRUE(rig.floatIsSlow());
  EXPECT_TRUE(rig.cape.sleeping());
  // Sleeping swaps in a slower 4.6 s float; waking replaces that animation object.
  EXPECT_DOUBLE_EQ(animation<BasicAnimation>(rig.floatLayer, "float")->duration, 4.6);
  auto slowFloat = rig.floatLayer->animationForKey("float");
  rig.apply(GlimmetState::idle);
  EXPECT_FALSE(rig.floatIsSlow());
  auto awakeFloat = rig.floatLayer->animationForKey("float");
  EXPECT_NE(awakeFloat, slowFloat);
  rig.apply(GlimmetState::happy);  // the same speed: the float keeps running
  // Same pointer: a state with the same float speed leaves the running float alone instead of
  // restarting it.
  EXPECT_EQ(rig.floatLayer->animationForKey("float"), awakeFloat);
}

TEST(StateMotions, LeavingAStateStopsItsMotionButNotTheFloat) {
  ManualClock clock;
  GlimmetRig rig;
  rig.installSprites(sprites(), 1);
  rig.apply(GlimmetState::reminder);
  clock.advance(1);
  // The alert is visible at some point during the reminder's cycle.
  EXPECT_GT(opacityAt(rig), 0);
  rig.apply(GlimmetState::idle);
  // Leaving the state removes every alert animation and leaves its model opacity at 0.
  EXPECT_TRUE(rig.alertLayer->animationKeys().empty());
  EXPECT_EQ(rig.alertLayer->opacity(), 0);
  EXPECT_EQ(rig.hopLayer->animationForKey("state"), nullptr);
  EXPECT_EQ(rig.handL->animationForKey("state"), nullptr);
  EXPECT_NE(rig.floatLayer->animationForKey("float"), nullptr);

  rig.apply(GlimmetState::eyeRest);  // a moon and two stars
  EXPECT_EQ(glyphCount(rig, "fx"), 3);
  rig.apply(GlimmetState::walk);
  EXPECT_EQ(glyphCount(rig, "fx"), 0);
  EXPECT_NE(rig.poseLayer->animationForKey("state"), nullptr);
  // Off strips the continuous motions from these layers and the pose's state motion.
  rig.setIntensity(AnimationIntensity::off);
  for (const auto& l : {rig.hopLayer, rig.faceLayer, rig.floatLayer}) {
    EXPECT_TRUE(l->animationKeys().empty()) << l->name();
  }
  EXPECT_EQ(rig.poseLayer->animationForKey("state"), nullptr);
  // At off a state's pose comes at once and nothing moves.
  rig.apply(GlimmetState::checkIn);
  const auto shown = rig.poseLayer->presentationValue("transform", clock.now() + 0.01);
  // With motion off, the presented transform already equals the model value just after apply.
  EXPECT_EQ(shown, rig.poseLayer->modelValue("transform"));
  EXPECT_TRUE(rig.clockLayer->animationKeys().empty());
  EXPECT_EQ(rig.clockLayer->opacity(), 1);
}

TEST(StateMotions, BurstParticlesLeaveAfterTheirFlight) {
  ManualClock clock;
  GlimmetRig rig;
  rig.installSprites(sprites(), 1);
  rig.apply(GlimmetState::celebration);
  EXPECT_EQ(glyphCount(rig, "fx"), 10);
  // The burst particles are still present at 1.2 s and all gone by 1.26 s.
  clock.advance(1.2);
  EXPECT_EQ(glyphCount(rig, "fx"), 10);
  clock.advance(0.06);
  EXPECT_EQ(glyphCount(rig, "fx"), 0);
  // Applying the same state again starts a fresh burst rather than being skipped.
  rig.apply(GlimmetState::celebration);  // again: a new burst
  EXPECT_EQ(glyphCount(rig, "fx"), 10);
}

TEST(StateMotions, WaterWithoutSpritesStillSips) {
  ManualClock clock;
  GlimmetRig rig;
  rig.apply(GlimmetState::water);
  auto lift = animation<KeyframeAnimation>(rig.bottleLayer, "state");
  ASSERT_TRUE(lift);
  EXPECT_EQ(lift->values[2], LayerValue(QPointF(15, 30)));
  // The right hand runs the bottle's own animation object, so hand and bottle lift together.
  EXPECT_EQ(rig.handR->animationForKey("state"), lift);
  // Without sprites there is neither the eyes' sip animation nor its glyphs.
  EXPECT_EQ(rig.eyeL->animationForKey("sip"), nullptr);
  EXPECT_EQ(glyphCount(rig, "fx"), 0);
  rig.installSprites(sprites(), 1);
  rig.apply(GlimmetState::water);
  auto sip = animation<KeyframeAnimation>(rig.eyeL, "sip");
  ASSERT_TRUE(sip);
  // Discrete, so the eye frames switch at their key times instead of blending.
  EXPECT_EQ(sip->calculationMode, CalculationMode::discrete);
  EXPECT_EQ(glyphCount(rig, "fx"), 5);  // three droplets, two stars
}

TEST(StateMotions, PoseChangesAnimateAndLookFollowsTheOffset) {
  ManualClock clock;
  GlimmetRig rig;
  rig.installSprites(sprites(), 1);
  rig.apply(GlimmetState::wakeUp);
  const QPointF target = rig.handL->position();
  const double mid = clock.now() + 0.175;
  const QPointF halfway = valueAs<QPointF>(rig.handL->presentationValue("position", mid), {});
  // The hand moves from its base height, 310 − 168 = 142, so 0.175 s in it lies about halfway to
  // its target.
  EXPECT_NEAR(halfway.y(), (142 + target.y()) / 2, 0.5);  // from its base at 310 − 168
  EXPECT_NE(rig.eyeL->animationForKey("swap"), nullptr);  // sleepy eyes fade in
  clock.advance(0.4);
  EXPECT_EQ(valueAs<QPointF>(rig.handL->presentationValue("position", clock.now()), {}), target);

  rig.look(QPointF(4, -2));
  // The eye moves by the whole offset, (83, 182) + (4, −2), while the face moves by 0.45 of it,
  // giving (1.8, −0.9).
  EXPECT_EQ(rig.eyeL->position(), QPointF(87, 180));
  EXPECT_EQ(rig.faceLayer->position(), QPointF(1.8, -0.9));
  // Following the pointer takes 0.18 s, and returning to rest after nullopt takes 0.5 s.
  EXPECT_DOUBLE_EQ(rig.eyeL->animationForKey("position")->duration, 0.18);
  clock.advance(0.1);
  rig.look(std::nullopt);
  EXPECT_DOUBLE_EQ(rig.eyeL->animationForKey("position")->duration, 0.5);
  EXPECT_EQ(rig.eyeR->position(), QPointF(137, 182));
  rig.setIntensity(AnimationIntensity::off);
  // At off, look leaves the eyes where they are.
  rig.look(QPointF(9, 9));
  EXPECT_EQ(rig.eyeR->position(), QPointF(137, 182));
}

TEST(StateMotions, NothingIsPaintedWhileMotionIsOff) {
  ManualClock clock;
  GlimmetRig rig;
  rig.installSprites(sprites(), 1);
  int paints = 0;
  FrameDriver driver(rig.root, [&] { ++paints; });
  rig.apply(GlimmetState::idle);
  clock.advance(5);
  EXPECT_TRUE(driver.isScheduled());  // floating, breathing, the cape's loop
  rig.setIntensity(AnimationIntensity::off);
  rig.apply(GlimmetState::reminder);
  clock.advance(1);
  // The reminder and the off switch are allowed a second to settle before paints are counted.
  paints = 0;
  clock.advance(60);
  EXPECT_EQ(paints, 0);
  EXPECT_FALSE(driver.isScheduled());
}

}  // namespace
}  // namespace pimble
