/*
 * Looks up one kind's done count by its case name, and gives 0 when the day has no entry.
 */
#include "models/progress/day_summary.h"

namespace pimble {

std::int64_t DaySummary::done(ReminderKind kind) const {
  const auto it = record.done.find(std::string(enumName(kind)));
  return it == record.done.end() ? 0 : it->second;
}

}  // namespace pimble
