/*
 * Decides whether the character speaks a short line at a given moment, and which line, keeping
 * what it said in memory. line first applies the hard stops: the setting is off, the owner blocks
 * it, there was a recent interaction, or too little time has passed since the last line. It then
 * picks one table: a cheer after a resolved reminder, a day greeting once per calendar day, a
 * welcome back after a long absence, or a break nudge or cute line. pick draws from that table,
 * avoiding recent lines, and memory changes only when a line is returned.
 */
#include "models/character/greeting_director.h"

#include <algorithm>
#include <cmath>

#include "models/character/day_part.h"
#include "models/character/greeting_lines.h"

namespace pimble {

namespace {
constexpr double kSpacingSeconds = 9000;  // 2.5 hours between any two lines
// Absence needed before a return earns a welcome back: 30 minutes.
constexpr double kWelcomeBackAwaySeconds = 1800;
// A break this close, 15 minutes or less away, may be nudged about.
constexpr double kNudgeReachSeconds = 900;
constexpr size_t kRecentLines = 6;

// A draw outside [0, 1) from a faulty source must not pick past the end.
double draw(const GreetingDirector::Uniform& uniform) {
  // With no source the draw is 0, which passes every probability check in line.
  const double r = uniform ? uniform() : 0.0;
  // nextafter(1, 0) is the largest double below 1, so draw × n in pick stays under n. NaN and
  // infinities count as 0.
  return std::isfinite(r) ? std::clamp(r, 0.0, std::nextafter(1.0, 0.0)) : 0.0;
}
}  // namespace

Json GreetingDirector::Memory::toJson() const {
  Json j = Json::object();
  writeField(j, "lastShownAt", lastShownAt);
  writeField(j, "lastGreetingDay", lastGreetingDay);
  writeField(j, "recent", recent);
  return j;
}

GreetingDirector::Memory GreetingDirector::Memory::fromJson(const Json& j) {
  requireObject(j);
  Memory m;
  readField(j, "lastShownAt", m.lastShownAt);
  readField(j, "lastGreetingDay", m.lastGreetingDay);
  // Unlike the other keys, recent must be present.
  m.recent = readRequired<std::vector<std::string>>(j, "recent");
  return m;
}

std::int64_t GreetingDirector::dayNumber(Date date, const Calendar& calendar) {
  const auto c = calendar.components(date);
  // Month 3 and day 5 add 305 to year × 10000, so the number grows with the date and changes once
  // per calendar day.
  return std::int64_t{c.year} * 10000 + c.month * 100 + c.day;
}

std::optional<std::string> GreetingDirector::line(const Moment& moment, const Context& context,
                                                  const Uniform& uniform) {
  // These checks come before anything else and leave memory untouched.
  if (context.setting == TinyMessages::off || context.blocked || context.recentlyInteracted)
    return std::nullopt;
  if (memory.lastShownAt) {
    // Either way round: a remembered time far in the future (clock set back,
    // edited file) must not silence the character for good.
    const double since = secondsSince1970(context.now) - secondsSince1970(*memory.lastShownAt);
    if (std::fabs(since) < kSpacingSeconds) return std::nullopt;
  }
  const std::int64_t today = dayNumber(context.now, context.calendar);
  // Only greetingsAndNudges allows cheers, nudges and cute lines. Day greetings and welcome backs
  // need only a setting other than off.
  const bool nudges = context.setting == TinyMessages::greetingsAndNudges;

  const std::vector<std::string>* table = nullptr;
  bool dayGreeting = false;
  if (moment.kind == Moment::Kind::reminderResolved) {
    // A resolved reminder brings a cheer 40 percent of the time and never falls through to a
    // greeting.
    if (!nudges || draw(uniform) >= 0.4) return std::nullopt;
    table = &GreetingLines::cheer();
  } else {
    const auto part = dayPart(context.calendar.hour(context.now));
    // The day greeting is tried first, and only in hours that have a day part, so from 1 to 4 the
    // day's first greeting waits while other lines may still be said.
    if (memory.lastGreetingDay != today && part) {
      table = &GreetingLines::greeting(*part);
      dayGreeting = true;
    } else if (moment.kind == Moment::Kind::returned &&
               moment.awaySeconds >= kWelcomeBackAwaySeconds) {
      table = &GreetingLines::welcomeBack();
    } else {
      if (!nudges) return std::nullopt;
      if (const auto& next = context.nextBreak) {
        const double ahead = secondsSince1970(next->at) - secondsSince1970(context.now);
        // A nudge comes only for a break still in the future and at most 15 minutes away, with
        // even odds.
        if (ahead > 0 && ahead <= kNudgeReachSeconds && draw(uniform) < 0.5)
          table = &GreetingLines::nudge(next->kind);
      }
      // The cute line is tried only at launch and only when no nudge was chosen, at 35 percent,
      // with a fresh draw.
      if (!table && moment.kind == Moment::Kind::launch && draw(uniform) < 0.35)
        table = &GreetingLines::cute();
      if (!table) return std::nullopt;
    }
  }

  auto said = pick(*table, uniform);
  // pick returns nothing only for an empty table, and memory then stays as it was.
  if (!said) return std::nullopt;
  memory.lastShownAt = context.now;
  // Only a day greeting marks the day, so a welcome back said first does not use up that day's
  // greeting.
  if (dayGreeting) memory.lastGreetingDay = today;
  memory.recent.push_back(*said);
  // Trimming from the front keeps the newest six; with seven entries, the oldest is dropped.
  if (memory.recent.size() > kRecentLines)
    memory.recent.erase(memory.recent.begin(),
                        memory.recent.end() - static_cast<std::ptrdiff_t>(kRecentLines));
  return said;
}

std::optional<std::string> GreetingDirector::pick(const std::vector<std::string>& lines,
                                                  const Uniform& uniform) const {
  // Lines among the recent six are set aside; if that leaves none, every line of the table is
  // eligible again.
  std::vector<const std::string*> candidates;
  for (const auto& l : lines)
    if (std::find(memory.recent.begin(), memory.recent.end(), l) == memory.recent.end())
      candidates.push_back(&l);
  if (candidates.empty())
    for (const auto& l : lines) candidates.push_back(&l);
  if (candidates.empty()) return std::nullopt;
  // With three candidates, a draw of 0.7 gives index 2; the min guards against rounding at the top
  // edge.
  const auto index = static_cast<size_t>(draw(uniform) * static_cast<double>(candidates.size()));
  return *candidates[std::min(index, candidates.size() - 1)];
}

}  // namespace pimble
