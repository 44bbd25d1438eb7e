/*
 * Checks the rig's idle behaviours, gestures and summon effects by driving GlimmetRig on a
 * ManualClock. Before each test the fixture installs the shared sprites, applies idle and advances
 * one second. Tests call perform, cancelBehavior, apply, summon and tumble. They then inspect
 * performing(), the pose, keyed animations on the rig's layers and counts of named sublayers to
 * check lengths, refusals, cleanup and intensity effects. The SummonEffects curves are also
 * sampled directly.
 */
#include <gtest/gtest.h>

#include "companion/art/glimmet_artwork.h"
#include "companion/layers/keyframe_animation.h"
#include "companion/layers/manual_clock.h"
#include "companion/rig/glimmet_rig.h"
#include "companion/rig/summon_effects.h"

namespace pimble {
namespace {

// Sprites at scale 1 are made once and shared by every test.
const GlimmetSprites& sprites() {
  static const GlimmetSprites s = GlimmetArtwork::makeSprites(1);
  return s;
}

// Counts only the direct sublayers with that exact name. Unnamed layers are counted with an empty
// name.
int named(const LayerPtr& parent, const char* name) {
  int n = 0;
  for (const auto& l : parent->sublayers()) n += l->name() == name ? 1 : 0;
  return n;
}

struct Fixture {
  ManualClock clock;
  GlimmetRig rig;
  Fixture() {
    rig.installSprites(sprites(), 1);
    rig.apply(GlimmetState::idle);
    clock.advance(1);
  }
};

TEST(IdleBehaviors, LengthsAndRefusals) {
  Fixture f;
  const std::pair<IdleBehavior, double> lengths[] = {
      {IdleBehavior::yawn, 2.3},     {IdleBehavior::miniStretch, 2.1}, {IdleBehavior::hum, 3.4},
      {IdleBehavior::wink, 1.2},     {IdleBehavior::peek, 2.2},        {IdleBehavior::nod, 2.8},
      {IdleBehavior::twirl, 2.0},    {IdleBehavior::sneeze, 2.2},      {IdleBehavior::hiccups, 2.6},
      {IdleBehavior::peekaboo, 2.7}, {IdleBehavior::whirlwind, 2.4}};
  // perform returns the behaviour's length in seconds, and the behaviour is reported until just
  // past it. By then its behaviorfx glyphs and any tornado layers have been removed.
  for (auto [b, length] : lengths) {
    EXPECT_DOUBLE_EQ(f.rig.perform(b), length) << enumName(b);
    EXPECT_EQ(f.rig.performing(), b);
    f.clock.advance(length + 0.01);
    EXPECT_FALSE(f.rig.performing().has_value()) << enumName(b);
    EXPECT_EQ(named(f.rig.fxLayer, "behaviorfx"), 0);
    EXPECT_TRUE(f.rig.tornadoLayers.empty());
  }
  // The whirlwind's gusts blew the cape: no behaviour until it settles.
  EXPECT_TRUE(f.rig.cape.isSimulating());
  EXPECT_EQ(f.rig.perform(IdleBehavior::hum), 0);
  f.clock.advance(6);
  EXPECT_FALSE(f.rig.cape.isSimulating());
  f.rig.perform(IdleBehavior::hum);
  // Each refusal returns 0 and leaves a running behaviour untouched. Refusals come while flying,
  // while a gust moves the cape, while inactive, for a whirlwind at reduced, at off and outside
  // the idle state.
  f.rig.flying = true;
  EXPECT_EQ(f.rig.perform(IdleBehavior::wink), 0);
  EXPECT_EQ(f.rig.performing(), IdleBehavior::hum);  // the running one is untouched
  f.rig.flying = false;
  f.rig.cape.gust(3, 0);
  EXPECT_EQ(f.rig.perform(IdleBehavior::wink), 0);
  f.rig.cape.endSimulation(true);
  f.rig.setActive(false);
  EXPECT_EQ(f.rig.perform(IdleBehavior::wink), 0);
  f.rig.setActive(true);
  f.rig.setIntensity(AnimationIntensity::reduced);
  EXPECT_EQ(f.rig.perform(IdleBehavior::whirlwind), 0);
  EXPECT_FALSE(f.rig.performing().has_value());
  f.rig.setIntensity(AnimationIntensity::off);
  EXPECT_EQ(f.rig.perform(IdleBehavior::wink), 0);
  f.rig.setIntensity(AnimationIntensity::normal);
  f.rig.apply(GlimmetState::water);
  EXPECT_EQ(f.rig.perform(IdleBehavior::wink), 0);
}

TEST(IdleBehaviors, ACancelledBehaviourNeverRunsALaterStep) {
  Fixture f;
  // By 1 s into the nod the eyes are sleepy. Cancelling with false keeps that pose and stops the
  // nod's later jolt from ever firing.
  f.rig.perform(IdleBehavior::nod);
  f.clock.advance(1.0);
  const GlimmetPose dozing = f.rig.pose();
  EXPECT_EQ(dozing.eyes, EyeStyle::sleepy);
  f.rig.cancelBehavior(false);
  EXPECT_EQ(f.rig.pose(), dozing);  // not restored
  for (int i = 0; i < 40; ++i) {
    f.clock.advance(0.1);
    EXPECT_EQ(f.rig.hopLayer->animationForKey("behavior"), nullptr);  // no jolt
    EXPECT_EQ(f.rig.pose(), dozing);
  }

  // A new behaviour cancels the running one and restores the state's pose first.
  f.rig.perform(IdleBehavior::hiccups);
  f.clock.advance(0.3);
  EXPECT_NE(f.rig.hopLayer->animationForKey("behavior"), nullptr);
  f.rig.perform(IdleBehavior::wink);
  EXPECT_EQ(f.rig.hopLayer->animationForKey("behavior"), nullptr);
  EXPECT_EQ(f.rig.pose(), GlimmetPose::forState(GlimmetState::idle));
  f.clock.advance(3);
  EXPECT_EQ(f.rig.hopLayer->animationForKey("behavior"), nullptr);  // no later hiccup

  // A state change drops the behaviour's motions and glyphs at once.
  f.rig.perform(IdleBehavior::hum);
  f.clock.advance(1.0);
  EXPECT_GT(named(f.rig.fxLayer, "behaviorfx"), 0);
  f.rig.apply(GlimmetState::reminder);
  EXPECT_EQ(named(f.rig.fxLayer, "behaviorfx"), 0);
  EXPECT_EQ(f.rig.poseLayer->animationForKey("behavior"), nullptr);
  EXPECT_FALSE(f.rig.performing().has_value());
}

TEST(IdleBehaviors, ReducedIntensityHalvesAmplitudesNotTimes) {
  Fixture f;
  f.rig.setIntensity(AnimationIntensity::reduced);
  // At reduced the length stays 2.8 s. At 1.75 s the jolt runs with 4.0 as its second keyframe
  // over 0.35 s.
  EXPECT_DOUBLE_EQ(f.rig.perform(IdleBehavior::nod), 2.8);
  f.clock.advance(1.75);
  auto jolt =
      std::dynamic_pointer_cast<KeyframeAnimation>(f.rig.hopLayer->animationForKey("behavior"));
  ASSERT_TRUE(jolt);
  EXPECT_EQ(jolt->values[1], LayerValue(4.0));
  EXPECT_DOUBLE_EQ(jolt->duration, 0.35);
}

TEST(IdleBehaviors, GesturesFollowTheEyes) {
  Fixture f;
  f.rig.blink();
  EXPECT_NE(f.rig.eyeL->animationForKey("blink"), nullptr);
  f.clock.advance(0.2);
  // In the happy state, blink and lookAround add no animation.
  f.rig.apply(GlimmetState::happy);  // happy eyes are closed arcs already
  f.rig.blink();
  f.rig.lookAround();
  EXPECT_EQ(f.rig.eyeL->animationForKey("blink"), nullptr);
  EXPECT_EQ(f.rig.faceLayer->animationForKey("look"), nullptr);
  f.rig.wave();  // only when idle
  EXPECT_EQ(f.rig.handR->animationForKey("wave"), nullptr);
  f.rig.apply(GlimmetState::idle);
  // Back in idle, the wave animates the hand, the arm and the arm's fill under the same key.
  f.rig.wave();
  EXPECT_NE(f.rig.handR->animationForKey("wave"), nullptr);
  EXPECT_NE(f.rig.armR->animationForKey("wave"), nullptr);  // the hidden arm shows
  EXPECT_NE(f.rig.armR->fill->animationForKey("wave"), nullptr);

  f.rig.sleepyEyes(true);
  EXPECT_EQ(f.rig.pose().eyes, EyeStyle::sleepy);
  // After the eyeRest pose is set, turning sleepy eyes off gives open eyes.
  f.rig.setPose(GlimmetPose::forState(GlimmetState::eyeRest), 0);
  f.rig.sleepyEyes(false);
  EXPECT_EQ(f.rig.pose().eyes, EyeStyle::open);
}

TEST(SummonEffectsTest, DurationsByStyleAndIntensity) {
  Fixture f;
  // A summoned arrival lasts 3.2 s. It adds two tornado layers: the first becomes root sublayer 1,
  // and the second holds 16 unnamed pieces. A second summon returns 0 while one runs, the tornado
  // is gone by 1.7 s and the behaviour is over by 3.3 s.
  EXPECT_DOUBLE_EQ(f.rig.summon(GlimmetRig::SummonStyle::summoned), 3.2);
  ASSERT_EQ(f.rig.tornadoLayers.size(), 2u);
  EXPECT_EQ(f.rig.root->sublayers()[1], f.rig.tornadoLayers[0]);  // behind the figure
  EXPECT_EQ(named(f.rig.tornadoLayers[1], ""), 8 + 8);            // near ring halves and dots
  EXPECT_EQ(f.rig.summon(GlimmetRig::SummonStyle::shown), 0);     // one at a time
  f.clock.advance(1.7);
  EXPECT_TRUE(f.rig.tornadoLayers.empty());
  EXPECT_EQ(named(f.rig.root, "tornado"), 0);
  f.clock.advance(1.6);
  EXPECT_FALSE(f.rig.performing().has_value());
  f.clock.advance(6);  // the cape settles

  // The whirlwind builds a smaller tornado with 11 pieces.
  EXPECT_DOUBLE_EQ(f.rig.perform(IdleBehavior::whirlwind), 2.4);
  EXPECT_EQ(named(f.rig.tornadoLayers[1], ""), 6 + 5);  // the small one
  f.clock.advance(8);

  f.rig.setIntensity(AnimationIntensity::reduced);
  // At reduced, a shown arrival takes 2.0 s with no tornado, just a 0.6 s fade under behavior2. A
  // summoned one takes 1.6 s, and at off summon returns 0.
  EXPECT_DOUBLE_EQ(f.rig.summon(GlimmetRig::SummonStyle::shown), 2.0);
  auto fade = f.rig.hopLayer->animationForKey("behavior2");
  ASSERT_TRUE(fade);
  EXPECT_DOUBLE_EQ(fade->duration, 0.6);
  EXPECT_TRUE(f.rig.tornadoLayers.empty());
  f.clock.advance(0.5);
  EXPECT_EQ(f.rig.pose().handR, QPointF(40, -66));  // waving hello
  f.clock.advance(1.6);
  EXPECT_DOUBLE_EQ(f.rig.summon(GlimmetRig::SummonStyle::summoned), 1.6);
  f.clock.advance(2);
  f.rig.setIntensity(AnimationIntensity::off);
  EXPECT_EQ(f.rig.summon(GlimmetRig::SummonStyle::shown), 0);
}

TEST(SummonEffectsTest, ArrivalCurve) {
  using Style = GlimmetRig::SummonStyle;
  // A shown arrival is invisible at 0.3 s and fully visible at 0.8 s. It overshoots to a scale of
  // 1.04 at 1.2 s, settles at 1.0 by 1.5 s and has spun 6π (three turns) by 1.35 s.
  EXPECT_DOUBLE_EQ(SummonEffects::summonFrame(0.3, Style::shown).alpha, 0);
  EXPECT_DOUBLE_EQ(SummonEffects::summonFrame(0.8, Style::shown).alpha, 1);
  EXPECT_NEAR(SummonEffects::summonFrame(1.2, Style::shown).scale, 1.04, 1e-12);
  EXPECT_NEAR(SummonEffects::summonFrame(1.5, Style::shown).scale, 1.0, 1e-12);
  EXPECT_NEAR(SummonEffects::summonFrame(1.35, Style::shown).angle, 6 * M_PI, 1e-9);
  // Summoned: shrinks and fades out first, then comes back.
  EXPECT_NEAR(SummonEffects::summonFrame(0.49, Style::summoned).scale, 1 - 0.78 * 0.98 * 0.98,
              1e-9);
  EXPECT_LT(SummonEffects::summonFrame(0.47, Style::summoned).alpha, 0.1);
  EXPECT_DOUBLE_EQ(SummonEffects::summonFrame(0.1, Style::summoned).alpha, 1);
  // A surprise completes 4π, two turns, by 1.25 s.
  EXPECT_NEAR(SummonEffects::summonFrame(1.25, Style::surprise).angle, 4 * M_PI, 1e-9);
  // Sampled every millisecond, the horizontal scale never drops below 4% of the vertical one, so
  // the spinning figure never flattens to a line.
  for (double t = 0; t <= 1.5; t += 0.001) {
    const auto m = SummonEffects::spinTransform(SummonEffects::summonFrame(t, Style::shown));
    EXPECT_GE(std::abs(m.sx), 0.04 * m.sy - 1e-12);
  }
}

TEST(SummonEffectsTest, TumbleOnlyWithSurprises) {
  Fixture f;
  f.rig.surprisesEnabled = false;
  // With surprises off, tumble does nothing. With them on, it plays as a twirl with three
  // behaviorfx glyphs, all gone by 2.01 s.
  f.rig.tumble();
  EXPECT_FALSE(f.rig.performing().has_value());
  f.rig.surprisesEnabled = true;
  f.rig.tumble();
  EXPECT_EQ(f.rig.performing(), IdleBehavior::twirl);
  EXPECT_EQ(named(f.rig.fxLayer, "behaviorfx"), 3);
  f.clock.advance(2.01);
  EXPECT_FALSE(f.rig.performing().has_value());
  EXPECT_EQ(named(f.rig.fxLayer, "behaviorfx"), 0);
}

}  // namespace
}  // namespace pimble
