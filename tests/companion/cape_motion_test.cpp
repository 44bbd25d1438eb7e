/*
 * Checks CapeRig's idle loop and its hand-off to and from the cloth simulation. The loop tests
 * read the keyframe animation keyed "cape" on clothMask and tails; its duration is the period, and
 * its 37 path keyframes end where they start. The simulation tests drag, gust and advance a
 * ManualClock at 60 Hz. They use maxGap to compare the outline shown before and after each switch,
 * so neither direction may jump. The onFlightPose and onLean callbacks record the raised arm and
 * the lean during a drag.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "companion/art/glimmet_pose.h"
#include "companion/cape/cape_rig.h"
#include "companion/cape/cloth_simulation.h"
#include "companion/layers/keyframe_animation.h"
#include "companion/layers/manual_clock.h"

namespace pimble {
namespace {

// A period of 0 means no loop is running.
double loopPeriod(const CapeRig& cape) {
  auto a = cape.clothMask->animationForKey("cape");
  return a ? a->duration : 0;
}

// The largest distance between matching points of two paths of one shape.
double maxGap(const QPainterPath& a, const QPainterPath& b) {
  // Paths with different element counts cannot be compared point by point, so 1e9 makes every
  // bound fail.
  if (a.elementCount() != b.elementCount()) return 1e9;
  double gap = 0;
  for (int i = 0; i < a.elementCount(); ++i) {
    gap = std::max(
        gap, std::hypot(a.elementAt(i).x - b.elementAt(i).x, a.elementAt(i).y - b.elementAt(i).y));
  }
  return gap;
}

QPainterPath shownOutline(const CapeRig& cape, double t) {
  // Gives the outline as drawn at time t, or an empty path when no value is present.
  return valueAs<QPainterPath>(cape.clothMask->presentationValue("path", t), {});
}

TEST(CapeIdleLoop, PeriodsByIntensityAndSleep) {
  ManualClock clock;
  CapeRig cape;
  EXPECT_EQ(loopPeriod(cape), 0);  // fresh: the rest pose, no loop
  // Restarting starts the 3.6 s loop. The tails swing over three quarters of that, 2.7 s. Sleeping
  // stretches the loop to 5.4 s and reduced intensity to 7.2 s, while off and inactive stop it.
  cape.restart();
  EXPECT_DOUBLE_EQ(loopPeriod(cape), 3.6);
  auto loop = std::dynamic_pointer_cast<KeyframeAnimation>(cape.clothMask->animationForKey("cape"));
  ASSERT_EQ(loop->values.size(), 37u);
  EXPECT_LT(maxGap(valueAs<QPainterPath>(loop->values.front(), {}),
                   valueAs<QPainterPath>(loop->values.back(), {})),
            1e-9);  // seamless
  EXPECT_DOUBLE_EQ(cape.tails->animationForKey("cape")->duration, 0.75 * 3.6);
  cape.setSleeping(true);
  EXPECT_DOUBLE_EQ(loopPeriod(cape), 5.4);
  EXPECT_DOUBLE_EQ(cape.state(0).ripple, 1.6);
  cape.setSleeping(false);
  cape.setIntensity(AnimationIntensity::reduced);
  EXPECT_DOUBLE_EQ(loopPeriod(cape), 7.2);
  auto swing = std::dynamic_pointer_cast<KeyframeAnimation>(cape.tails->animationForKey("cape"));
  EXPECT_DOUBLE_EQ(valueAs<double>(swing->values[1], 0), -0.04);
  cape.setIntensity(AnimationIntensity::off);
  EXPECT_EQ(loopPeriod(cape), 0);
  EXPECT_DOUBLE_EQ(cape.state(0).wind.dx, -0.048);
  cape.setIntensity(AnimationIntensity::normal);
  cape.setActive(false);
  EXPECT_EQ(loopPeriod(cape), 0);
}

TEST(CapeIdleLoop, EachStepOfTheLoopIsDrawnOnce) {
  ManualClock clock;
  CapeRig cape;
  // The raster scale matches the painter's 1.5, and the image is the 220 × 310 unit canvas at that
  // scale.
  cape.back->setRasterizationScale(1.5);
  cape.restart();
  QImage image(330, 465, QImage::Format_ARGB32_Premultiplied);
  const auto playLoop = [&] {  // painted 30 times a second
    // 108 frames at 30 per second is 3.6 s, one full loop period.
    for (int frame = 0; frame < 3 * 36; ++frame) {
      image.fill(Qt::transparent);
      QPainter p(&image);
      p.scale(1.5, 1.5);
      cape.back->paint(p, clock.now());
      p.end();
      clock.advance(1.0 / 30);
    }
  };
  playLoop();
  const long firstLoop = cape.back->rasterDraws();
  // One picture a step.
  EXPECT_EQ(firstLoop, cape.loopSteps());
  playLoop();
  playLoop();
  EXPECT_EQ(cape.back->rasterDraws(), firstLoop);
}

TEST(ClothSimulationTest, HandsBackToTheIdleLoopWithoutAJump) {
  ManualClock clock;
  CapeRig cape;
  cape.restart();
  clock.advance(1.3);
  const QPainterPath before = shownOutline(cape, clock.now());
  // A drag, even an empty one, hands over to the simulation and stops the loop.
  cape.beginDrag();
  cape.endDrag();
  ASSERT_TRUE(cape.isSimulating());
  EXPECT_EQ(loopPeriod(cape), 0);
  // The first tick starts from the idle loop's frame.
  clock.advance(1.0 / 60);
  EXPECT_LT(maxGap(before, cape.clothMask->path()), 0.5);
  cape.gust(7, -2.5);
  double lastGap = 0;
  QPainterPath last = cape.clothMask->path();
  for (int i = 0; i < 60 * 8 && cape.isSimulating(); ++i) {
    last = cape.clothMask->path();
    clock.advance(1.0 / 60);
  }
  // When the cloth settles, the 3.6 s loop resumes within 1.0 of the last simulated outline.
  ASSERT_FALSE(cape.isSimulating());
  EXPECT_DOUBLE_EQ(loopPeriod(cape), 3.6);
  lastGap = maxGap(last, shownOutline(cape, clock.now()));
  EXPECT_LT(lastGap, 1.0);
  // A new drag right away starts from the loop's current frame.
  clock.advance(0.4);
  const QPainterPath looping = shownOutline(cape, clock.now());
  cape.beginDrag();
  clock.advance(1.0 / 60);
  EXPECT_LT(maxGap(looping, cape.clothMask->path()), 1.0);
}

TEST(ClothSimulationTest, DragReportsRaisedArmLeanAndPeakSpeed) {
  ManualClock clock;
  CapeRig cape;
  std::vector<std::optional<HandSide>> poses;
  std::vector<double> leans;
  cape.onFlightPose = [&](std::optional<HandSide> side) { poses.push_back(side); };
  cape.onLean = [&](double a) { leans.push_back(a); };
  cape.beginDrag();
  for (int i = 0; i < 30; ++i) {
    // 25 points per tick at 60 ticks a second is 1500 points a second, so the recorded peak must
    // reach at least 1400.
    cape.dragMoved(25, 0);  // 1500 points a second to the right
    clock.advance(1.0 / 60);
  }
  EXPECT_GE(cape.lastFlightPeakSpeed(), 1400);
  EXPECT_LT(leans.back(), -0.1);  // leaning into the motion
  for (int i = 0; i < 30; ++i) {
    cape.dragMoved(-25, 0);
    clock.advance(1.0 / 60);
  }
  // Reversing moves the raised arm from right to left. Only these two changes are reported, not
  // one per tick.
  ASSERT_EQ(poses.size(), 2u);
  EXPECT_EQ(poses[0], HandSide::right);
  EXPECT_EQ(poses[1], HandSide::left);
  // Held still: the velocity decays with a 0.12 s time constant.
  clock.advance(1.0);
  // One second is over eight time constants, so 1500 points a second decays to about 0.4.
  EXPECT_LT(std::abs(cape.simulation().velocity().dx), 1);
  clock.advance(10);
  EXPECT_TRUE(cape.isSimulating());  // never ends while dragged
  cape.endDrag();
  clock.advance(1.0 / 60);
  // Letting go reports no raised arm on the next tick. Once the cloth settles the lean returns to
  // 0, and beginDrag clears the peak speed.
  EXPECT_EQ(poses.back(), std::nullopt);
  clock.advance(5);
  EXPECT_FALSE(cape.isSimulating());
  EXPECT_EQ(leans.back(), 0);
  EXPECT_GE(cape.lastFlightPeakSpeed(), 1400);  // kept until the next drag
  cape.beginDrag();
  EXPECT_EQ(cape.lastFlightPeakSpeed(), 0);
}

TEST(ClothSimulationTest, IntensityGatesAndScalesGusts) {
  ManualClock clock;
  CapeRig cape;
  // At off, neither a gust nor a drag starts the simulation.
  cape.setIntensity(AnimationIntensity::off);
  cape.gust(5, 0);
  cape.beginDrag();
  EXPECT_FALSE(cape.isSimulating());
  cape.setIntensity(AnimationIntensity::reduced);
  cape.gust(4, 2);
  // At reduced, the gust (4, 2) is halved to (2, 1).
  EXPECT_DOUBLE_EQ(cape.simulation().windVelocity().dx, 2);
  EXPECT_DOUBLE_EQ(cape.simulation().windVelocity().dy, 1);
  cape.setActive(false);  // ends at once, without the idle loop
  EXPECT_FALSE(cape.isSimulating());
  EXPECT_EQ(loopPeriod(cape), 0);
}

}  // namespace
}  // namespace pimble
