/*
 * Records reminder endings as per-day counts and reads them back as day summaries, keying every
 * day with the calendar's day key. record and prune change the data, while summary and lastDays
 * only read it.
 */
#include "models/progress/progress_tracker.h"

#include <algorithm>
#include <limits>

#include "models/store/saturating.h"

namespace pimble {

std::string ProgressTracker::dayKey(Date date) const {
  return calendar.dayKey(date);
}

void ProgressTracker::record(ReminderAction action, ReminderKind kind, Date at) {
  // operator[] creates an empty record the first time a day is used.
  DayRecord& day = data.days[dayKey(at)];
  // Any action other than done or snoozed counts as skipped.
  auto& table = action == ReminderAction::done      ? day.done
                : action == ReminderAction::snoozed ? day.snoozed
                                                    : day.skipped;
  // The count is keyed by the kind's case name, the same key DaySummary::done looks up.
  auto& count = table[std::string(enumName(kind))];
  count = saturatingAdd(count, 1);
}

DaySummary ProgressTracker::summary(Date date) const {
  DaySummary s;
  s.key = dayKey(date);
  s.date = calendar.startOfDay(date);
  if (const auto it = data.days.find(s.key); it != data.days.end()) s.record = it->second;
  return s;
}

std::vector<DaySummary> ProgressTracker::lastDays(std::int64_t n, Date end) const {
  std::vector<DaySummary> out;
  // More days than the calendar holds would only repeat its first day.
  n = std::min<std::int64_t>(n, 4'000'000);
  // Counts i down from n - 1 to 0 so the oldest day comes first. For example, n = 3 gives end - 2,
  // end - 1, then end. An n of 0 or less gives an empty list.
  for (std::int64_t i = n - 1; i >= 0; --i) out.push_back(summary(calendar.addingDays(end, -i)));
  return out;
}

void ProgressTracker::prune(std::int64_t keepingDays, Date now) {
  // Negating the smallest int64 would overflow, so that one value maps to the largest instead.
  const auto back = keepingDays == std::numeric_limits<std::int64_t>::min()
                        ? std::numeric_limits<std::int64_t>::max()
                        : -keepingDays;
  const std::string cutoffKey = dayKey(calendar.addingDays(calendar.startOfDay(now), back));
  // Zero-padded year, month and day text sorts in day order, so every day before the cutoff is
  // erased and the cutoff day stays.
  std::erase_if(data.days, [&](const auto& entry) { return entry.first < cutoffKey; });
}

}  // namespace pimble
