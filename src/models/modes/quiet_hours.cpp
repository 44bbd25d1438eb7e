/*
 * Decides whether quiet hours hold at a moment and when that answer flips, and converts the
 * settings to and from JSON. holds combines isEnabled with windowContains on the calendar's minute
 * of day. nextChange scans turning points for the first moment where holds differs, and
 * endOfCurrentWindow uses it only from inside the window.
 */
#include "models/modes/quiet_hours.h"

namespace pimble {

int QuietHours::minuteOfDay(Date date, const Calendar& calendar) {
  return calendar.minuteOfDay(date);
}

bool QuietHours::holds(Date now, const Calendar& calendar) const {
  return isEnabled && windowContains(startMinutes, endMinutes, minuteOfDay(now, calendar));
}

std::optional<Date> QuietHours::endOfCurrentWindow(Date now, const Calendar& calendar) const {
  // Outside the window there is no end to report, even when a window begins later.
  if (!holds(now, calendar)) return std::nullopt;
  return nextChange(now, calendar);
}

std::optional<Date> QuietHours::nextChange(Date now, const Calendar& calendar) const {
  // A disabled window, or an empty one whose start equals its end, never changes, so the answer is
  // nothing without any scan.
  if (!isEnabled || startMinutes == endMinutes) return std::nullopt;
  const bool inside = holds(now, calendar);
  // A window that changes at all does so within a day and a daylight-saving hour.
  for (const Date moment :
       calendar.turningPoints(now, addSeconds(now, 3 * 86400.0), {startMinutes, endMinutes})) {
    if (holds(moment, calendar) != inside) return moment;
  }
  // Reached when no turning point within the three days flips the answer.
  return std::nullopt;
}

Json QuietHours::toJson() const {
  Json j = Json::object();
  writeField(j, "isEnabled", isEnabled);
  writeField(j, "startMinutes", startMinutes);
  writeField(j, "endMinutes", endMinutes);
  return j;
}

QuietHours QuietHours::fromJson(const Json& j) {
  requireObject(j);
  QuietHours q;
  readField(j, "isEnabled", q.isEnabled);
  readField(j, "startMinutes", q.startMinutes);
  readField(j, "endMinutes", q.endMinutes);
  return q;
}

}  // namespace pimble
