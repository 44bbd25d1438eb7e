/*
 * Draws the character without a window into Qt images and saves them through RenderOutput. Each
 * figure gets a fresh rig with animation off, sprites installed at the painter's scale, and a
 * state and optional pose applied. renderRig then turns the y-up placement into the painter's
 * y-down coordinates. The sheet and cape strip paint many rigs with captions onto one canvas. The
 * web set writes one image per colour and pose. Writers keep going after a failed file and return
 * the RenderOutput exit status.
 */
#include "companion/render/contact_sheet.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <cstdio>

#include "companion/art/glimmet_artwork.h"
#include "companion/render/render_output.h"
#include "models/character/glimmet_state.h"

namespace pimble::ContactSheet {
namespace {

// Premultiplied ARGB filled with transparent, so unpainted areas stay see-through in the PNG.
QImage canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Scaling the painter lets layout use unscaled units: at scale 2, a figure at x 16 lands on pixel
// 32.
void preparePainter(QPainter& painter, double scale) {
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                         QPainter::TextAntialiasing);
  painter.scale(scale, scale);
}

// Draws a caption whose box has its bottom-left at the y-up point `at`.
void caption(QPainter& painter, const QString& text, QPointF at, double targetHeight,
             const QColor& colour) {
  QFont font;
  font.setPixelSize(12);
  font.setWeight(QFont::Medium);
  painter.save();
  painter.setFont(font);
  painter.setPen(colour);
  const QFontMetricsF metrics(font);
  // Converts y-up to a y-down baseline. At y 100 on a 1416-unit sheet, the baseline sits at 1316
  // minus the descent, so the bottom of the text box rests on the point.
  painter.drawText(QPointF(at.x(), targetHeight - at.y() - metrics.descent()), text);
  painter.restore();
}

// Fills a pose in parameter order: eyes, mouth, left and right hand, tilt, x and y scale, cheeks,
// arms, hand style, arm bulge and raised side. The poses below rely on this order.
GlimmetPose makePose(EyeStyle eyes, MouthStyle mouth, QPointF handL, QPointF handR, double tilt,
                     double scaleX, double scaleY, double cheekScale, bool showArms,
                     HandStyle handStyle, double armBulge, std::optional<HandSide> raised) {
  GlimmetPose p;
  p.eyes = eyes;
  p.mouth = mouth;
  p.handL = handL;
  p.handR = handR;
  p.tilt = tilt;
  p.scaleX = scaleX;
  p.scaleY = scaleY;
  p.cheekScale = cheekScale;
  p.showArms = showArms;
  p.handStyle = handStyle;
  p.armBulge = armBulge;
  p.raisedArm = raised;
  return p;
}

using E = EyeStyle;
using M = MouthStyle;
using HS = HandStyle;

}  // namespace

std::unique_ptr<GlimmetRig> offscreenRig() {
  auto rig = std::make_unique<GlimmetRig>();
  rig->setIntensity(AnimationIntensity::off);
  return rig;
}

void renderRig(QPainter& painter, const GlimmetRig& rig, QPointF origin, double targetHeight) {
  painter.save();
  // Puts the top of the H-tall canvas at targetHeight − origin.y − H in y-down coordinates, which
  // places its bottom at the y-up origin.
  painter.translate(origin.x(), targetHeight - origin.y() - GlimmetRig::H);
  rig.root->renderModel(painter);
  painter.restore();
}

QImage sheet(bool dark) {
  // The 2832-pixel canvas at scale 2 is 1416 units tall, and every y-up placement counts from that
  // height.
  constexpr double height = 1416;
  QImage image = canvas(1920, 2832);
  image.fill(dark ? QColor::fromRgbF(0.10f, 0.11f, 0.16f) : QColor::fromRgbF(0.80f, 0.85f, 0.93f));
  // One sprite set serves every figure: the drawings depend on the scale only.
  const GlimmetSprites sprites = GlimmetArtwork::makeSprites(2);
  QPainter painter(&image);
  preparePainter(painter, 2);
  int i = 0;
  for (GlimmetState state : allCases<GlimmetState>()) {
    // Four columns 236 units apart, rows 350 units down: the fifth state (i = 4) is in column 0,
    // row 1, at x 16 and y 1416 − 700 = 716.
    const int c = i % 4;
    const int r = i / 4;
    const double x = 16 + 236 * c;
    const double y = height - 350 * (r + 1);
    // A new rig for each state, so nothing set for one figure carries into the next.
    auto rig = offscreenRig();
    rig->installSprites(sprites, 2);
    rig->apply(state);
    renderRig(painter, *rig, {x, y}, height);
    caption(painter, QString::fromUtf8(displayName(state).data(), displayName(state).size()),
            {22.0 + 236 * c, y - 18}, height, dark ? Qt::white : Qt::black);
    ++i;
  }
  return image;
}

QString darkSheetPath(const QString& path) {
  const QFileInfo info(path);
  // Strips the last suffix with its dot; a path with no suffix keeps its whole text, so both
  // "sheet.png" and "sheet" give "sheet-dark.png".
  const QString base =
      info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
  return base + QStringLiteral("-dark.png");
}

int renderToFiles(const QString& path) {
  RenderOutput out;
  // The dark sheet is still attempted when the light one fails.
  out.writePng(sheet(false), path);
  out.writePng(sheet(true), darkSheetPath(path));
  return out.exitStatus();
}

GlimmetPose squadPose(CapeColor color) {
  switch (color) {
    case CapeColor::red:
      return makePose(E::open, M::grin, {-4, 4}, {40, -86}, 0, 1, 1, 1.1, false, HS::mitten, 16,
                      HandSide::right);
    case CapeColor::blue:
      return makePose(E::happy, M::grin, {-70, -58}, {70, -58}, 0, 1, 1, 1.2, true, HS::open, 22,
                      std::nullopt);
    case CapeColor::lavender:
      return makePose(E::happy, M::grin, {0, 0}, {40, -66}, 0, 1, 1, 1.0, false, HS::open, 24,
                      std::nullopt);
    case CapeColor::pink:
      return makePose(E::happy, M::smile, {0, 0}, {0, 0}, 0, 1.02, 0.97, 1.32, false, HS::mitten,
                      24, std::nullopt);
    case CapeColor::green:
      return makePose(E::open, M::oval, {0, 0}, {0, 0}, 0.12, 1, 1, 1.0, false, HS::mitten, 24,
                      std::nullopt);
    case CapeColor::midnight:
      return makePose(E::open, M::smile, {-40, -86}, {4, 4}, 0, 1, 1, 1.1, false, HS::mitten, 16,
                      HandSide::left);
    case CapeColor::gold:
      return makePose(E::happy, M::grin, {-4, -8}, {4, -8}, 0, 1, 1, 1.18, false, HS::mitten, 24,
                      std::nullopt);
  }
  // Reached only for a value outside the enumerators.
  return heroPose();
}

GlimmetPose heroPose() {
  return makePose(E::open, M::smile, {0, 0}, {0, 0}, 0, 1, 1, 1.0, false, HS::mitten, 24,
                  std::nullopt);
}

GlimmetPose happyPose() {
  return makePose(E::happy, M::smile, {0, 0}, {0, 0}, 0, 1.02, 0.97, 1.32, false, HS::mitten, 24,
                  std::nullopt);
}

GlimmetPose wavePose() {
  return makePose(E::happy, M::grin, {0, 0}, {40, -66}, 0, 1, 1, 1.0, false, HS::open, 24,
                  std::nullopt);
}

QImage renderWebImage(const GlimmetSprites& sprites, CapeColor color, const GlimmetPose& pose,
                      bool eyesHidden) {
  QImage image = canvas(880, 1240);
  auto rig = offscreenRig();
  rig->setCapeColor(color);
  // Sprites made at scale 4 match the painter's scale 4, so the 880 × 1240 image is 220 × 310
  // painter units.
  rig->installSprites(sprites, 4);
  rig->apply(GlimmetState::idle);
  rig->setPose(pose, 0);
  rig->eyeL->setHidden(eyesHidden);
  rig->eyeR->setHidden(eyesHidden);
  QPainter painter(&image);
  preparePainter(painter, 4);
  // With origin 0 and targetHeight equal to H, the translation is zero and the canvas starts at
  // the image's top-left.
  renderRig(painter, *rig, {0, 0}, GlimmetRig::H);
  return image;
}

int renderWebToFolder(const QString& folder) {
  RenderOutput out;
  // Nothing could land in it: no drawing, one line of failure.
  if (!out.makeDirectory(folder)) return out.exitStatus();
  // One sprite set at scale 4 serves every web picture.
  const GlimmetSprites sprites = GlimmetArtwork::makeSprites(4);
  const auto file = [&](const QString& name) { return folder + QLatin1Char('/') + name; };
  const auto raw = [](CapeColor c) {
    const auto name = enumName(c);
    return QString::fromUtf8(name.data(), static_cast<int>(name.size()));
  };
  for (CapeColor c : allCases<CapeColor>()) {
    out.writePng(renderWebImage(sprites, c, squadPose(c), false), file("squad-" + raw(c) + ".png"));
    out.writePng(renderWebImage(sprites, c, heroPose(), true), file("hero-" + raw(c) + ".png"));
    out.writePng(renderWebImage(sprites, c, happyPose(), false), file("happy-" + raw(c) + ".png"));
  }
  for (CapeColor c : allCases<CapeColor>()) {
    out.writePng(renderWebImage(sprites, c, wavePose(), false), file("wave-" + raw(c) + ".png"));
  }
  // Each of these states is drawn in the red cape with the pose that GlimmetPose::forState gives
  // it.
  for (GlimmetState s :
       {GlimmetState::water, GlimmetState::stretch, GlimmetState::eyeRest, GlimmetState::rest,
        GlimmetState::checkIn, GlimmetState::sleeping, GlimmetState::walk, GlimmetState::posture}) {
    const auto name = rawValue(s);
    out.writePng(
        renderWebImage(sprites, CapeColor::red, GlimmetPose::forState(s), false),
        file("pose-" + QString::fromUtf8(name.data(), static_cast<int>(name.size())) + ".png"));
  }
  const auto eye = sprites.eyes.find(EyeStyle::open);
  // Written only when the sprite set holds an open eye; otherwise nothing is written and no
  // failure is counted.
  if (eye != sprites.eyes.end()) out.writePng(eye->second, file("eye-open.png"));
  // Only a complete set is announced; each failure was reported as it came.
  if (out.failures() == 0) {
    std::printf("web renders written to %s\n", QFile::encodeName(folder).constData());
    std::fflush(stdout);
  }
  return out.exitStatus();
}

QImage capeStrip() {
  constexpr double height = 334;
  // At scale 2, the 3080-pixel width is 1540 units, 220 for each colour placed along it.
  QImage image = canvas(3080, 668);
  image.fill(QColor::fromRgbF(0.80f, 0.85f, 0.93f));
  const GlimmetSprites sprites = GlimmetArtwork::makeSprites(2);
  QPainter painter(&image);
  preparePainter(painter, 2);
  int i = 0;
  for (CapeColor c : allCases<CapeColor>()) {
    auto rig = offscreenRig();
    rig->setCapeColor(c);
    rig->installSprites(sprites, 2);
    rig->apply(GlimmetState::idle);
    // Each figure stands 24 units above the bottom, with its caption 70 units in and 6 above the
    // bottom.
    renderRig(painter, *rig, {220.0 * i, 24}, height);
    caption(painter,
            QString::fromUtf8(displayName(c).data(), static_cast<qsizetype>(displayName(c).size())),
            {220.0 * i + 70, 6}, height, Qt::black);
    ++i;
  }
  return image;
}

int renderCapesToFile(const QString& path) {
  RenderOutput out;
  out.writePng(capeStrip(), path);
  return out.exitStatus();
}

}  // namespace pimble::ContactSheet
