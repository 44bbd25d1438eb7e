/*
 * Builds the rows of application buttons. setItems discards the previous rows, then starts a new
 * horizontal row every perRow items inside the vertical layout. Each button's text is cut to a
 * quarter of the row width, and each button calls tap with a copy of its item. items_, buttons_
 * and rowWidgets_ are replaced together on every call.
 */
#include "settings/tour/flow_buttons.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "settings/form/settings_form.h"
#include "ui/look.h"

namespace pimble {

FlowButtons::FlowButtons(int rowWidth, QWidget* parent)
    : QWidget(parent), rowWidth_(rowWidth), rows_(new QVBoxLayout(this)) {
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(spacing);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int FlowButtons::rowCount() const {
  return static_cast<int>(rowWidgets_.size());
}

void FlowButtons::setItems(std::vector<ReturnTarget> items) {
  // A press may be what brought the new items: the pressed button goes
  // once its signal has returned.
  for (QWidget* row : rowWidgets_) {
    rows_->removeWidget(row);
    // Hiding keeps the old row from showing until the deferred delete runs.
    row->hide();
    row->deleteLater();
  }
  rowWidgets_.clear();
  // The buttons are children of the rows being deleted, so only the pointers are dropped here.
  buttons_.clear();
  items_ = std::move(items);
  // A name wider than a quarter of the row is cut short rather than pushing
  // the row past the page.
  const int widest = std::max(60, (rowWidth_ - (perRow - 1) * spacing) / perRow);
  QHBoxLayout* row = nullptr;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i % perRow == 0) {
      auto* rowWidget = new QWidget(this);
      row = new QHBoxLayout(rowWidget);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(spacing);
      rows_->addWidget(rowWidget);
      rowWidgets_.push_back(rowWidget);
    }
    const ReturnTarget& item = items_[i];
    const QString name = form::text(item.name);
    auto* b = new QPushButton(rowWidgets_.back());
    b->setObjectName(QStringLiteral("app:") + form::text(item.bundleID));
    b->setAutoDefault(false);
    form::makeSmall(b);
    const QFontMetrics metrics(b->font());
    // The text is cut 20 pixels short of the button's maximum width.
    const int textRoom = widest - 20;
    const QString shown = metrics.elidedText(name, Qt::ElideRight, textRoom);
    b->setText(Look::literal(shown));
    if (shown != name) b->setToolTip(Look::plainToolTip(name));
    b->setAccessibleName(name);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setMaximumWidth(widest);
    // The item is captured by value, because items_ is replaced by the next setItems while the
    // lambda may still run.
    const ReturnTarget pressed = item;
    connect(b, &QPushButton::clicked, this, [this, pressed] {
      if (tap) tap(pressed);
    });
    row->addWidget(b, 0, Qt::AlignVCenter);
    buttons_.push_back(b);
    // A stretch after each row's last button, including a short final row, keeps the buttons
    // packed to the left.
    if (i % perRow == perRow - 1 || i + 1 == items_.size()) row->addStretch(1);
  }
  updateGeometry();
}

}  // namespace pimble
