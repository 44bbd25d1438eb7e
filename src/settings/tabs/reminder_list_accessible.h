#pragma once

#include <QPersistentModelIndex>
#include <utility>
#include <vector>

#include "ui/accessibility/widget_accessible.h"

namespace pimble {

class ReminderListWidget;
class ReminderRow;

// The Reminders tab's list as assistive technology reads it (Qt's own
// answer for a list knows only the texts the list draws, nothing of the
// widgets set on its rows): each reminder's row (ReminderRowAccessible),
// and the texts the list draws itself on rows of their own, a section's
// title as a heading, the hint under an empty section as a text. The
// keyboard's way through the rows (the current row, named by its place in
// the list) is told as Qt tells it.
class ReminderListAccessible : public accessibility::WidgetAccessible {
 public:
  explicit ReminderListAccessible(ReminderListWidget* list);
  ~ReminderListAccessible() override;
  static QAccessibleInterface* make(QWidget* list);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

 private:
  ReminderListWidget* list() const;
  // The element of a text the list draws on `row`, made once for as long
  // as the row lasts: those of rows gone are dropped as it is asked.
  QAccessibleInterface* textElement(int row) const;

  // (An index turns invalid as its row goes: no key to sort by.)
  mutable std::vector<std::pair<QPersistentModelIndex, QAccessible::Id>> texts_;
};

// A reminder's row: a list item named by the reminder's title, with its
// interval for a description and its switch inside it. Pressed, it is
// chosen, as a click on it chooses it.
class ReminderRowAccessible : public accessibility::WidgetAccessible {
 public:
  explicit ReminderRowAccessible(ReminderRow* row);
  static QAccessibleInterface* make(QWidget* row);

  QAccessibleInterface* parent() const override;
  // Its texts are its name and description; its symbol is no element.
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& action) override;

 private:
  ReminderRow* row() const;
};

}  // namespace pimble
