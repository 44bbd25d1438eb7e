/*
 * Converts the reminder engine's saved countdowns and pause state to and from JSON. Each countdown
 * must carry nextDue, while every other key may be missing and then keeps its default. Countdowns
 * are keyed by the reminder's UUID text.
 */
#include "models/reminders/schedule_snapshot.h"

namespace pimble {

Json ReminderRuntime::toJson() const {
  Json j = Json::object();
  writeField(j, "nextDue", nextDue);
  writeField(j, "ignoreCount", ignoreCount);
  writeField(j, "waitMinutes", waitMinutes);  // left out when nothing
  return j;
}

ReminderRuntime ReminderRuntime::fromJson(const Json& j) {
  requireObject(j);
  ReminderRuntime r;
  // Unlike the readField calls, this one does not leave a missing nextDue at its default value.
  r.nextDue = readRequired<Date>(j, "nextDue");
  readField(j, "ignoreCount", r.ignoreCount);
  readField(j, "waitMinutes", r.waitMinutes);
  return r;
}

Json ScheduleSnapshot::toJson() const {
  Json j = Json::object();
  writeField(j, "savedAt", savedAt);
  writeField(j, "runtime", runtime);
  writeField(j, "pausedUntil", pausedUntil);
  writeField(j, "pausedIndefinitely", pausedIndefinitely);
  writeField(j, "frozenSince", frozenSince);
  return j;
}

ScheduleSnapshot ScheduleSnapshot::fromJson(const Json& j) {
  requireObject(j);
  ScheduleSnapshot s;
  // Taken at read time, so a file without savedAt counts as saved at the moment it is loaded.
  s.savedAt = systemNow();
  readField(j, "savedAt", s.savedAt);
  readField(j, "runtime", s.runtime);
  readField(j, "pausedUntil", s.pausedUntil);
  readField(j, "pausedIndefinitely", s.pausedIndefinitely);
  readField(j, "frozenSince", s.frozenSince);
  return s;
}

}  // namespace pimble
