/*
 * Tells assistive technology about a spin field of ours. Its value, range and step come from the
 * SteppedField given at construction, and a reader's new value goes to setFieldValue. Its text,
 * caret and selection come from the spin box's inner line edit, found by that edit's object name,
 * and offsets count that edit's characters. interface_cast is what exposes both added interfaces
 * to Qt.
 */
#include "ui/accessibility/spin_field_accessible.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <algorithm>

namespace pimble::accessibility {

SpinFieldAccessible::SpinFieldAccessible(QAbstractSpinBox* field, SteppedField* values)
    : WidgetAccessible(field, QAccessible::SpinBox), values_(values) {}

QAbstractSpinBox* SpinFieldAccessible::field() const {
  return static_cast<QAbstractSpinBox*>(widget());
}

QLineEdit* SpinFieldAccessible::shown() const {
  // A spin box has its line edit from its construction on.
  return field()->findChild<QLineEdit*>(QStringLiteral("qt_spinbox_lineedit"));
}

// Without these two answers Qt would not see the value or text interface, and a reader would get
// neither.
void* SpinFieldAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return WidgetAccessible::interface_cast(type);
}

QString SpinFieldAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return field()->text();
  return WidgetAccessible::text(t);
}

QVariant SpinFieldAccessible::currentValue() const {
  return values_->fieldValue();
}

void SpinFieldAccessible::setCurrentValue(const QVariant& value) {
  // A value that is not a whole number, or any value while the field is disabled, is ignored.
  bool ok = false;
  const int v = value.toInt(&ok);
  if (ok && field()->isEnabled()) values_->setFieldValue(v);
}

QVariant SpinFieldAccessible::maximumValue() const {
  return values_->fieldMaximum();
}

QVariant SpinFieldAccessible::minimumValue() const {
  return values_->fieldMinimum();
}

QVariant SpinFieldAccessible::minimumStepSize() const {
  return values_->fieldStep();
}

// The text: what its line edit shows, with the line edit's caret and
// selection (Qt gives the line edit of a spin box no interface of its own).
void SpinFieldAccessible::selection(int index, int* start, int* end) const {
  *start = *end = 0;
  // Only one selection exists, with index 0. Its end is its start plus the selected length, so
  // "30" selected from offset 3 gives 3 to 5.
  if (index != 0 || !shown()->hasSelectedText()) return;
  *start = shown()->selectionStart();
  *end = *start + int(shown()->selectedText().size());
}
int SpinFieldAccessible::selectionCount() const {
  return shown()->hasSelectedText() ? 1 : 0;
}
void SpinFieldAccessible::addSelection(int start, int end) {
  setSelection(0, start, end);
}
void SpinFieldAccessible::removeSelection(int index) {
  if (index == 0) shown()->deselect();
}
void SpinFieldAccessible::setSelection(int index, int start, int end) {
  // QLineEdit takes a start and a length, not an end.
  if (index == 0) shown()->setSelection(start, end - start);
}
int SpinFieldAccessible::cursorPosition() const {
  return shown()->cursorPosition();
}
void SpinFieldAccessible::setCursorPosition(int position) {
  shown()->setCursorPosition(position);
}
QString SpinFieldAccessible::text(int start, int end) const {
  const QString all = shown()->text();
  // A negative end means the end of the text. With "12:30", text(3, -1) gives "30", and text(4, 2)
  // clamps end up to 4 and gives "".
  start = std::clamp(start, 0, int(all.size()));
  end = end < 0 ? int(all.size()) : std::clamp(end, start, int(all.size()));
  return all.mid(start, end - start);
}
int SpinFieldAccessible::characterCount() const {
  return int(shown()->text().size());
}
QRect SpinFieldAccessible::characterRect(int) const {
  return {};
}
int SpinFieldAccessible::offsetAtPoint(const QPoint& point) const {
  // The point arrives in screen coordinates.
  return shown()->cursorPositionAt(shown()->mapFromGlobal(point));
}
void SpinFieldAccessible::scrollToSubstring(int, int) {}
// The whole text is one run with no attributes.
QString SpinFieldAccessible::attributes(int, int* start, int* end) const {
  *start = 0;
  *end = characterCount();
  return {};
}

}  // namespace pimble::accessibility
