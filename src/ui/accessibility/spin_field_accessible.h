#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleValueInterface>

#include "ui/accessibility/widget_accessible.h"

class QAbstractSpinBox;
class QLineEdit;

namespace pimble::accessibility {

// A field of ours that steps through whole numbers, as its own arrows and
// keys count them (a time of day counts minutes; a step may depend on what
// is being edited).
class SteppedField {
 public:
  virtual ~SteppedField() = default;
  virtual int fieldValue() const = 0;
  virtual int fieldMinimum() const = 0;
  virtual int fieldMaximum() const = 0;
  // The step Up or Down takes from the value now.
  virtual int fieldStep() const = 0;
  // A value one step away is taken as Up or Down takes it; any other as
  // picked.
  virtual void setFieldValue(int value) = 0;
};

// A spin field of ours (SteppedField), as Qt reads a spin box, but with its
// value, range and step read from the field itself, so that assistive
// technology's increase and decrease step it as Up and Down do; its text
// is the text it shows, as its own line edit tells it.
class SpinFieldAccessible : public WidgetAccessible,
                            public QAccessibleValueInterface,
                            public QAccessibleTextInterface {
 public:
  SpinFieldAccessible(QAbstractSpinBox* field, SteppedField* values);
  // The maker of a Kind for a class of such fields.
  template <class Field>
  static QAccessibleInterface* make(QWidget* field) {
    auto* f = static_cast<Field*>(field);
    return new SpinFieldAccessible(f, f);
  }

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text t) const override;

  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

 private:
  QAbstractSpinBox* field() const;
  // The line edit that shows its text.
  QLineEdit* shown() const;

  SteppedField* values_;
};

}  // namespace pimble::accessibility
