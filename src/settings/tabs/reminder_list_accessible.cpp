/*
 * Gives each reminder row its accessible interface: Qt's widget interface with the ListItem role,
 * plus a single child (the row's switch), a selectable state that follows the row's own selected
 * flag, and a press action that goes through the list's choose, as a click does.
 */
#include "settings/tabs/reminder_list_accessible.h"

#include <QCheckBox>

#include "settings/tabs/reminder_list.h"

namespace pimble {

ReminderRowAccessible::ReminderRowAccessible(ReminderRow* row)
    : QAccessibleWidget(row, QAccessible::ListItem) {}

// Casts without a check, so only a ReminderRow may be passed in.
QAccessibleInterface* ReminderRowAccessible::make(QWidget* row) {
  return new ReminderRowAccessible(static_cast<ReminderRow*>(row));
}

ReminderRow* ReminderRowAccessible::row() const {
  return static_cast<ReminderRow*>(widget());
}

int ReminderRowAccessible::childCount() const {
  return 1;
}

QAccessibleInterface* ReminderRowAccessible::child(int index) const {
  return index == 0 ? QAccessible::queryAccessibleInterface(row()->switchButton()) : nullptr;
}

int ReminderRowAccessible::indexOfChild(const QAccessibleInterface* child) const {
  // Null, or any interface but the switch's, gives -1.
  return child != nullptr && child->object() == row()->switchButton() ? 0 : -1;
}

QAccessible::State ReminderRowAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.selectable = true;
  s.selected = row()->isSelected();
  return s;
}

QStringList ReminderRowAccessible::actionNames() const {
  return {pressAction()};
}

void ReminderRowAccessible::doAction(const QString& action) {
  // Other action names do nothing; so does a press once the list is gone, since the row holds it
  // in a QPointer that turns null.
  if (action == pressAction() && row()->list() != nullptr) row()->list()->choose(row());
}

}  // namespace pimble
