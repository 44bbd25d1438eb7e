/*
 * Draws the cape colour swatches as checkable round buttons and lines them up in an exclusive
 * button group, one per CapeColor. A click on a swatch emits colorPicked with its colour.
 * setSelection only checks a swatch, and the group unchecks the previous one. Each swatch paints
 * itself: a shaded disc, a faint outline, a highlight ring while checked and a focus ring during
 * keyboard navigation.
 */
#include "settings/form/cape_swatches.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>

#include "settings/form/settings_form.h"
#include "ui/accessibility/accessibility.h"
#include "ui/choice_row.h"

namespace pimble {

namespace {
constexpr int kDisc = 24;
constexpr int kPadding = 3;
// 24 + 2 × 3 = 30: the padding leaves room outside the disc for the rings.
constexpr int kSide = kDisc + 2 * kPadding;

QColor swatchColor(CapeColor color) {
  const auto [r, g, b] = swatch(color);
  return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}
}  // namespace

CapeSwatch::CapeSwatch(CapeColor color, QWidget* parent) : QAbstractButton(parent), color_(color) {
  const QString name = QString::fromUtf8(displayName(color).data(),
                                         static_cast<qsizetype>(displayName(color).size()));
  setObjectName(QString::fromUtf8(enumName(color).data()));
  setToolTip(name);
  setAccessibleName(name + QStringLiteral(" cape"));
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(kSide, kSide);
  // One colour among the swatches, whose press is a click: it picks the
  // colour, where Qt's toggle would only ring it.
  accessibility::setRole(this, QAccessible::RadioButton);
}

QSize CapeSwatch::sizeHint() const {
  return {kSide, kSide};
}

void CapeSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(kPadding, kPadding, kDisc, kDisc);
  // A gentle top-to-bottom gradient of the one colour, lighter above.
  const QColor base = swatchColor(color_);
  QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
  // The top is 18% lighter and the bottom 8% darker than the base colour.
  fill.setColorAt(0, base.lighter(118));
  fill.setColorAt(1, base.darker(108));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(disc);

  QColor outline = palette().color(QPalette::WindowText);
  outline.setAlphaF(0.15f);
  p.setPen(QPen(outline, 1));
  p.setBrush(Qt::NoBrush);
  // Inset by half a pixel, so the 1-pixel line falls on whole pixels inside the disc's edge.
  p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));

  if (isChecked()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // The 2-pixel ring lies in the 3-point padding, outside the disc.
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  // The keyboard's focus: a ring of the text's colour at the very edge,
  // which shows beside the chosen swatch's accent ring too.
  if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

CapeSwatches::CapeSwatches(QWidget* parent) : QWidget(parent), group_(new QButtonGroup(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  group_->setExclusive(true);
  for (CapeColor color : allCases<CapeColor>()) {
    auto* s = new CapeSwatch(color, this);
    // Indexed by the colour's enum value, which swatch() reads back with a bounds check.
    swatches_.at(static_cast<size_t>(color)) = s;
    group_->addButton(s);
    row->addWidget(s, 0, Qt::AlignVCenter);
    connect(s, &QAbstractButton::clicked, this, [this, color] { emit colorPicked(color); });
  }
  singleTabStop(group_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapeSwatches::setSelection(CapeColor color) {
  // setChecked does not emit clicked, so colorPicked stays silent here.
  if (CapeSwatch* s = swatch(color)) s->setChecked(true);
}

CapeSwatch* CapeSwatches::swatch(CapeColor color) const {
  const auto index = static_cast<size_t>(color);
  return index < swatches_.size() ? swatches_.at(index) : nullptr;
}

}  // namespace pimble
