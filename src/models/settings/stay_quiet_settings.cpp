/*
 * Converts the hold-back settings to and from JSON; on reading, a missing or null key keeps the
 * struct's default.
 */
#include "models/settings/stay_quiet_settings.h"

namespace pimble {

Json StayQuietSettings::toJson() const {
  Json j = Json::object();
  writeField(j, "fullscreen", fullscreen);
  writeField(j, "hideGlimmetInFullscreen", hideGlimmetInFullscreen);
  writeField(j, "duringCalls", duringCalls);
  return j;
}

StayQuietSettings StayQuietSettings::fromJson(const Json& j) {
  requireObject(j);
  StayQuietSettings s;
  // A policy string naming no case throws DecodeError and fails the document.
  readField(j, "fullscreen", s.fullscreen);
  readField(j, "hideGlimmetInFullscreen", s.hideGlimmetInFullscreen);
  readField(j, "duringCalls", s.duringCalls);
  return s;
}

}  // namespace pimble
