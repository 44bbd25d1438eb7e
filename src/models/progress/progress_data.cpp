/*
 * Writes the per-day records under the key days and reads them back. A missing key leaves no days.
 */
#include "models/progress/progress_data.h"

namespace pimble {

Json ProgressData::toJson() const {
  Json j = Json::object();
  writeField(j, "days", days);
  return j;
}

ProgressData ProgressData::fromJson(const Json& j) {
  requireObject(j);
  ProgressData p;
  readField(j, "days", p.days);
  return p;
}

}  // namespace pimble
