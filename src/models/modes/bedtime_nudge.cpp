/*
 * Writes the bedtime nudge as a JSON object and reads it back. A missing key keeps that field's
 * default.
 */
#include "models/modes/bedtime_nudge.h"

namespace pimble {

Json BedtimeNudge::toJson() const {
  Json j = Json::object();
  writeField(j, "isEnabled", isEnabled);
  writeField(j, "minutes", minutes);
  return j;
}

BedtimeNudge BedtimeNudge::fromJson(const Json& j) {
  requireObject(j);
  BedtimeNudge b;
  readField(j, "isEnabled", b.isEnabled);
  readField(j, "minutes", b.minutes);
  return b;
}

}  // namespace pimble
