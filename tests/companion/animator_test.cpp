/*
 * Checks the idle-behaviour scheduler and the animator that drives the rig from it. The
 * IdleDirector tests call pick with hand-built contexts. They set its timer fields
 * (nextOccasionalAt, nextRareAt, lastAt) directly to force or block picks, then check the gaps,
 * the one-minute spacing and which behaviours each context allows. The GlimmetAnimator tests use a
 * fixture that binds the animator to a rig with sprites and a seeded rng. They advance a
 * ManualClock so timed reactions, wake-ups and personality ticks run, then read the results back
 * from the rig's state, pose and running animations.
 */
#include <gtest/gtest.h>

#include <set>

#include "companion/animator/glimmet_animator.h"
#include "companion/animator/idle_director.h"
#include "companion/art/glimmet_artwork.h"
#include "companion/layers/manual_clock.h"
#include "companion/rig/glimmet_rig.h"

namespace pimble {
namespace {

// Builds a director context with only the clock time and the user's idle seconds set; every other
// field keeps its default value.
IdleDirector::Context at(double now, double idle = 0) {
  IdleDirector::Context c;
  c.now = now;
  c.idleSeconds = idle;
  return c;
}

TEST(IdleDirectorTest, SpacingGapsAndCandidates) {
  // A fixed seed makes the random gaps and picks repeat from run to run.
  std::mt19937_64 rng(7);
  IdleDirector d;
  EXPECT_EQ(d.pick(at(0), rng), std::nullopt);  // arms its timers
  ASSERT_TRUE(d.nextOccasionalAt && d.nextRareAt);
  // The first arming puts the occasional timer 70 to 170 s out and the rare one at 720 s or later.
  EXPECT_GE(*d.nextOccasionalAt, 70);
  EXPECT_LE(*d.nextOccasionalAt, 170);
  EXPECT_GE(*d.nextRareAt, 720);
  const double first = *d.nextOccasionalAt;
  // At exactly the occasional time, with zero idle seconds, a behaviour is chosen; it must be
  // neither nod nor any member of rareIdleBehaviors.
  auto b = d.pick(at(first), rng);
  ASSERT_TRUE(b);
  EXPECT_NE(*b, IdleBehavior::nod);  // the user is here: no dozing
  EXPECT_EQ(std::count(rareIdleBehaviors.begin(), rareIdleBehaviors.end(), *b), 0);
  // Nothing within a minute of the last one, however the timers stand.
  d.nextOccasionalAt = 0;
  // The occasional timer is forced to 0, yet lastAt alone still holds a pick back: 59.9 s after
  // the last pick gives nothing, and 60 s gives one.
  EXPECT_EQ(d.pick(at(first + 59.9), rng), std::nullopt);
  EXPECT_TRUE(d.pick(at(first + 60), rng).has_value());

  // Away 90 s or more: only nod and yawn, never the same twice.
  IdleDirector away;
  // Pushes the rare timer out of reach so that only occasional picks can happen here.
  away.nextRareAt = 1e9;
  std::optional<IdleBehavior> previous;
  for (int i = 0; i < 10; ++i) {
    // Clearing the timer and lastAt every round makes each iteration eligible, so the loop tests
    // only the choice: 200 idle seconds allow nod or yawn, never the same one twice in a row.
    away.nextOccasionalAt = 0;
    away.lastAt.reset();
    auto pick = away.pick(at(100 + i, 200), rng);
    ASSERT_TRUE(pick);
    EXPECT_TRUE(*pick == IdleBehavior::nod || *pick == IdleBehavior::yawn);
    EXPECT_NE(pick, previous);
    previous = pick;
  }
  // 480 s away: nothing at all.
  away.nextOccasionalAt = 0;
  away.lastAt.reset();
  // Both gates are cleared, so the empty result comes from the 480 idle seconds alone.
  EXPECT_EQ(away.pick(at(200, 480), rng), std::nullopt);
}

TEST(IdleDirectorTest, RareSurprisesAndTheSlowPace) {
  std::mt19937_64 rng(11);
  IdleDirector d;
  // The rare timer is due at 10 and the occasional one is far off, so the pick at 10 must come
  // from rareIdleBehaviors.
  d.nextRareAt = 10;
  d.nextOccasionalAt = 1e9;
  auto rare = d.pick(at(10), rng);
  ASSERT_TRUE(rare);
  EXPECT_EQ(std::count(rareIdleBehaviors.begin(), rareIdleBehaviors.end(), *rare), 1);
  // After a rare pick the rare timer moves at least 720 s on (10 + 720 = 730), and the occasional
  // one is re-armed within 170 s of now.
  EXPECT_GE(*d.nextRareAt, 730);
  EXPECT_LE(*d.nextOccasionalAt, 10 + 170);

  // Calm or at night: rare ones never; their time is pushed back 90 s.
  IdleDirector calm;
  calm.nextRareAt = 5;
  calm.nextOccasionalAt = 1e9;
  auto context = at(20);
  context.liveliness = Liveliness::calm;
  // With calm liveliness a due rare timer gives nothing and is moved to now plus 90 s: 20 + 90 =
  // 110.
  EXPECT_EQ(calm.pick(context, rng), std::nullopt);
  EXPECT_DOUBLE_EQ(*calm.nextRareAt, 110);
  // Their ordinary gap is doubled.
  IdleDirector night;
  auto nightContext = at(0);
  nightContext.nightMode = true;
  night.pick(nightContext, rng);
  // The night gap doubles the 70 s minimum to 140 s.
  EXPECT_GE(*night.nextOccasionalAt, 140);
  std::set<IdleBehavior> seen;
  // Forty forced night picks with the rare timer blocked: exactly yawn, wink and peek turn up, and
  // nothing else.
  for (int i = 0; i < 40; ++i) {
    night.nextOccasionalAt = 0;
    night.lastAt.reset();
    night.nextRareAt = 1e9;
    nightContext.now = 1000 + i;
    if (auto b = night.pick(nightContext, rng)) seen.insert(*b);
  }
  EXPECT_EQ(seen,
            (std::set<IdleBehavior>{IdleBehavior::yawn, IdleBehavior::wink, IdleBehavior::peek}));
}

// The clock is declared first, so it is built before the rig and animator and destroyed after
// them. The sprites are static, so they are made once and shared by every fixture. The seed makes
// the animator's idle picks repeat.
struct AnimatorFixture {
  ManualClock clock;
  GlimmetRig rig;
  GlimmetAnimator animator{rig};
  AnimatorFixture() {
    static const GlimmetSprites sprites = GlimmetArtwork::makeSprites(1);
    rig.installSprites(sprites, 1);
    animator.rng.seed(42);
  }
};

TEST(GlimmetAnimatorTest, BaseStatesAndReactions) {
  AnimatorFixture f;
  // Happy is not taken as a base state: base stays idle, and no reaction is running afterwards.
  f.animator.react(GlimmetState::water);
  f.animator.setBase(GlimmetState::happy);
  EXPECT_EQ(f.animator.base(), GlimmetState::idle);
  EXPECT_FALSE(f.animator.reacting());

  f.animator.setBase(GlimmetState::sleeping);
  EXPECT_EQ(f.rig.state(), GlimmetState::sleeping);
  // Leaving sleep plays wakeUp first. It still shows at 1.29 s and has given way to idle by 1.31
  // s.
  f.animator.setBase(GlimmetState::idle);  // wakes up first
  EXPECT_EQ(f.rig.state(), GlimmetState::wakeUp);
  f.clock.advance(1.29);
  EXPECT_EQ(f.rig.state(), GlimmetState::wakeUp);
  f.clock.advance(0.02);
  EXPECT_EQ(f.rig.state(), GlimmetState::idle);

  // The happy reaction covers the new reminder base. Because the second reaction restarts the
  // timing, celebration still shows 1.0 s later and has ended 1.81 s after it began.
  f.animator.react(GlimmetState::happy);
  f.animator.setBase(GlimmetState::reminder);
  EXPECT_EQ(f.rig.state(), GlimmetState::happy);
  f.clock.advance(0.5);
  f.animator.react(GlimmetState::celebration);  // restarts the timing
  f.clock.advance(1.0);
  EXPECT_EQ(f.rig.state(), GlimmetState::celebration);
  f.clock.advance(0.81);
  EXPECT_EQ(f.rig.state(), GlimmetState::reminder);
  EXPECT_FALSE(f.animator.personalityArmed());  // not idle

  // At off, the sleep-to-idle change skips wakeUp, and 0.61 s after petted the rig shows idle.
  f.animator.setIntensity(AnimationIntensity::off);
  f.animator.setBase(GlimmetState::sleeping);
  f.animator.setBase(GlimmetState::idle);  // at off: no wake-up reaction
  EXPECT_EQ(f.rig.state(), GlimmetState::idle);
  f.animator.react(GlimmetState::petted);
  f.clock.advance(0.61);
  EXPECT_EQ(f.rig.state(), GlimmetState::idle);
}

TEST(GlimmetAnimatorTest, PersonalityTicksWhileVisibleAndIdle) {
  AnimatorFixture f;
  f.animator.setBase(GlimmetState::idle);
  // Personality needs both an idle base and visibility.
  EXPECT_FALSE(f.animator.personalityArmed());  // not visible yet
  f.animator.setVisible(true);
  EXPECT_TRUE(f.animator.personalityArmed());
  // The director arms its timers at the first tick; a behaviour follows
  // within its first gap.
  std::set<IdleBehavior> played;
  // 2000 half-second ticks cover 1000 s, far past the longest first gap of 170 s.
  for (int i = 0; i < 2000; ++i) {
    f.clock.advance(0.5);
    if (auto b = f.rig.performing()) played.insert(*b);
  }
  EXPECT_FALSE(played.empty());
  ASSERT_TRUE(f.animator.director.lastAt.has_value());

  // Long idle: sleepy eyes on the next tick, and nothing else.
  double idle = 500;
  // Idle time is read through a lambda over the local idle, so the test can change it between
  // ticks.
  f.animator.userIdleSeconds = [&] { return idle; };
  // Gives the animator up to 40 ticks (20 s) to notice the long idle.
  for (int i = 0; i < 40 && !f.animator.sleepyEyesOn(); ++i) f.clock.advance(0.5);
  EXPECT_TRUE(f.animator.sleepyEyesOn());
  EXPECT_EQ(f.rig.pose().eyes, EyeStyle::sleepy);
  idle = 480;  // exactly 480 is not sleepy
  for (int i = 0; i < 40 && f.animator.sleepyEyesOn(); ++i) f.clock.advance(0.5);
  EXPECT_FALSE(f.animator.sleepyEyesOn());

  // Hiding disarms personality and deactivates the rig. The unchanged lastAt 600 s later shows
  // that no pick ran while hidden.
  f.animator.setVisible(false);
  EXPECT_FALSE(f.animator.personalityArmed());
  EXPECT_FALSE(f.rig.active());
  const auto lastAt = f.animator.director.lastAt;
  f.clock.advance(600);
  EXPECT_EQ(f.animator.director.lastAt, lastAt);
}

TEST(GlimmetAnimatorTest, ReducedTicksOnlyBlinkAndWhirlwindWaitsForFocus) {
  AnimatorFixture f;
  f.animator.setBase(GlimmetState::idle);
  f.animator.setIntensity(AnimationIntensity::reduced);
  f.animator.setVisible(true);
  // Both timers are due at once, yet at reduced intensity no behaviour and no look runs; only
  // blinks appear.
  f.animator.director.nextOccasionalAt = 0;
  f.animator.director.nextRareAt = 0;
  int blinks = 0;
  const double start = f.clock.now();
  while (f.clock.now() - start < 60) {
    f.clock.advance(0.05);
    if (f.rig.eyeL->animationForKey("blink")) ++blinks;
    EXPECT_FALSE(f.rig.performing().has_value());
    EXPECT_EQ(f.rig.faceLayer->animationForKey("look"), nullptr);
  }
  // 60 s holds at least 4 blinks at 14 s apart and at most about 9 at 7 s apart. Each blink spans
  // 3 or 4 of the 0.05 s samples, which gives the bounds 12 and 36.
  EXPECT_GE(blinks, 4 * 3);  // a blink every 7 to 14 s, each seen for 0.16 s
  EXPECT_LE(blinks, 9 * 4);

  // A whirlwind picked while focusing is not played, yet counted.
  f.animator.setIntensity(AnimationIntensity::normal);
  // Reports the user as focusing, so a picked whirlwind must not play.
  f.animator.focusing = [] { return true; };
  // A fresh director with the rare timer due and occasional picks blocked offers only surprises.
  f.animator.director = {};
  f.animator.director.nextRareAt = 0;
  f.animator.director.nextOccasionalAt = 1e9;
  f.animator.surprisesEnabled = true;
  int whirls = 0;
  for (int i = 0; i < 4000 && whirls == 0; ++i) {
    f.clock.advance(0.25);
    // The pick is seen through director.last, while the rig must never be performing a whirlwind.
    if (f.animator.director.last == IdleBehavior::whirlwind) ++whirls;
    EXPECT_NE(f.rig.performing(), IdleBehavior::whirlwind);
    // After any other rare pick, re-arm the rare timer and clear the spacing so the next tick
    // offers another surprise. A whirlwind pick is left alone, so the loop ends.
    if (f.animator.director.nextRareAt && f.animator.director.last != IdleBehavior::whirlwind) {
      f.animator.director.nextRareAt = 0;  // keep offering surprises
      f.animator.director.lastAt.reset();
    }
  }
  EXPECT_EQ(whirls, 1);
}

}  // namespace
}  // namespace pimble
