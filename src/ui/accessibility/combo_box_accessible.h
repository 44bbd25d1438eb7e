#pragma once

#include <QAccessibleTextInterface>

#include "ui/accessibility/widget_accessible.h"

class QComboBox;

namespace pimble::accessibility {

// Every combo box, which picks from its list (none here is editable), as
// Qt reads it (its choice as its name and value, its list as its child,
// its press opening the list), with its choice as its text too, where a
// screen reader looks for a closed box's value: Qt's bridge has no
// selection to offer it in the list. How a box follows its choice for
// assistive technology is the box's own (ChoiceBox, ui/choice_box.h).
class ComboBoxAccessible : public WidgetAccessible, public QAccessibleTextInterface {
 public:
  explicit ComboBoxAccessible(QComboBox* box);

  void* interface_cast(QAccessible::InterfaceType type) override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& action) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // Its text, read only, without a caret or a selection.
  void selection(int, int* start, int* end) const override;
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override;
  int characterCount() const override;
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override;

 private:
  QComboBox* box() const;
};

}  // namespace pimble::accessibility
