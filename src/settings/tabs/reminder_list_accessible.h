#pragma once

#include <QAccessibleWidget>

namespace pimble {

class ReminderRow;

// A reminder's row as assistive technology reads it: Qt's answer for the
// widget (a list item named by the title, described by its interval,
// focused as it takes the keyboard), with what a list's item has and a
// plain widget has not: whether it is chosen, and a press that chooses it
// as a click does. Its texts are its name and description, its symbol no
// element: its switch is its one child.
class ReminderRowAccessible : public QAccessibleWidget {
 public:
  explicit ReminderRowAccessible(ReminderRow* row);
  static QAccessibleInterface* make(QWidget* row);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& action) override;

 private:
  ReminderRow* row() const;
};

}  // namespace pimble
