/*
 * Writes an intention to a JSON object and reads it back. Where a key is absent, the reader fills
 * the field from values it has already read, so a partial record still gives a usable intention.
 */
#include "models/awareness/intention.h"

#include <algorithm>

namespace pimble {

Json Intention::toJson() const {
  Json j = Json::object();
  writeField(j, "id", id);
  writeField(j, "bundleID", bundleID);
  writeField(j, "appName", appName);
  writeField(j, "purpose", purpose);
  writeField(j, "minutes", minutes);
  writeField(j, "returnTo", returnTo);
  writeField(j, "startedAt", startedAt);
  writeField(j, "activeSeconds", activeSeconds);
  writeField(j, "dueAtSeconds", dueAtSeconds);
  writeField(j, "checkIns", checkIns);
  writeField(j, "visited", visited);
  writeField(j, "isSession", isSession);
  writeField(j, "status", status);
  return j;
}

Intention Intention::fromJson(const Json& j) {
  requireObject(j);
  Intention i;
  readField(j, "id", i.id);
  // bundleID is the one required key, and it also stands in as the appName when that key is
  // absent.
  i.bundleID = readRequired<std::string>(j, "bundleID");
  i.appName = i.bundleID;
  readField(j, "appName", i.appName);
  readField(j, "purpose", i.purpose);
  readField(j, "minutes", i.minutes);
  // The clamp runs after reading, so a stored 0 or negative minute count becomes 1, and the
  // derived due time is then at least 60 seconds.
  i.minutes = std::max<std::int64_t>(i.minutes, 1);
  readField(j, "returnTo", i.returnTo);
  // Set to the reading time first; this holds only when the record has no startedAt.
  i.startedAt = systemNow();
  readField(j, "startedAt", i.startedAt);
  readField(j, "activeSeconds", i.activeSeconds);
  // A negative stored active time is raised to 0 before it decides visited below.
  i.activeSeconds = std::max(i.activeSeconds, 0.0);
  // In double: a huge stored minute count cannot overflow.
  i.dueAtSeconds = static_cast<double>(i.minutes) * 60.0;
  // A stored dueAtSeconds overrides the derived one. With 20 minutes and no key, the due time is
  // 1200 seconds.
  readField(j, "dueAtSeconds", i.dueAtSeconds);
  readField(j, "checkIns", i.checkIns);
  // Without a visited key, any positive active time counts as visited.
  i.visited = i.activeSeconds > 0;
  readField(j, "visited", i.visited);
  readField(j, "isSession", i.isSession);
  readField(j, "status", i.status);
  return i;
}

}  // namespace pimble
