#include "settings/tabs/reminder_list.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "bubbles/reminder_bubble_content.h"
#include "settings/form/elided_label.h"
#include "settings/form/settings_form.h"
#include "settings/tabs/reminders_settings_view.h"
#include "ui/accessibility/decoration.h"
#include "ui/look.h"
#include "ui/symbol_image.h"

namespace pimble {
namespace {

constexpr int kRowSymbolPoints = 15;
constexpr int kRowSymbolWidth = 18;

QColor secondary(const QWidget* w) {
  return w->palette().color(QPalette::PlaceholderText);
}

}  // namespace

ReminderRow::ReminderRow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("reminderRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 4, 6, 4);
  row->setSpacing(6);
  // The title says what the symbol shows.
  symbol_ = new accessibility::Decoration(this);
  symbol_->setObjectName(QStringLiteral("reminderRowSymbol"));
  symbol_->setFixedWidth(kRowSymbolWidth);
  symbol_->setAlignment(Qt::AlignCenter);
  row->addWidget(symbol_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  title_ = new ElidedLabel(this);
  title_->setObjectName(QStringLiteral("reminderRowTitle"));
  every_ = new QLabel(this);
  every_->setObjectName(QStringLiteral("reminderRowEvery"));
  every_->setForegroundRole(QPalette::PlaceholderText);
  form::makeSmall(every_);
  texts->addWidget(title_);
  texts->addWidget(every_);
  row->addLayout(texts, 1);
  switch_ = new QCheckBox(this);
  switch_->setObjectName(QStringLiteral("reminderSwitch"));
  row->addWidget(switch_);
  QObject::connect(switch_, &QCheckBox::toggled, this, [this](bool on) {
    if (onToggled) onToggled(on);
  });
}

void ReminderRow::setReminder(const Reminder& r) {
  const QSignalBlocker quiet(switch_);
  const QColor tint = r.isEnabled ? Look::accent() : secondary(this);
  symbol_->setPixmap(SymbolImage::pixmap(ReminderBubbleContent::symbol(r.kind), kRowSymbolPoints,
                                         tint, qGuiApp->devicePixelRatio()));
  // One line: a long title is cut with an ellipsis, the editor shows it whole.
  title_->setFullText(QString::fromStdString(r.title));
  every_->setText(QStringLiteral("Every ") + RemindersSettingsView::describe(r.intervalMinutes));
  switch_->setChecked(r.isEnabled);
  switch_->setAccessibleName(QString::fromStdString(r.title) + QStringLiteral(" enabled"));
}

QString ReminderRow::title() const {
  return title_->fullText();
}

QString ReminderRow::every() const {
  return every_->text();
}

void ReminderRow::setSelected(bool selected) {
  title_->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::WindowText);
  every_->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
}

QListWidgetItem* ReminderRow::item() const {
  return list_ != nullptr && index_.isValid() ? list_->itemFromIndex(index_) : nullptr;
}

ReminderListWidget::ReminderListWidget(QWidget* parent) : QListWidget(parent) {
  setViewportMargins(ring, ring, ring, ring);
}

void ReminderListWidget::setRow(QListWidgetItem* item, ReminderRow* row) {
  row->list_ = this;
  row->index_ = indexFromItem(item);
  setItemWidget(item, row);
}

bool ReminderListWidget::event(QEvent* event) {
  const bool handled = QListWidget::event(event);
  if (event->type() == QEvent::Paint) form::paintFocusRing(this);
  return handled;
}

void ReminderListWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (hasFocus())
    QListWidget::currentChanged(current, previous);
  else
    QAbstractItemView::currentChanged(current, previous);
}

void ReminderListWidget::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!hasFocus() || currentRow() < 0) return;
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(currentRow());
        QAccessible::updateAccessibility(&focus);
      },
      Qt::QueuedConnection);
}

}  // namespace pimble
