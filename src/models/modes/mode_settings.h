#pragma once

#include <optional>

#include "models/modes/awareness_mode.h"
#include "models/modes/bedtime_nudge.h"
#include "models/modes/mode_schedule.h"
#include "models/store/json_coding.h"
#include "models/time/date.h"

namespace pimble {

// The awareness mode chosen by hand, its schedule and the bedtime nudge.
struct ModeSettings {
  AwarenessMode manualMode = AwarenessMode::work;
  // While the schedule is on, the manual mode holds until then.
  std::optional<Date> overrideUntil;
  ModeSchedule schedule;
  BedtimeNudge bedtime;

  Json toJson() const;
  static ModeSettings fromJson(const Json& j);
  friend bool operator==(const ModeSettings&, const ModeSettings&) = default;
};

}  // namespace pimble
