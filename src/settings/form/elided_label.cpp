/*
 * Keeps the whole text in full_ and shows only the part that fits the current width, cut at the
 * right. Both setFullText and each resize recompute the shown part through elide, while sizeHint
 * asks for the full width.
 */
#include "settings/form/elided_label.h"

#include <algorithm>

#include "ui/look.h"

namespace pimble {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
  // A repeated text returns early only once something is shown, so a first call with it still
  // elides.
  if (text == full_ && !this->text().isEmpty()) return;
  full_ = text;
  setToolTip(Look::plainToolTip(text));
  setAccessibleName(text);
  elide();
  updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
  const QSize base = QLabel::sizeHint();
  return {fontMetrics().horizontalAdvance(full_) + 2, base.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  return {fontMetrics().horizontalAdvance(QStringLiteral("W…")),
          QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::elide() {
  const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(1, width()));
  if (text() != shown) setText(shown);
}

}  // namespace pimble
