#pragma once

#include "ui/accessibility/widget_accessible.h"

class QAbstractButton;

namespace pimble::accessibility {

// A widget read as another role than its class gives it (setRole and its
// kin): a page tab, a radio button, a notification, an alert, one element
// of text. A button keeps its text for a name, tells whether it is on (a
// page tab whether it is chosen), and its press does what a click does; a
// button that opens a menu opens it; a choice among buttons is labelled by
// their group.
class RoleAccessible : public WidgetAccessible {
 public:
  RoleAccessible(QWidget* widget, QAccessible::Role role, bool single, bool menu);

  QString text(QAccessible::Text t) const override;
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match = QAccessible::AllRelations) const override;
  QAccessible::State state() const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QStringList actionNames() const override;
  void doAction(const QString& action) override;

 private:
  QAbstractButton* button() const;
  QAbstractButton* menuButton() const;

  bool single_;
  bool menu_;
};

}  // namespace pimble::accessibility
