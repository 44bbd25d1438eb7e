/*
 * Turns durations into the short texts and spoken phrases shown to the user. shortText counts
 * whole minutes with one minute as the floor. spentText and spentWords build on it, while compact
 * and minutes work directly in whole minutes.
 */
#include "models/time/duration_text.h"

#include <algorithm>
#include <cmath>

namespace pimble::DurationText {

std::string shortText(double seconds) {
  double whole = std::trunc(seconds / 60.0);
  // NaN fails the comparison and reads as one minute as well.
  if (!(whole >= 1)) whole = 1;
  // Capping before the cast keeps the conversion defined for huge or infinite inputs.
  const auto m = static_cast<std::int64_t>(std::min(whole, 9.0e18));
  if (m < 60) return std::to_string(m) + " min";
  const auto h = m / 60;
  const auto r = m % 60;
  // 120 minutes gives "2 h". 90 minutes gives h = 1 and r = 30, which reads "1 h 30 min".
  if (r == 0) return std::to_string(h) + " h";
  return std::to_string(h) + " h " + std::to_string(r) + " min";
}

std::string spentText(double seconds) {
  // NaN fails the comparison too.
  return seconds >= 60 ? shortText(seconds) : "\u2014";
}

std::string spentWords(double seconds) {
  return seconds >= 60 ? shortText(seconds) : "less than a minute";
}

std::string compact(std::int64_t minutes) {
  // Negative counts also take this branch, so -5 gives "-5m".
  if (minutes <= 59) return std::to_string(minutes) + "m";
  const auto h = minutes / 60;
  const auto r = minutes % 60;
  if (r == 0) return std::to_string(h) + "h";
  return std::to_string(h) + "h" + std::to_string(r);
}

std::string minutes(std::int64_t count, std::string_view word) {
  std::string text = std::to_string(count) + " ";
  if (!word.empty()) text.append(word).append(" ");
  return text + (count == 1 ? "minute" : "minutes");
}

}  // namespace pimble::DurationText
