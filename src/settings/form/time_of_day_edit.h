#pragma once

#include <QTimeEdit>
#include <cstdint>

namespace pimble {

// An hour-and-minute field for a time of day kept as minutes after local
// midnight. Showing a value never reports it back: only a time the user
// picks is reported, so a stored value outside the day's range shows clamped
// and stays as it is until the user changes the field.
class TimeOfDayEdit : public QTimeEdit {
  Q_OBJECT
  // What Qt's accessibility reads of a field and writes into it: the time
  // as minutes, and the step of the part being edited (an hour, a minute,
  // half a day), by which assistive technology's increase and decrease
  // move it as Up and Down do.
  Q_PROPERTY(int value READ value WRITE setValue)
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
  // One step away, as Up or Down takes it; any other time of the day is
  // taken as picked.
  void setValue(int minutes);
  static constexpr int minimum() { return 0; }
  static constexpr int maximum() { return 24 * 60 - 1; }
  int stepSize() const;

 signals:
  // The user picked a time; `minutes` is hour × 60 + minute.
  void minutesPicked(std::int64_t minutes);

 protected:
  StepEnabled stepEnabled() const override;
};

}  // namespace pimble
