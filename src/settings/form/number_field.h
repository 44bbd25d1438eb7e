#pragma once

#include <QSpinBox>

#include "ui/accessibility/spin_field_accessible.h"

namespace pimble {

// A number field of the settings. Its arrows, Up, Down, Page Up and Page
// Down step from the number it shows, also one typed and not yet entered;
// a typed text the field would refuse steps from the stored number.
class NumberField : public QSpinBox, public accessibility::SteppedField {
  Q_OBJECT

 public:
  explicit NumberField(QWidget* parent = nullptr);

  // The step that Up or Down takes from the stored number.
  int stepSize() const;

  // The typed number when the field would take it, the stored one otherwise.
  int shownValue() const;

  void stepBy(int steps) override;

  int fieldValue() const override { return value(); }
  int fieldMinimum() const override { return minimum(); }
  int fieldMaximum() const override { return maximum(); }
  int fieldStep() const override { return stepSize(); }
  void setFieldValue(int value) override { setValue(value); }

 protected:
  StepEnabled stepEnabled() const override;
  // The number `steps` steps (down when negative) from `value`, in range.
  virtual int steppedBy(int value, int steps) const;
};

}  // namespace pimble
