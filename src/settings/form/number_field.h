#pragma once

#include <QSpinBox>

namespace pimble {

// A number field of the settings. Its arrows, Up, Down, Page Up and Page
// Down step from the number it shows, also one typed and not yet entered;
// a typed text the field would refuse steps from the stored number.
// Assistive technology reads it through Qt's own spin-box interface, whose
// step is the field's `stepSize`: its increase and decrease step from the
// stored number as Up and Down do.
class NumberField : public QSpinBox {
  Q_OBJECT
  Q_PROPERTY(int stepSize READ stepSize)

 public:
  explicit NumberField(QWidget* parent = nullptr);

  // The step that Up or Down takes from the stored number.
  int stepSize() const;

  // The typed number when the field would take it, the stored one otherwise.
  int shownValue() const;

  void stepBy(int steps) override;

 protected:
  StepEnabled stepEnabled() const override;
  // The number `steps` steps (down when negative) from `value`, in range.
  virtual int steppedBy(int value, int steps) const;
};

}  // namespace pimble
