#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pimble::DurationText {

// Seconds as "45 min", "2 h" or "1 h 30 min"; anything under a minute, a
// negative or a not-a-number value reads "1 min".
std::string shortText(double seconds);

// Time spent, as shown beside its title: "—" under a minute (a negative or
// not-a-number value too), else as shortText.
std::string spentText(double seconds);
// The same as a listener hears it: "less than a minute" where the text
// shows "—".
std::string spentWords(double seconds);

// Whole minutes as "45m", "2h" or "1h30"; values under 60, negative ones
// included, keep the "m" form.
std::string compact(std::int64_t minutes);

// Whole minutes as a listener hears them: "1 minute", "20 minutes", with
// `word` between number and unit when given ("1 more minute", "5 more
// minutes"). Only 1 is singular.
std::string minutes(std::int64_t count, std::string_view word = {});

}  // namespace pimble::DurationText
