/*
 * Scales a built-in reminder's interval by a frequency preset.
 */
#include "models/reminders/reminder_frequency.h"

#include <algorithm>
#include <cmath>

#include "models/reminders/reminder.h"

namespace pimble {

std::optional<std::int64_t> minutes(ReminderFrequency frequency, ReminderKind kind) {
  // The base interval comes from the built-in list, built afresh on every call.
  const auto builtIns = Reminder::defaults();
  const auto it = std::find_if(builtIns.begin(), builtIns.end(),
                               [kind](const Reminder& r) { return r.kind == kind; });
  // custom has no built-in row, so it gets nothing.
  if (it == builtIns.end()) return std::nullopt;
  double factor = 1.0;
  switch (frequency) {
    case ReminderFrequency::gentle:
      factor = 1.5;
      break;
    case ReminderFrequency::balanced:
      factor = 1.0;
      break;
    case ReminderFrequency::frequent:
      factor = 0.75;
      break;
  }
  // std::round takes halves away from zero: 4.5 steps of 5 minutes become 5.
  const double steps = std::round(static_cast<double>(it->intervalMinutes) * factor / 5.0);
  // For example, water at 45 × 0.75 = 33.75 gives 6.75 steps, which round to 7, so 35. The gentle
  // preset gives 45 × 1.5 = 67.5, which is 13.5 steps rounded to 14, so 70. No result falls below
  // 5.
  return std::max<std::int64_t>(static_cast<std::int64_t>(steps) * 5, 5);
}

}  // namespace pimble
