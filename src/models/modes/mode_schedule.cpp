/*
 * Works out which awareness mode a moment falls in and when that mode next changes, and converts
 * the schedule to and from JSON. mode tests night first, then work on a work day, and otherwise
 * gives relax. nextBoundary finds the nearest window edge, then scans the calendar's turning
 * points up to it for an earlier change of mode.
 */
#include "models/modes/mode_schedule.h"

#include "models/modes/quiet_hours.h"

namespace pimble {

AwarenessMode ModeSchedule::mode(Date date, const Calendar& calendar) const {
  const int m = calendar.minuteOfDay(date);
  // Night is tested first, so where the night and work windows overlap the result is night.
  if (windowContains(nightStartMinutes, nightEndMinutes, m)) return AwarenessMode::night;
  // Work needs both a listed weekday and the work window. For example, weekday 7 at 10:00 with the
  // default days 2 to 6 gives relax.
  if (workDays.contains(calendar.weekday(date)) &&
      windowContains(workStartMinutes, workEndMinutes, m))
    return AwarenessMode::work;
  return AwarenessMode::relax;
}

std::optional<Date> ModeSchedule::nextBoundary(Date date, const Calendar& calendar) const {
  std::optional<Date> best;
  for (const std::int64_t edge :
       {workStartMinutes, workEndMinutes, nightStartMinutes, nightEndMinutes}) {
    // Splits minutes into hour and minute, so 1320 becomes 22 and 0.
    const auto next = calendar.nextDate(date, edge / 60, edge % 60);
    // Keeps the earliest edge. An edge for which the calendar finds no next date is left out.
    if (next && (!best || *next < *best)) best = next;
  }
  // The mode changes nowhere but at these moments; only a change before the
  // next edge matters (without edges, a week holds every weekday).
  const AwarenessMode current = mode(date, calendar);
  const Date until = best.value_or(addSeconds(date, 8 * 86400.0));
  for (const Date moment : calendar.turningPoints(
           date, until, {workStartMinutes, workEndMinutes, nightStartMinutes, nightEndMinutes})) {
    // The first turning point whose mode differs from the current one is returned ahead of the
    // edge.
    if (mode(moment, calendar) != current) return moment;
  }
  // No earlier change was found, so the result is the nearest edge even if the mode stays the same
  // there, or nothing when no edge was found.
  return best;
}

Json ModeSchedule::toJson() const {
  Json j = Json::object();
  writeField(j, "isEnabled", isEnabled);
  writeField(j, "workDays", workDays);
  writeField(j, "workStartMinutes", workStartMinutes);
  writeField(j, "workEndMinutes", workEndMinutes);
  writeField(j, "nightStartMinutes", nightStartMinutes);
  writeField(j, "nightEndMinutes", nightEndMinutes);
  return j;
}

ModeSchedule ModeSchedule::fromJson(const Json& j) {
  requireObject(j);
  ModeSchedule s;
  readField(j, "isEnabled", s.isEnabled);
  readField(j, "workDays", s.workDays);
  readField(j, "workStartMinutes", s.workStartMinutes);
  readField(j, "workEndMinutes", s.workEndMinutes);
  readField(j, "nightStartMinutes", s.nightStartMinutes);
  readField(j, "nightEndMinutes", s.nightEndMinutes);
  return s;
}

}  // namespace pimble
