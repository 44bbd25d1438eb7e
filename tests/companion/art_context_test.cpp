/*
 * Checks ArtContext, a drawing surface sized in units and rendered at a scale, together with its
 * static helpers. The tests cover bitmap sizing, soft edges at the right and bottom, shadow
 * offsets with y pointing up, gradient extension, arc direction, dash scaling and how long a clip
 * lasts across save and restore. Each drawing test renders, takes the image with takeImage and
 * reads back pixels or alpha.
 */
#include "companion/art/art_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pimble {
namespace {

// Returns the pixel's alpha, from 0 (transparent) to 255 (opaque).
int alphaAt(const QImage& image, int x, int y) {
  return qAlpha(image.pixel(x, y));
}

TEST(ArtContext, BitmapSizesRoundUpAndNeverVanish) {
  // The size is units times scale, rounded up: 310 × 1.25 = 387.5 becomes 388. A zero, NaN or
  // absurdly large result falls back to 1×1.
  EXPECT_EQ(ArtContext::pixelSize({220, 310}, 1), QSize(220, 310));
  EXPECT_EQ(ArtContext::pixelSize({220, 310}, 2), QSize(440, 620));
  EXPECT_EQ(ArtContext::pixelSize({220, 310}, 1.25), QSize(275, 388));
  EXPECT_EQ(ArtContext::pixelSize({28, 34}, 1.5), QSize(42, 51));
  EXPECT_EQ(ArtContext::pixelSize({220, 310}, 0.001), QSize(1, 1));
  EXPECT_EQ(ArtContext::pixelSize({220, 310}, 0), QSize(1, 1));
  EXPECT_EQ(ArtContext::pixelSize({220, 310}, std::numeric_limits<double>::quiet_NaN()),
            QSize(1, 1));
  EXPECT_EQ(ArtContext::pixelSize({220, 310}, 1e12), QSize(1, 1));
}

TEST(ArtContext, LeftOverPixelsLieAtTheRightAndBottom) {
  // The last column and row are only half covered, so their alpha lies strictly between 0 and 255.
  ArtContext ctx({10, 10}, 1.25);  // 12.5 pixels: 13 wide
  ctx.fillRect({0, 0, 10, 10}, Qt::red);
  const QImage image = ctx.takeImage();
  ASSERT_EQ(image.size(), QSize(13, 13));
  EXPECT_EQ(alphaAt(image, 0, 0), 255);
  EXPECT_GT(alphaAt(image, 12, 12), 0);
  EXPECT_LT(alphaAt(image, 12, 12), 255);
}

TEST(ArtContext, ShadowsUseDevicePixelsWithYUp) {
  for (double scale : {1.0, 2.0}) {
    ArtContext ctx({40, 40}, scale);
    // In image rows the shadow of the rectangle spanning 10 to 20 falls at 15 to 25, scaled with
    // the pixels. Row 23 is shadow only, and row 8 above it stays empty.
    ctx.setShadowUnits({0, -5}, 0, Qt::black);  // five units below on screen
    ctx.fillRect({10, 10, 10, 10}, Qt::white);
    const QImage image = ctx.takeImage();
    const auto px = [&](double units) { return static_cast<int>(units * scale); };
    EXPECT_EQ(image.pixel(px(15), px(12)), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(px(15), px(23)), qRgb(0, 0, 0)) << scale;
    EXPECT_EQ(alphaAt(image, px(15), px(8)), 0);
  }
}

TEST(ArtContext, GradientsStopAtTheirEndsUnlessExtended) {
  ArtContext ctx({40, 10}, 1);
  // Without extension, nothing is drawn left of 10 or right of 30. With extension, the end colours
  // fill the rest of the image.
  ctx.drawLinearGradient({{0, Qt::red}, {1, Qt::blue}}, {10, 0}, {30, 0}, false, false);
  QImage image = ctx.takeImage();
  EXPECT_EQ(alphaAt(image, 5, 5), 0);
  EXPECT_EQ(alphaAt(image, 20, 5), 255);
  EXPECT_EQ(alphaAt(image, 35, 5), 0);

  ArtContext extended({40, 10}, 1);
  extended.drawLinearGradient({{0, Qt::red}, {1, Qt::blue}}, {10, 0}, {30, 0}, true, true);
  image = extended.takeImage();
  EXPECT_EQ(image.pixel(2, 5), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(38, 5), qRgb(0, 0, 255));

  ArtContext radial({40, 40}, 1);
  // The radius is 10, so a point 15 units from the centre stays empty.
  radial.drawRadialGradient({{0, Qt::red}, {1, Qt::blue}}, {20, 20}, 0, {20, 20}, 10, false, false);
  image = radial.takeImage();
  EXPECT_GT(qRed(image.pixel(20, 20)), 235);
  EXPECT_EQ(alphaAt(image, 20, 35), 0);
}

TEST(ArtContext, ArcAnglesTurnFromXTowardY) {
  QPainterPath path;
  // With y down on screen, going from angle 0 to π/2 ends at (0, 10).
  ArtContext::addArc(path, {0, 0}, 10, 0, M_PI / 2, true);  // through the lower right on screen
  EXPECT_NEAR(path.currentPosition().x(), 0, 1e-9);
  EXPECT_NEAR(path.currentPosition().y(), 10, 1e-9);
  EXPECT_GT(path.pointAtPercent(0.5).y(), 5);

  QPainterPath around;
  ArtContext::addArc(around, {0, 0}, 10, 0, M_PI / 2, false);  // the long way, through the top
  EXPECT_LT(around.pointAtPercent(0.5).x(), -5);
  // The long way round is three quarters of the circle: 1.5π × 10.
  EXPECT_NEAR(around.length(), 10 * 1.5 * M_PI, 0.1);

  // A second arc joins the first with a straight line.
  QPainterPath joined;
  ArtContext::addArc(joined, {0, 0}, 10, 0, M_PI, true);
  ArtContext::addArc(joined, {0, 0}, 5, M_PI, 0, false);
  // A half circle of radius 10 ends at (-10, 0), and the second arc starts at (-5, 0). The joining
  // line adds 5, giving 10π + 5 + 5π.
  EXPECT_NEAR(joined.length(), 10 * M_PI + 5 + 5 * M_PI, 0.2);
}

TEST(ArtContext, DashesCountInLineWidths) {
  // Dash lengths are divided by the line width, and a single entry is used for both dash and gap.
  // A negative entry or a zero width gives no pattern.
  EXPECT_EQ(ArtContext::dashPattern({6, 2}, 2), (QList<qreal>{3, 1}));
  EXPECT_EQ(ArtContext::dashPattern({4}, 2), (QList<qreal>{2, 2}));
  EXPECT_TRUE(ArtContext::dashPattern({4, -1}, 2).isEmpty());
  EXPECT_TRUE(ArtContext::dashPattern({4, 1}, 0).isEmpty());
}

TEST(ArtContext, ClipsHaveSoftEdgesAndEndWithTheirState) {
  ArtContext ctx({20, 20}, 1);
  QPainterPath half;
  // The right edge at 10.5 covers half of pixel column 10.
  half.addRect(QRectF(0, 0, 10.5, 20));
  ctx.save();
  ctx.clip(half);
  ctx.fillRect({0, 0, 20, 10}, Qt::red);
  ctx.restore();
  ctx.fillRect({0, 10, 20, 10}, Qt::blue);  // the clip has ended
  const QImage image = ctx.takeImage();
  EXPECT_EQ(alphaAt(image, 5, 5), 255);
  EXPECT_NEAR(alphaAt(image, 10, 5), 128, 3);  // half the pixel is inside
  EXPECT_EQ(alphaAt(image, 15, 5), 0);
  EXPECT_EQ(alphaAt(image, 15, 15), 255);
}

}  // namespace
}  // namespace pimble
