/*
 * Renders artwork into one premultiplied ARGB bitmap through a stack of states and a stack of
 * render targets. Each state holds the current transform and shadow and remembers how many targets
 * existed when it was saved. A clip pushes a fresh transparent full-size layer, and restore pops
 * layers back to that count, masking each by its antialiased clip shape and compositing it onto
 * the layer below, so nested clips intersect. Every fill, stroke and gradient passes through draw,
 * which paints directly without a shadow, or paints into an offscreen patch, casts a blurred copy
 * and composites both. restore never removes the bottom state, and takeImage unwinds everything
 * before handing out a copy.
 */
#include "companion/art/art_context.h"

#include <algorithm>
#include <cmath>

#include "companion/layers/gradient_layer.h"
#include "companion/layers/soft_shadow.h"

namespace pimble {
namespace {

// Largest side pixelSize accepts; anything bigger falls back to 1 × 1.
constexpr int maxPixels = 16384;
constexpr double twoPi = 2 * M_PI;

double lengthScale(const QTransform& t) {
  // Square root of the absolute determinant, the transform's average length scale: a scale of 2
  // followed by scaleBy(1, 0.5) gives sqrt(2 · 1) ≈ 1.414.
  return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

// Splits each stop into the separate colour and location lists that GradientLayer::stops takes.
QGradientStops qtStops(const std::vector<GradientStop>& stops) {
  ColorList colors;
  NumberList locations;
  for (const auto& s : stops) {
    colors.push_back(s.color);
    locations.push_back(s.location);
  }
  return GradientLayer::stops(colors, locations);
}

}  // namespace

struct ArtContext::Target {
  QImage image;
  std::unique_ptr<QPainter> painter;
  QPainterPath clipDevice;  // empty for the bitmap itself
};

struct ArtContext::State {
  QTransform ctm;
  bool shadowOn = false;
  QPointF shadowOffset;  // QPainter device offset (y down)
  double shadowBlur = 0;
  QColor shadowColor;
  // Number of targets when this state was saved; restore pops clip layers back down to it. The
  // base state keeps 1, the bitmap itself.
  size_t targetDepth = 1;
};

QSize ArtContext::pixelSize(QSizeF canvas, double scale) {
  // Written as !(scale > 0) so a NaN scale is rejected too.
  if (!(scale > 0) || !std::isfinite(scale)) return {1, 1};
  const double w = std::ceil(canvas.width() * scale);
  const double h = std::ceil(canvas.height() * scale);
  // A 220 × 310 canvas at scale 2 gives 440 × 620; at scale 100 the width of 22000 exceeds the cap
  // and the result is 1 × 1.
  if (!std::isfinite(w) || !std::isfinite(h) || w > maxPixels || h > maxPixels) return {1, 1};
  // max(1, …) keeps a zero or negative canvas side at one pixel.
  return {std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h))};
}

QList<qreal> ArtContext::dashPattern(const std::vector<double>& lengths, double lineWidth) {
  QList<qreal> pattern;
  // An empty list or a width that is not a positive finite number gives an empty list.
  if (lengths.empty() || !(lineWidth > 0) || !std::isfinite(lineWidth)) return pattern;
  for (double d : lengths) {
    // One negative or non-finite length discards the whole pattern.
    if (!std::isfinite(d) || d < 0) return {};
  }
  // An odd list cannot alternate dash and gap evenly, so it is appended twice: {3, 1, 2} at width
  // 1 becomes {3, 1, 2, 3, 1, 2}, and {3} at width 2 becomes {1.5, 1.5}.
  const int rounds = lengths.size() % 2 == 0 ? 1 : 2;
  for (int r = 0; r < rounds; ++r) {
    for (double d : lengths) pattern.append(d / lineWidth);
  }
  return pattern;
}

void ArtContext::addArc(QPainterPath& path, QPointF center, double radius, double start, double end,
                        bool increasing) {
  if (!std::isfinite(start) || !std::isfinite(end) || !(radius >= 0)) return;
  // The sweep is brought to the requested direction: increasing from π to 0 starts at -π and
  // becomes +π, passing through 3π/2.
  double sweep = end - start;
  if (increasing) {
    while (sweep < 0) sweep += twoPi;
    // Capped at one full turn, so a larger difference draws a single circle.
    sweep = std::min(sweep, twoPi);
  } else {
    while (sweep > 0) sweep -= twoPi;
    sweep = std::max(sweep, -twoPi);
  }
  const QPointF first(center.x() + radius * std::cos(start), center.y() + radius * std::sin(start));
  // An empty path starts at the arc's first point; otherwise a straight line joins the current
  // point to it.
  if (path.elementCount() == 0) {
    path.moveTo(first);
  } else {
    path.lineTo(first);
  }
  // Qt measures degrees counter-clockwise on a y-down device; ours run the
  // other way, so both the start and the sweep change sign.
  const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
  path.arcTo(box, -start * 180 / M_PI, -sweep * 180 / M_PI);
}

ArtContext::ArtContext(QSizeF canvas, double scale)
    : scale_(std::isfinite(scale) && scale > 0 ? scale : 0) {
  image_ = QImage(pixelSize(canvas, scale), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it is cleared to transparent before drawing.
  image_.fill(Qt::transparent);
  auto base = std::make_unique<Target>();
  base->painter = std::make_unique<QPainter>(&image_);
  base->painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  targets_.push_back(std::move(base));
  State state;
  // The base transform maps one unit to scale_ pixels with y still pointing down.
  state.ctm = QTransform::fromScale(scale_, scale_);
  states_.push_back(state);
}

ArtContext::~ArtContext() {
  while (targets_.size() > 1) popTarget();
  if (!targets_.empty() && targets_.front()->painter->isActive()) targets_.front()->painter->end();
}

QPainter& ArtContext::painter() {
  // Drawing always goes to the top target, the innermost clip layer when one is open.
  return *targets_.back()->painter;
}

void ArtContext::save() {
  State copy = states_.back();
  // Records the current layer count so the matching restore closes clips opened after this save.
  copy.targetDepth = targets_.size();
  states_.push_back(copy);
}

void ArtContext::restore() {
  if (states_.size() <= 1) return;
  while (targets_.size() > states_.back().targetDepth) popTarget();
  states_.pop_back();
}

void ArtContext::translate(double x, double y) {
  states_.back().ctm.translate(x, y);
}
void ArtContext::rotate(double radians) {
  states_.back().ctm.rotateRadians(radians);
}
void ArtContext::scaleBy(double sx, double sy) {
  states_.back().ctm.scale(sx, sy);
}

void ArtContext::clip(const QPainterPath& path, Qt::FillRule rule) {
  QPainterPath shape = path;
  shape.setFillRule(rule);
  auto target = std::make_unique<Target>();
  // The layer starts empty and image-sized; what is drawn into it reaches the layer below only
  // through the mask in popTarget.
  target->image = QImage(image_.size(), QImage::Format_ARGB32_Premultiplied);
  target->image.fill(Qt::transparent);
  target->painter = std::make_unique<QPainter>(&target->image);
  target->painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  // Mapped to device pixels now, so later transform changes do not move the clip.
  target->clipDevice = states_.back().ctm.map(shape);
  targets_.push_back(std::move(target));
}

void ArtContext::popTarget() {
  std::unique_ptr<Target> top = std::move(targets_.back());
  targets_.pop_back();
  top->painter->end();
  // Keep what lies inside the clip, with partial coverage at its rim, then
  // lay it over what was drawn before the clip began.
  QImage coverage(top->image.size(), QImage::Format_ARGB32_Premultiplied);
  coverage.fill(Qt::transparent);
  {
    QPainter m(&coverage);
    m.setRenderHint(QPainter::Antialiasing);
    // Only alpha matters here: the antialiased fill gives full coverage inside and partial
    // coverage along the edge.
    m.fillPath(top->clipDevice, Qt::black);
  }
  {
    QPainter p(&top->image);
    // DestinationIn keeps each layer pixel scaled by the coverage alpha, erasing everything
    // outside the clip.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, coverage);
  }
  QPainter& below = painter();
  below.save();
  // The layer is already in device pixels, so it is drawn 1:1 at the origin; save and restore keep
  // the lower painter's transform and mode.
  below.resetTransform();
  below.setCompositionMode(QPainter::CompositionMode_SourceOver);
  below.drawImage(0, 0, top->image);
  below.restore();
}

void ArtContext::setShadow(QPointF deviceOffsetYUp, double blurPixels, const QColor& color) {
  State& s = states_.back();
  // An invalid or fully transparent colour switches the shadow off, though the offset and blur are
  // still stored.
  s.shadowOn = color.isValid() && color.alpha() > 0;
  const auto bounded = [](double v) {
    // Non-finite values become 0 and others are held to ±4096, which bounds the margin draw
    // derives from them.
    return std::isfinite(v) ? std::clamp(v, -4096.0, 4096.0) : 0.0;
  };
  // The y flip turns a y-up offset of (0, -5) into (0, 5) for QPainter, so the shadow falls below
  // the shape.
  s.shadowOffset = deviceOffset({bounded(deviceOffsetYUp.x()), bounded(deviceOffsetYUp.y())});
  s.shadowBlur = std::max(0.0, bounded(blurPixels));
  s.shadowColor = color;
}

void ArtContext::clearShadow() {
  states_.back().shadowOn = false;
}

double ArtContext::farDistance() const {
  // Four times the bitmap's width plus height in pixels, converted to units: 440 × 620 pixels at
  // scale 2 gives 4 · 1060 / 2 + 1 = 2121. The 1e-6 floor keeps a degenerate transform from
  // dividing by zero.
  const double k = std::max(lengthScale(states_.back().ctm), 1e-6);
  return 4.0 * (image_.width() + image_.height()) / k + 1;
}

void ArtContext::draw(const QRectF& userBounds, double reach,
                      const std::function<void(QPainter&)>& op) {
  const State& s = states_.back();
  if (!s.shadowOn) {
    QPainter& p = painter();
    // Set on every call because the state's transform may have changed since the previous draw.
    p.setTransform(s.ctm);
    op(p);
    return;
  }
  // Draw the shape alone, cast its shadow below it, then lay it on top.
  const int margin = static_cast<int>(std::ceil(s.shadowBlur * 1.5 + std::abs(s.shadowOffset.x()) +
                                                std::abs(s.shadowOffset.y()))) +
                     2;
  // The user bounds widened by reach, mapped to pixels, and grown by one pixel for antialiased
  // edges.
  QRect area = s.ctm.mapRect(userBounds.adjusted(-reach, -reach, reach, reach))
                   .toAlignedRect()
                   .adjusted(-1, -1, 1, 1);
  area = area.intersected(image_.rect().adjusted(-margin, -margin, margin, margin));
  if (area.isEmpty()) return;
  QImage shape(area.size(), QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  {
    QPainter p(&shape);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Shifts drawing so the patch's top-left pixel matches area's top-left on the bitmap.
    p.setTransform(s.ctm * QTransform::fromTranslate(-area.x(), -area.y()));
    op(p);
  }
  const SoftShadow shadow = makeSoftShadow(shape, s.shadowColor, s.shadowBlur);
  QPainter& p = painter();
  p.save();
  p.resetTransform();
  // The shadow image carries a margin around the shape, subtracted here to line it up before the
  // shadow offset is added.
  p.drawImage(QPointF(area.topLeft()) + s.shadowOffset - QPointF(shadow.margin, shadow.margin),
              shadow.image);
  p.drawImage(area.topLeft(), shape);
  p.restore();
}

void ArtContext::fill(const QPainterPath& path, const QColor& color, Qt::FillRule rule) {
  QPainterPath shape = path;
  shape.setFillRule(rule);
  // The control-point rectangle always contains the path, which is all draw needs for its patch.
  draw(shape.controlPointRect(), 0, [&](QPainter& p) { p.fillPath(shape, color); });
}

void ArtContext::fillEllipse(const QRectF& rect, const QColor& color) {
  QPainterPath path;
  path.addEllipse(rect);
  fill(path, color);
}

void ArtContext::fillRect(const QRectF& rect, const QColor& color) {
  QPainterPath path;
  path.addRect(rect);
  fill(path, color);
}

void ArtContext::stroke(const QPainterPath& path, const QColor& color, const StrokeStyle& style) {
  // A zero, negative or non-finite width draws nothing.
  if (!(style.width > 0) || !std::isfinite(style.width)) return;
  QPen pen(color, style.width, Qt::SolidLine, style.cap, style.join);
  pen.setMiterLimit(5);  // a miter up to ten widths long, as the drawings expect
  // The five-width reach keeps caps and miter tips inside the shadow patch.
  draw(path.controlPointRect(), style.width * 5, [&](QPainter& p) { p.strokePath(path, pen); });
}

void ArtContext::strokeLine(QPointF from, QPointF to, const QColor& color,
                            const StrokeStyle& style) {
  QPainterPath path;
  path.moveTo(from);
  path.lineTo(to);
  stroke(path, color, style);
}

void ArtContext::drawLinearGradient(const std::vector<GradientStop>& stops, QPointF start,
                                    QPointF end, bool extendStart, bool extendEnd) {
  const QPointF d = end - start;
  const double length = std::hypot(d.x(), d.y());
  // Empty stops or coincident or non-finite endpoints draw nothing.
  if (stops.empty() || !(length > 0) || !std::isfinite(length)) return;
  const QPointF u = d / length;
  // The strip runs far to either side of the axis, and far past start or end only when that end is
  // extended, so an unextended end stops at the perpendicular through it.
  const double far = farDistance() + length;
  const QPointF n(-u.y() * far, u.x() * far);
  const QPointF p0 = extendStart ? start - u * far : start;
  const QPointF p1 = extendEnd ? end + u * far : end;
  QPainterPath strip;
  strip.moveTo(p0 + n);
  strip.lineTo(p1 + n);
  strip.lineTo(p1 - n);
  strip.lineTo(p0 - n);
  strip.closeSubpath();
  QLinearGradient gradient(start, end);
  gradient.setStops(qtStops(stops));
  // PadSpread paints the end colours across any extended part.
  gradient.setSpread(QGradient::PadSpread);
  const QBrush brush(gradient);
  draw(strip.controlPointRect(), 0, [&](QPainter& p) { p.fillPath(strip, brush); });
}

void ArtContext::drawRadialGradient(const std::vector<GradientStop>& stops, QPointF c0, double r0,
                                    QPointF c1, double r1, bool extendStart, bool extendEnd) {
  if (stops.empty() || !(r1 > 0) || !std::isfinite(r1) || !(r0 >= 0)) return;
  QPainterPath area;
  // An extended end fills a square reaching far beyond the canvas; otherwise only the disc of the
  // end circle is painted.
  if (extendEnd) {
    const double far = farDistance() + r1;
    area.addRect(QRectF(c1.x() - far, c1.y() - far, 2 * far, 2 * far));
  } else {
    area.addEllipse(c1, r1, r1);
  }
  // An unextended start cuts the start circle out of the area; with r0 = 0 there is nothing to
  // cut.
  if (!extendStart && r0 > 0) {
    QPainterPath inner;
    inner.addEllipse(c0, r0, r0);
    area = area.subtracted(inner);
  }
  // Qt takes the end circle as centre and radius and the start circle as focal point and focal
  // radius.
  QRadialGradient gradient(c1, r1, c0, r0);
  gradient.setStops(qtStops(stops));
  gradient.setSpread(QGradient::PadSpread);
  const QBrush brush(gradient);
  draw(area.controlPointRect(), 0, [&](QPainter& p) { p.fillPath(area, brush); });
}

QImage ArtContext::takeImage() {
  while (states_.size() > 1) restore();
  while (targets_.size() > 1) popTarget();
  if (targets_.front()->painter->isActive()) targets_.front()->painter->end();
  // A picture painted on keeps its paint engine, and the engine its working
  // buffers, for as long as the picture lives; a sprite lives all day and is
  // never painted on again, so it goes out as a copy without them.
  QImage sprite = image_.copy();
  // The context is left with a null image, so size() then reads 0 × 0.
  image_ = QImage();
  return sprite;
}

}  // namespace pimble
