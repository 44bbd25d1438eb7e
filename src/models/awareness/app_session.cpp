/*
 * Converts an AppSession to and from JSON with one key per field. fromJson demands the bundle
 * identifier and reads every other key onto preset values.
 */
#include "models/awareness/app_session.h"

#include <algorithm>

namespace pimble {

Json AppSession::toJson() const {
  Json j = Json::object();
  writeField(j, "bundleID", bundleID);
  writeField(j, "startedAt", startedAt);
  writeField(j, "activeSeconds", activeSeconds);
  writeField(j, "lastCountedAt", lastCountedAt);
  writeField(j, "returnTo", returnTo);
  writeField(j, "nextCheckInAtSeconds", nextCheckInAtSeconds);
  writeField(j, "quietForSession", quietForSession);
  writeField(j, "checkInsShown", checkInsShown);
  return j;
}

AppSession AppSession::fromJson(const Json& j) {
  requireObject(j);
  AppSession s;
  s.bundleID = readRequired<std::string>(j, "bundleID");
  // Seeded with the load time before readField runs on the key.
  s.startedAt = systemNow();
  readField(j, "startedAt", s.startedAt);
  readField(j, "activeSeconds", s.activeSeconds);
  // Clamps a stored negative count to zero, so -12.5 becomes 0.
  s.activeSeconds = std::max(s.activeSeconds, 0.0);
  // Seeded from startedAt as just read, not from construction time, so the counting point begins
  // at the session's stored start.
  s.lastCountedAt = s.startedAt;
  readField(j, "lastCountedAt", s.lastCountedAt);
  readField(j, "returnTo", s.returnTo);
  readField(j, "nextCheckInAtSeconds", s.nextCheckInAtSeconds);
  readField(j, "quietForSession", s.quietForSession);
  readField(j, "checkInsShown", s.checkInsShown);
  return s;
}

}  // namespace pimble
