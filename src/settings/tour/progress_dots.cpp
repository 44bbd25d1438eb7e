/*
 * Draws the tour's step dots and animates a change of step. setCurrent keeps the old and new step
 * and starts a QVariantAnimation whose value, from 0 to 1, lands in progress_. paintEvent blends
 * each dot's width and colour between its look for previous_ and its look for current_ by that
 * fraction. When the step is unchanged or the widget is hidden, the new look appears at once.
 */
#include "settings/tour/progress_dots.h"

#include <QPainter>
#include <QVariantAnimation>

#include "settings/tour/tour_look.h"
#include "ui/accessibility/accessibility.h"

namespace pimble {

namespace {
// A straight blend of each channel, alpha included: t 0 gives a, t 1 gives b, and 0.5 gives the
// point halfway between.
QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                          static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
}  // namespace

ProgressDots::ProgressDots(int count, QWidget* parent)
    : QWidget(parent), count_(count), slide_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("progressDots"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Read as the text it stands for, not as a container.
  accessibility::setSingleElement(this, QAccessible::StaticText);
  slide_->setDuration(animationMs);
  slide_->setStartValue(0.0);
  slide_->setEndValue(1.0);
  slide_->setEasingCurve(QEasingCurve::InOutQuad);
  connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    progress_ = v.toDouble();
    update();
  });
  // Sets the accessible name "Step 1 of count". The widget is not visible yet, so nothing slides.
  setCurrent(0);
}

void ProgressDots::setCurrent(int current) {
  // Stopped first, so a step change in mid-slide starts again from 0 towards the new step.
  slide_->stop();
  previous_ = current_;
  current_ = current;
  setAccessibleName(QStringLiteral("Step %1 of %2").arg(current + 1).arg(count_));
  // A hidden widget or an unchanged step takes the full new look at once, with progress_ at 1.
  if (previous_ == current_ || !isVisible()) {
    progress_ = 1;
    update();
    return;
  }
  progress_ = 0;
  slide_->start();
}

double ProgressDots::width(int i, int current) const {
  return i == current ? wide : dot;
}

QSize ProgressDots::sizeHint() const {
  // One wide dot, then count − 1 narrow dots each with its spacing. For 7 dots that is 18 + 6 × 13
  // = 96 wide, and 9 tall.
  return {wide + (count_ - 1) * (dot + spacing), dot + 2};
}

void ProgressDots::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QColor on = tour::accent();
  QColor off = palette().color(QPalette::PlaceholderText);
  // Dots beyond the step use the placeholder colour at a quarter opacity.
  off.setAlphaF(0.25f);
  const double y = (height() - dot) / 2.0;
  double x = 0;
  for (int i = 0; i < count_; ++i) {
    // For example, at progress 0.5 the dot losing the mark is 18 + (7 − 18) × 0.5 = 12.5 wide, and
    // the dot gaining it is also 12.5. The row's total width stays the same throughout the slide.
    const double w = width(i, previous_) + (width(i, current_) - width(i, previous_)) * progress_;
    // A dot is lit when its index is at or below the step, so every dot before the current one
    // stays lit.
    const QColor before = i <= previous_ ? on : off;
    const QColor after = i <= current_ ? on : off;
    p.setBrush(mix(before, after, progress_));
    p.drawRoundedRect(QRectF(x, y, w, dot), dot / 2.0, dot / 2.0);
    x += w + spacing;
  }
}

}  // namespace pimble
