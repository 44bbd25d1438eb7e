/*
 * Exposes a QComboBox as a combo box whose name, value and read-only text are all its current
 * choice, with its popup list view as its one child and a press or show-menu action that toggles
 * that popup. Each text call reads currentText afresh, so it follows the choice; caret, selection
 * and geometry requests answer nothing.
 */
#include "ui/accessibility/combo_box_accessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>
#include <algorithm>

namespace pimble::accessibility {

ComboBoxAccessible::ComboBoxAccessible(QComboBox* box)
    : WidgetAccessible(box, QAccessible::ComboBox) {}

QComboBox* ComboBoxAccessible::box() const {
  return static_cast<QComboBox*>(widget());
}

void* ComboBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return WidgetAccessible::interface_cast(type);
}

int ComboBoxAccessible::childCount() const {
  return 1;
}

QAccessibleInterface* ComboBoxAccessible::child(int index) const {
  return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
}

// A null interface, or one that wraps anything but the popup view, is no child here and gets -1.
int ComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
  return child != nullptr && child->object() == box()->view() ? 0 : -1;
}

QString ComboBoxAccessible::text(QAccessible::Text t) const {
  switch (t) {
    case QAccessible::Name:
    case QAccessible::Value:
      return box()->currentText();
    case QAccessible::Description:
      // Its tooltip shows its choice, said already as its value.
      return box()->accessibleDescription();
    case QAccessible::Accelerator:
      return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
    default:
      return WidgetAccessible::text(t);
  }
}

QAccessible::State ComboBoxAccessible::state() const {
  QAccessible::State s = WidgetAccessible::state();
  s.expandable = true;
  // Expanded is true just while the list view shows, matching the toggle in doAction.
  s.expanded = box()->view()->isVisible();
  return s;
}

QStringList ComboBoxAccessible::actionNames() const {
  return {showMenuAction(), pressAction()};
}

void ComboBoxAccessible::doAction(const QString& action) {
  if (action != showMenuAction() && action != pressAction()) return;
  // Either action toggles, so a second press closes an open list instead of opening it again.
  if (box()->view()->isVisible())
    box()->hidePopup();
  else
    box()->showPopup();
}

void ComboBoxAccessible::selection(int, int* start, int* end) const {
  *start = *end = 0;
}

QString ComboBoxAccessible::text(int start, int end) const {
  const QString shown = box()->currentText();
  start = std::clamp(start, 0, int(shown.size()));
  // A negative end means the end of the text: with "Large", start 2 and end -1 give "rge", and a
  // start of 9 clamps to 5 and gives nothing.
  end = end < 0 ? int(shown.size()) : std::clamp(end, start, int(shown.size()));
  return shown.mid(start, end - start);
}

int ComboBoxAccessible::characterCount() const {
  return int(box()->currentText().size());
}

QString ComboBoxAccessible::attributes(int, int* start, int* end) const {
  *start = 0;
  *end = characterCount();
  return {};
}

}  // namespace pimble::accessibility
