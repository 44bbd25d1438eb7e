#include "ui/accessibility/spin_field_accessible.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

namespace pimble::accessibility {

SpinFieldAccessible::SpinFieldAccessible(QAbstractSpinBox* field, SteppedField* values)
    : WidgetAccessible(field, QAccessible::SpinBox), values_(values) {}

QAbstractSpinBox* SpinFieldAccessible::field() const {
  return static_cast<QAbstractSpinBox*>(widget());
}

QAccessibleTextInterface* SpinFieldAccessible::shown() const {
  QLineEdit* edit = field()->findChild<QLineEdit*>(QStringLiteral("qt_spinbox_lineedit"));
  QAccessibleInterface* a = edit != nullptr ? QAccessible::queryAccessibleInterface(edit) : nullptr;
  return a != nullptr ? a->textInterface() : nullptr;
}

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

// The text: the line edit's, which shows it.
void SpinFieldAccessible::selection(int index, int* start, int* end) const {
  if (QAccessibleTextInterface* t = shown()) return t->selection(index, start, end);
  *start = *end = 0;
}
int SpinFieldAccessible::selectionCount() const {
  QAccessibleTextInterface* t = shown();
  return t != nullptr ? t->selectionCount() : 0;
}
void SpinFieldAccessible::addSelection(int start, int end) {
  if (QAccessibleTextInterface* t = shown()) t->addSelection(start, end);
}
void SpinFieldAccessible::removeSelection(int index) {
  if (QAccessibleTextInterface* t = shown()) t->removeSelection(index);
}
void SpinFieldAccessible::setSelection(int index, int start, int end) {
  if (QAccessibleTextInterface* t = shown()) t->setSelection(index, start, end);
}
int SpinFieldAccessible::cursorPosition() const {
  QAccessibleTextInterface* t = shown();
  return t != nullptr ? t->cursorPosition() : 0;
}
void SpinFieldAccessible::setCursorPosition(int position) {
  if (QAccessibleTextInterface* t = shown()) t->setCursorPosition(position);
}
QString SpinFieldAccessible::text(int start, int end) const {
  QAccessibleTextInterface* t = shown();
  return t != nullptr ? t->text(start, end) : QString();
}
int SpinFieldAccessible::characterCount() const {
  QAccessibleTextInterface* t = shown();
  return t != nullptr ? t->characterCount() : 0;
}
QRect SpinFieldAccessible::characterRect(int offset) const {
  QAccessibleTextInterface* t = shown();
  return t != nullptr ? t->characterRect(offset) : QRect();
}
int SpinFieldAccessible::offsetAtPoint(const QPoint& point) const {
  QAccessibleTextInterface* t = shown();
  return t != nullptr ? t->offsetAtPoint(point) : -1;
}
void SpinFieldAccessible::scrollToSubstring(int start, int end) {
  if (QAccessibleTextInterface* t = shown()) t->scrollToSubstring(start, end);
}
QString SpinFieldAccessible::attributes(int offset, int* start, int* end) const {
  if (QAccessibleTextInterface* t = shown()) return t->attributes(offset, start, end);
  *start = *end = 0;
  return {};
}

}  // namespace pimble::accessibility
