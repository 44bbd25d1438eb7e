/*
 * Converts one day's usage record to and from a JSON object, using one key per field with the
 * field's own name, so the writer and the reader name the same keys.
 */
#include "models/awareness/day_usage.h"

namespace pimble {

Json DayUsage::toJson() const {
  Json j = Json::object();
  writeField(j, "activeSeconds", activeSeconds);
  writeField(j, "apps", apps);
  writeField(j, "checkIns", checkIns);
  writeField(j, "keptGoing", keptGoing);
  writeField(j, "finished", finished);
  writeField(j, "intentionsSet", intentionsSet);
  writeField(j, "intentionsKept", intentionsKept);
  return j;
}

// Each key is read on its own; a key the object lacks leaves that field at the struct's default of
// zero.
DayUsage DayUsage::fromJson(const Json& j) {
  requireObject(j);
  DayUsage d;
  readField(j, "activeSeconds", d.activeSeconds);
  readField(j, "apps", d.apps);
  readField(j, "checkIns", d.checkIns);
  readField(j, "keptGoing", d.keptGoing);
  readField(j, "finished", d.finished);
  readField(j, "intentionsSet", d.intentionsSet);
  readField(j, "intentionsKept", d.intentionsKept);
  return d;
}

}  // namespace pimble
