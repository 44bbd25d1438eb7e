#pragma once

#include <QAccessibleWidget>
#include <QList>

namespace pimble::accessibility {

// Qt's answer for a plain widget, less its decorations (Decoration), with
// the titles setLabel ties: the base of every answer of ours, and the
// answer for a plain widget that holds a decoration.
class WidgetAccessible : public QAccessibleWidget {
 public:
  explicit WidgetAccessible(QWidget* widget, QAccessible::Role role = QAccessible::Client);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  // Qt's relations, and those of titles tied by setLabel.
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match = QAccessible::AllRelations) const override;

 protected:
  // The child widgets assistive technology meets, in Qt's order: made
  // anew only once the widget's children have changed.
  const QList<QWidget*>& elements() const;

 private:
  mutable QObjectList children_;
  mutable QList<QWidget*> elements_;
};

}  // namespace pimble::accessibility
