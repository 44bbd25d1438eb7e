#pragma once

#include <QTimeEdit>
#include <cstdint>

namespace pimble {

// An hour-and-minute field for a time of day kept as minutes after local
// midnight. Showing a value never reports it back: only a time the user
// picks is reported, so a stored value outside the day's range shows clamped
// and stays as it is until the user changes the field.
//
// Assistive technology reads it through Qt's own spin-box interface, which
// takes its value, range and step from the properties below: minutes after
// midnight, and the step Up and Down take in the part being edited (an
// hour, a minute, half a day). A value set through it is a time picked, so
// an increase, the value and a step, goes on past the end of a part where
// Up stops (10:59 to 11:00 in the minutes).
class TimeOfDayEdit : public QTimeEdit {
  Q_OBJECT
  Q_PROPERTY(int value READ value WRITE pick)
  Q_PROPERTY(int minimum READ minimum CONSTANT)
  Q_PROPERTY(int maximum READ maximum CONSTANT)
  Q_PROPERTY(int stepSize READ stepSize)

 public:
  explicit TimeOfDayEdit(QWidget* parent = nullptr);

  // Shows the stored value; leaves the field alone when it already shows it,
  // so that a value coming back from the model does not disturb typing.
  void setMinutes(std::int64_t minutes);
  // The value the field shows, 0…1439.
  std::int64_t minutes() const;

  void stepBy(int steps) override;

  int value() const { return static_cast<int>(minutes()); }
  static int minimum() { return 0; }
  static int maximum() { return 24 * 60 - 1; }
  int stepSize() const;
  // Shows the time and reports it picked; a time outside the day is
  // refused.
  void pick(int minutes);

 signals:
  // The user picked a time; `minutes` is hour × 60 + minute.
  void minutesPicked(std::int64_t minutes);

 protected:
  StepEnabled stepEnabled() const override;
};

}  // namespace pimble
