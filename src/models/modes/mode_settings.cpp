/*
 * Writes the mode settings as one JSON object, with the schedule and the bedtime nudge as nested
 * values, and reads them back. Each absent key keeps its default, so a missing overrideUntil stays
 * empty.
 */
#include "models/modes/mode_settings.h"

namespace pimble {

Json ModeSettings::toJson() const {
  Json j = Json::object();
  writeField(j, "manualMode", manualMode);
  writeField(j, "overrideUntil", overrideUntil);
  writeField(j, "schedule", schedule);
  writeField(j, "bedtime", bedtime);
  return j;
}

ModeSettings ModeSettings::fromJson(const Json& j) {
  requireObject(j);
  ModeSettings s;
  readField(j, "manualMode", s.manualMode);
  readField(j, "overrideUntil", s.overrideUntil);
  readField(j, "schedule", s.schedule);
  readField(j, "bedtime", s.bedtime);
  return s;
}

}  // namespace pimble
