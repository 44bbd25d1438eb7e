#include "bubbles/bubble_content_widget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "bubbles/bubble_model.h"
#include "bubbles/bubble_text.h"
#include "ui/accessibility/accessibility.h"
#include "ui/accessibility/decoration.h"
#include "ui/look.h"
#include "ui/symbol_image.h"

namespace pimble {

BubbleContentWidget::BubbleContentWidget(BubbleModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  // As the keyboard comes into the bubble, a screen reader presents what it
  // enters: an alert with all of its texts (a dialog only with those of
  // three words or more, and "Stretch" is a whole title), a plain widget
  // not at all. The content is the alert, not the window: a window that a
  // click made active before the reader got to the click, the reader takes
  // in silence, and then reads only what the keyboard enters inside it; and
  // new content is new to it, also where the keyboard was in the old. A
  // bubble that comes by itself is said as it comes, without the keyboard,
  // and is no alert once the keyboard comes to it (BubblePanelController).
  accessibility::setRole(this, QAccessible::AlertMessage);
}

void BubbleContentWidget::focusFirstField() {
  if (defaultButton_ != nullptr && defaultButton_->isEnabled()) {
    defaultButton_->setFocus(Qt::OtherFocusReason);
    return;
  }
  for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
    if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
        w->isVisibleTo(this)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

QVBoxLayout* BubbleContentWidget::column(int spacing) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(spacing);
  return stack;
}

QHBoxLayout* BubbleContentWidget::header(std::string_view symbolName, BubbleText* title) {
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addWidget(SymbolImage::decoration(this, symbolName, 16, Look::accent()), 0,
                 Qt::AlignVCenter);
  row->addWidget(title, 1, Qt::AlignVCenter);
  return row;
}

QPushButton* BubbleContentWidget::closeButton() {
  auto* b = BubbleLook::button(QString(), "plain", this);
  b->setObjectName(QStringLiteral("close"));
  QColor tint = palette().color(QPalette::WindowText);
  tint.setAlphaF(0.45f);
  b->setIcon(QIcon(SymbolImage::pixmap("xmark.circle.fill", 16, tint, devicePixelRatioF())));
  b->setIconSize(QSize(16, 16));
  b->setAccessibleName(tr("Close"));
  b->setToolTip(tr("Close"));
  connect(b, &QPushButton::clicked, this, [this] { BubbleModel::call(model_.onClose); });
  return b;
}

}  // namespace pimble
