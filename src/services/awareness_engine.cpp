/*
 * Decides when to show a check-in card (for a running intention, for bedtime, or for a watched
 * application that has passed its limit) and applies the user's answer to the tracker's stored
 * data. Most entry points end in evaluate(), which refreshes the tracker, prunes once per day,
 * recomputes the mode, and then either arms a timer for the soonest wake date or delivers the
 * first due card. Only one card is active at a time: while `active_` is set nothing new is built,
 * and respond() clears it, routes the answer by card kind, asks the owner to persist and evaluates
 * again. The mode (`mode_`) selects each application's limit, so it is recomputed before any card
 * is chosen. Tracker changes and engine changes both reach the owner through onNeedsPersist.
 */
#include "services/awareness_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "models/awareness/check_in_copy.h"
#include "models/store/saturating.h"
#include "services/app_catalog.h"

namespace pimble {
namespace {

// Negative when `to` is earlier than `from`; callers compare it against their second-valued
// limits.
double secondsBetween(Date from, Date to) {
  return (to - from).count();
}

// Counters read from a file may sit at their limit; they stay there.
void increment(std::int64_t& counter) {
  counter = saturatingAdd(counter, 1);
}

// Minutes as seconds without integer overflow.
double minutesToSeconds(std::int64_t minutes) {
  // The conversion to double happens before the multiplication, so a stored 2e17 minutes gives
  // 1.2e19 seconds, which is past the int64 maximum of about 9.2e18.
  return static_cast<double>(minutes) * 60.0;
}

std::optional<Date> earliest(const std::vector<Date>& dates) {
  // An empty list yields none, so arm() passes "no wake" rather than a date.
  if (dates.empty()) return std::nullopt;
  return *std::min_element(dates.begin(), dates.end());
}

bool isBlank(std::uint32_t c) {
  // The ASCII range '\t'..'\r' covers tab, line feed, vertical tab, form feed and carriage return;
  // the other values are a fixed list of Unicode space and separator code points.
  return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// White space and line breaks (ASCII and Unicode) cut from both ends.
std::string trimmed(const std::string& text) {
  // Decodes the code point starting at i; length 0 when malformed.
  auto decode = [&](std::size_t i, std::size_t& length) -> std::uint32_t {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      length = 1;
      return b0;
    }
    // The lead byte's high bits give the sequence length: 110xxxxx gives 2, 1110xxxx gives 3,
    // 11110xxx gives 4. A continuation byte or a higher byte gives 0, and so does a sequence that
    // runs past the end of the text.
    length = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
      length = 0;
      return 0;
    }
    // 0x7F >> length keeps the lead byte's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    // For C3 A9 this gives (0x03 << 6) | 0x29 = 0xE9. The low six bits of each following byte are
    // used without checking their pattern.
    std::uint32_t c = b0 & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (text[i + k] & 0x3F);
    return c;
  };
  // The leading trim stops at the first non-blank or malformed code point, so text that starts
  // with a malformed byte keeps everything from that byte on.
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = 0;
    const auto c = decode(begin, length);
    if (length == 0 || !isBlank(c)) break;
    begin += length;
  }
  // Walk forward, remembering where the last non-blank code point ends.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    std::size_t length = 0;
    const auto c = decode(i, length);
    if (length == 0) length = 1;  // a stray byte is kept as content
    if (length == 1 && static_cast<unsigned char>(text[i]) >= 0x80) {
      end = i + 1;
    } else if (!isBlank(c)) {
      end = i + length;
    }
    i += length;
  }
  // When the text is all blank, begin reaches the end and end equals begin, giving an empty
  // string.
  return text.substr(begin, end - begin);
}

}  // namespace

// With an empty Environment every hook is absent: the time comes from systemNow(), idle time is 0,
// there are no blockers, and arm() schedules nothing.
AwarenessEngine::AwarenessEngine() : AwarenessEngine(Environment{}) {}

AwarenessEngine::AwarenessEngine(Environment environment) : environment_(std::move(environment)) {
  // The tracker receives its share of the hooks through the same path that later updates use. The
  // member is passed by copy, so it is reassigned to an equal value.
  setEnvironment(environment_);
  // The tracker is a member: it never outlives the engine it calls back.
  tracker_.isReturnCandidate = [this](const AppIdentity& app) { return isReturnCandidate(app); };
  // Every tracker change becomes a persist request to the owner.
  tracker_.onChange = [this] {
    if (onNeedsPersist) onNeedsPersist();
  };
}

void AwarenessEngine::setEnvironment(Environment environment) {
  environment_ = std::move(environment);
  ActivityTracker::Environment env;
  // now, idleSeconds and isPlayingMedia are copied only when set, otherwise the tracker keeps its
  // Environment's default-constructed values; calendar and steadyNow are always copied.
  if (environment_.now) env.now = environment_.now;
  if (environment_.idleSeconds) env.idleSeconds = environment_.idleSeconds;
  if (environment_.isPlayingMedia) env.isPlayingMedia = environment_.isPlayingMedia;
  env.calendar = environment_.calendar;
  env.steadyNow = environment_.steadyNow;
  tracker_.environment = std::move(env);
}

Date AwarenessEngine::now() const {
  // An injected clock is passed through clampDate; without one, the system time is used.
  return environment_.now ? clampDate(environment_.now()) : systemNow();
}

double AwarenessEngine::idleNow() const {
  const double idle = environment_.idleSeconds ? environment_.idleSeconds() : 0.0;
  // A NaN or negative idle time counts as 0, meaning the user is active; this matters for the
  // bedtime idle test.
  return std::isnan(idle) || idle < 0 ? 0.0 : idle;
}

std::string AwarenessEngine::clock(Date date) const {
  // Without a formatter the text is the hour unpadded plus a two-digit minute: 9:05 gives "9:05"
  // and 21:30 gives "21:30".
  if (environment_.clockString) return environment_.clockString(date);
  const auto c = environment_.calendar.components(date);
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", c.hour, c.minute);
  return text;
}

void AwarenessEngine::trackerChanged() {
  // Engine-side changes go through the tracker's hook, so they share the single persist path set
  // up in the constructor.
  if (tracker_.onChange) tracker_.onChange();
}

void AwarenessEngine::arm(const std::vector<Date>& wakes) {
  // Without an arm hook, no wake is scheduled at all.
  if (environment_.arm) environment_.arm(earliest(wakes));
}

// ---------------------------------------------------------------- mode

AwarenessMode AwarenessEngine::computeMode(Date t) const {
  const auto& m = modeSettings_;
  // With the schedule off, only the hand-picked mode counts. With it on, the hand-picked mode wins
  // until overrideUntil, and after that the schedule's mode at t applies.
  if (!m.schedule.isEnabled) return m.manualMode;
  if (m.overrideUntil && t < *m.overrideUntil) return m.manualMode;
  return m.schedule.mode(t, environment_.calendar);
}

void AwarenessEngine::recomputeMode(Date t) {
  const AwarenessMode next = computeMode(t);
  // onModeChange fires only when the mode actually differs from the current one.
  if (next == mode_) return;
  mode_ = next;
  if (onModeChange) onModeChange(mode_);
}

std::optional<Date> AwarenessEngine::nextModeWake(Date after) const {
  const auto& m = modeSettings_;
  // A manual mode never changes with time, so it needs no wake. An override end counts only while
  // it is still ahead.
  if (!m.schedule.isEnabled) return std::nullopt;
  std::vector<Date> candidates;
  if (m.overrideUntil && *m.overrideUntil > after) candidates.push_back(*m.overrideUntil);
  if (auto b = m.schedule.nextBoundary(after, environment_.calendar)) candidates.push_back(*b);
  return earliest(candidates);
}

std::optional<Date> AwarenessEngine::overrideEnd(const ModeSchedule& schedule, Date date,
                                                 const Calendar& calendar) {
  // Gives the first schedule boundary after `date` whose mode differs from the mode at `date`.
  // Example: a schedule of work 9–17 and relax after; picking a mode at 10:00 returns 17:00. With
  // no boundary at all, the result is none.
  if (!schedule.isEnabled) return std::nullopt;
  const AwarenessMode start = schedule.mode(date, calendar);
  Date cursor = date;
  std::optional<Date> lastExamined;
  // At most 40 boundaries are examined, so a schedule whose boundaries all keep the same mode
  // still ends the loop.
  for (int i = 0; i < 40; ++i) {
    const auto next = schedule.nextBoundary(cursor, calendar);
    if (!next) break;
    if (schedule.mode(*next, calendar) != start) return next;
    lastExamined = next;
    cursor = *next;
  }
  // No boundary changed the mode: the hand-picked mode still holds until the
  // last boundary looked at, rather than not at all.
  return lastExamined;
}

// ---------------------------------------------------------------- life cycle

void AwarenessEngine::start(const AwarenessSettings& settings, const ModeSettings& modes,
                            const std::optional<AppIdentity>& frontmost) {
  takeMode(modes);
  apply(settings, modes, false);
  tracker_.appActivated(frontmost);
  pruneIfNewDay();
  if (onModeChange) onModeChange(mode_);
  evaluate();
}

void AwarenessEngine::takeMode(const ModeSettings& modes) {
  modeSettings_ = modes;
  mode_ = computeMode(now());
}

void AwarenessEngine::apply(const AwarenessSettings& settings, const ModeSettings& modes,
                            bool evaluateNow) {
  // A changed retention clears the pruned-day marker, so the next pruneIfNewDay() prunes again the
  // same day with the new value.
  if (settings.retentionDays != settings_.retentionDays) lastPrunedDay_.reset();
  settings_ = settings;
  modeSettings_ = modes;
  // The session gap is at least one minute: 0 or a negative value becomes 60 seconds.
  tracker_.sessionGap = minutesToSeconds(std::max<std::int64_t>(settings_.sessionGapMinutes, 1));
  std::set<std::string> watched;
  for (const auto& app : settings_.apps)
    if (app.isEnabled) watched.insert(app.bundleID);
  tracker_.setWatched(watched);
  tracker_.setEnabled(settings_.isEnabled);
  // A card already on screen is dropped, without any effect, when its application, watching or
  // bedtime no longer applies.
  if (active_ && !stillApplies(*active_)) active_.reset();
  if (evaluateNow) evaluate();
}

void AwarenessEngine::evaluate() {
  const Date t = now();
  // The tracker is refreshed before anything reads active seconds. The mode is recomputed before
  // dueCheckIn() because each limit depends on it.
  tracker_.refresh();
  pruneIfNewDay();
  recomputeMode(t);

  std::vector<Date> wakes;
  if (auto d = tracker_.nextRefreshDate()) wakes.push_back(*d);
  if (auto d = nextModeWake(t)) wakes.push_back(*d);

  // Nothing new while a check-in waits for its answer.
  if (active_) {
    arm(wakes);
    return;
  }
  // dueCheckIn() may append wakes, such as the moment an application reaches its limit or when a
  // bedtime snooze ends.
  const auto due = dueCheckIn(t, wakes);
  if (!due) {
    arm(wakes);
    return;
  }
  auto blockers = environment_.blockers ? environment_.blockers() : std::set<Blocker>{};
  // Only the fullscreen blocker can be waived by the setting; call, busy and paused still hold the
  // card back.
  if (settings_.checkInOverFullscreen) blockers.erase(Blocker::fullscreen);
  if (blockers.empty()) {
    deliver(*due);
    // The other wakes are dropped here because nothing new is built while the card is active; the
    // evaluate() after respond() rebuilds them.
    if (environment_.arm) environment_.arm(tracker_.nextRefreshDate());
    return;
  }
  // The waiting check-in is built afresh on a later tick.
  wakes.push_back(addSeconds(t, waitPoll));
  arm(wakes);
}

void AwarenessEngine::deliver(const CheckIn& checkIn) {
  // The card becomes active before the counters and the callback, so anything onCheckIn triggers
  // already sees it. An application card counts toward the session only when a session exists. The
  // shown count later picks the copy variant.
  active_ = checkIn;
  switch (checkIn.kind.kase) {
    case CheckIn::Kind::Case::intention:
      tracker_.updateIntention([](Intention& i) { increment(i.checkIns); });
      break;
    case CheckIn::Kind::Case::app:
      if (auto it = tracker_.data.sessions.find(checkIn.kind.bundleID);
          it != tracker_.data.sessions.end()) {
        increment(it->second.checkInsShown);
        trackerChanged();
      }
      break;
    case CheckIn::Kind::Case::bedtime:
      break;
  }
  bumpDay([](DayUsage& d) { increment(d.checkIns); });
  if (onCheckIn) onCheckIn(checkIn);
}

AwarenessEngine::Effect AwarenessEngine::respond(const CheckInResponse& response) {
  // With no card active, the answer is ignored, so a repeated answer does nothing.
  if (!active_) return Effect::none();
  // The card is copied before it is cleared, and the tracker is refreshed so the handlers measure
  // current seconds. The final evaluate() may show the next card at once.
  const CheckIn checkIn = *active_;
  active_.reset();
  const Date t = now();
  tracker_.refresh();
  Effect effect;
  switch (checkIn.kind.kase) {
    case CheckIn::Kind::Case::intention:
      effect = respondToIntention(response);
      break;
    case CheckIn::Kind::Case::bedtime:
      respondToBedtime(response, t);
      break;
    case CheckIn::Kind::Case::app:
      effect = respondToApp(checkIn, response, t);
      break;
  }
  if (onNeedsPersist) onNeedsPersist();
  evaluate();
  return effect;
}

AwarenessEngine::Effect AwarenessEngine::respondToIntention(const CheckInResponse& response) {
  using C = CheckInResponse::Case;
  switch (response.kase) {
    // remindIn extends by the chosen minutes and timedOut by 5. Done ends the intention as
    // finished, backToTask as returned, and any other answer as dismissed.
    case C::remindIn:
      extendIntention(response.minutes);
      return Effect::none();
    case C::timedOut:
      extendIntention(5);
      return Effect::none();
    case C::intentionDone:
      endIntention(Intention::Status::finished);
      return Effect::none();
    case C::backToTask: {
      // The return target is read before endIntention() clears the intention.
      const auto running = intention();
      const auto target = running ? running->returnTo : std::nullopt;
      endIntention(Intention::Status::returned);
      return target ? Effect::returnTo(*target) : Effect::none();
    }
    default:
      endIntention(Intention::Status::dismissed);
      return Effect::none();
  }
}

void AwarenessEngine::respondToBedtime(const CheckInResponse& response, Date t) {
  auto& data = tracker_.data;
  // A snooze is at least one minute, and an unanswered card snoozes 30 minutes (1800 s). Any other
  // answer marks tonight's bedtime handled: with bedtime at 22:30 and an answer at 23:10, the
  // value stored is 22:30, so dueBedtime() skips that instance.
  if (response.kase == CheckInResponse::Case::remindIn) {
    data.bedtimeSnoozedUntil =
        addSeconds(t, minutesToSeconds(std::max<std::int64_t>(response.minutes, 1)));
  } else if (response.kase == CheckInResponse::Case::timedOut) {
    data.bedtimeSnoozedUntil = addSeconds(t, 1800);
  } else if (auto instance = lastBedtimeInstance(t)) {
    // Stored as the file keeps it, so the comparison after a reload still holds.
    data.bedtimeHandled = wholeSeconds(*instance);
  }
  trackerChanged();
}

AwarenessEngine::Effect AwarenessEngine::respondToApp(const CheckIn& checkIn,
                                                      const CheckInResponse& response, Date t) {
  using C = CheckInResponse::Case;
  const std::string& id = checkIn.kind.bundleID;
  // Next-check-in points are measured on the same active-seconds scale. Example: 2400 s in,
  // "remind in 10" gives 3000 s. Without a limit for the current mode, stretch adds 30 minutes
  // (1800 s).
  const double seconds = tracker_.activeSeconds(id);
  double limit = 1800;
  if (auto app = settings_.app(id))
    if (auto minutes = limitMinutes(*app)) limit = minutesToSeconds(*minutes);
  // A cooldown of 0 or less would bring the card straight back after every
  // answer; it is used as one minute (the stored value stays).
  std::optional<double> cooldown;
  if (settings_.keepGoingCooldownMinutes)
    cooldown = minutesToSeconds(std::max<std::int64_t>(*settings_.keepGoingCooldownMinutes, 1));

  if (auto it = tracker_.data.sessions.find(id); it != tracker_.data.sessions.end()) {
    AppSession& s = it->second;
    switch (response.kase) {
      case C::remindIn:
        s.nextCheckInAtSeconds =
            seconds + minutesToSeconds(std::max<std::int64_t>(response.minutes, 1));
        break;
      case C::keepGoing:
      case C::wrapUp:
      case C::dismiss:
        // Without a cooldown setting, keepGoing, wrapUp and dismiss silence the application for
        // the rest of its session; finish falls back to 30 minutes.
        if (cooldown)
          s.nextCheckInAtSeconds = seconds + *cooldown;
        else
          s.quietForSession = true;
        break;
      case C::finish:
        s.nextCheckInAtSeconds = seconds + cooldown.value_or(1800);
        break;
      case C::stretch:
        s.nextCheckInAtSeconds = seconds + limit;
        break;
      case C::timedOut:
        s.nextCheckInAtSeconds = seconds + unansweredRetry;
        break;
      default:
        break;
    }
    trackerChanged();
  }

  // A mute stores today's day key, and dueCheckIn() compares it with the current key, so the mute
  // lapses when the day key changes.
  const std::string today = tracker_.dayKey(t);
  bumpDay([&](DayUsage& d) {
    if (response.kase == C::keepGoing) increment(d.keptGoing);
    if (response.kase == C::finish) increment(d.finished);
  });
  if (response.kase == C::muteToday) {
    tracker_.data.mutedOn[id] = today;
    trackerChanged();
  }

  switch (response.kase) {
    case C::finish:
      // Only finish, stretch and stopForApp ask the owner for an effect; finish returns to the
      // card's target when it has one.
      return checkIn.returnTo ? Effect::returnTo(*checkIn.returnTo) : Effect::none();
    case C::stretch:
      return Effect::stretch();
    case C::stopForApp:
      return Effect::stopWatching(id);
    default:
      return Effect::none();
  }
}

// Shows an application card now, ignoring the threshold, mute, session quiet and the enabled
// flags. It needs no active card, a frontmost application and a settings entry for it. Without a
// limit for the current mode, the card is written as if the limit were 30 minutes.
bool AwarenessEngine::forceCheckIn() {
  const auto& front = tracker_.frontmost();
  if (active_ || !front) return false;
  const auto app = settings_.app(front->bundleID);
  if (!app) return false;
  const auto session = tracker_.session(front->bundleID);
  CheckInCopy::Context c;
  c.bundleID = front->bundleID;
  c.appName = app->name;
  c.category = app->category;
  c.mode = mode_;
  c.tone = settings_.tone;
  c.activeSeconds = tracker_.activeSeconds(front->bundleID);
  c.limitMinutes = limitMinutes(*app).value_or(30);
  if (session) {
    c.returnTo = session->returnTo;
    c.variant = session->checkInsShown;
  }
  c.clock = clock(now());
  deliver(CheckInCopy::appCheckIn(c));
  return true;
}

void AwarenessEngine::appTerminated(const std::string& bundleID) {
  // Quitting the intention's application counts as finishing the intention.
  const auto running = intention();
  if (!running || running->bundleID != bundleID) return;
  endIntention(Intention::Status::finished);
  evaluate();
}

// ---------------------------------------------------------------- app check-ins

std::optional<std::int64_t> AwarenessEngine::limitMinutes(const WatchedApp& app) const {
  std::optional<std::int64_t> limit;
  // none means the current mode has no limit for this application, so dueCheckIn() never raises an
  // application card for it; values below 1 become 1.
  switch (mode_) {
    case AwarenessMode::work:
      limit = app.workMinutes;
      break;
    case AwarenessMode::relax:
      limit = app.relaxMinutes;
      break;
    case AwarenessMode::night:
      limit = app.nightMinutes;
      break;
  }
  if (!limit) return std::nullopt;
  return std::max<std::int64_t>(*limit, 1);
}

std::optional<CheckIn> AwarenessEngine::dueCheckIn(Date t, std::vector<Date>& wakes) {
  // Priority is intention, then bedtime, then application. The first two run even when watching is
  // turned off, and both may add wakes while returning none.
  if (auto c = dueIntention(t, wakes)) return c;
  if (auto c = dueBedtime(t, wakes)) return c;
  if (!settings_.isEnabled) return std::nullopt;
  const auto& front = tracker_.frontmost();
  if (!front) return std::nullopt;
  const std::string& id = front->bundleID;
  // While an intention runs on this application, its own rules apply.
  if (const auto running = intention(); running && running->bundleID == id) return std::nullopt;
  const auto app = settings_.app(id);
  if (!app || !app->isEnabled) return std::nullopt;
  const auto limit = limitMinutes(*app);
  if (!limit) return std::nullopt;
  if (auto it = tracker_.data.mutedOn.find(id);
      it != tracker_.data.mutedOn.end() && it->second == tracker_.dayKey(t))
    return std::nullopt;
  const auto session = tracker_.session(id);
  if (!session || session->quietForSession) return std::nullopt;
  // The threshold is the stored point from an earlier answer, or else the mode's limit. Example: a
  // 45-minute limit is 2700 s; at 2000 s while counting, a wake is set 700 s ahead, and never less
  // than one second ahead.
  const double threshold = session->nextCheckInAtSeconds.value_or(minutesToSeconds(*limit));
  const double seconds = tracker_.activeSeconds(id);
  if (seconds < threshold) {
    // The wake is set only while the tracker is counting time for this application.
    if (tracker_.isCounting(id)) wakes.push_back(addSeconds(t, std::max(threshold - seconds, 1.0)));
    return std::nullopt;
  }
  CheckInCopy::Context c;
  c.bundleID = id;
  c.appName = app->name;
  c.category = app->category;
  c.mode = mode_;
  c.tone = settings_.tone;
  c.activeSeconds = tracker_.activeSeconds(id);
  c.limitMinutes = *limit;
  if (const auto again = tracker_.session(id)) {
    c.returnTo = again->returnTo;
    c.variant = again->checkInsShown;
  }
  c.clock = clock(now());
  return CheckInCopy::appCheckIn(c);
}

bool AwarenessEngine::stillApplies(const CheckIn& checkIn) const {
  switch (checkIn.kind.kase) {
    case CheckIn::Kind::Case::app: {
      if (!settings_.isEnabled) return false;
      const auto app = settings_.app(checkIn.kind.bundleID);
      return app && app->isEnabled;
    }
    case CheckIn::Kind::Case::intention: {
      const auto running = intention();
      return running && running->id == checkIn.kind.intentionID;
    }
    case CheckIn::Kind::Case::bedtime:
      return modeSettings_.bedtime.isEnabled;
  }
  return false;
}

void AwarenessEngine::pruneIfNewDay() {
  // Pruning runs once per day key; retentionDays is clamped into int range first.
  const std::string key = tracker_.dayKey(now());
  if (lastPrunedDay_ == key) return;
  lastPrunedDay_ = key;
  tracker_.prune(static_cast<int>(std::clamp<std::int64_t>(
      settings_.retentionDays, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

void AwarenessEngine::bumpDay(const std::function<void(DayUsage&)>& change) {
  // operator[] creates today's entry when it is missing.
  change(tracker_.data.days[tracker_.dayKey(now())]);
  trackerChanged();
}

// ---------------------------------------------------------------- intentions

std::optional<Intention> AwarenessEngine::intention() const {
  const auto& i = tracker_.data.intention;
  // A stored intention with any status other than active counts as none.
  if (i && i->status == Intention::Status::active) return i;
  return std::nullopt;
}

Intention AwarenessEngine::startIntention(const ReturnTarget& target, std::int64_t minutes,
                                          const std::string& purpose,
                                          const std::optional<ReturnTarget>& returnTo,
                                          bool isSession) {
  // A running intention is ended as abandoned before the new one replaces it.
  if (intention()) endIntention(Intention::Status::abandoned);
  const Date t = now();
  Intention i;
  i.id = Uuid::generate();
  i.bundleID = target.bundleID;
  i.appName = target.name;
  i.purpose = trimmed(purpose);
  i.minutes = std::max<std::int64_t>(minutes, 1);
  // The return target is kept only when it is a different application from the one the intention
  // is about.
  if (returnTo && returnTo->bundleID != target.bundleID) i.returnTo = returnTo;
  i.startedAt = t;
  i.activeSeconds = 0;
  // The due point is counted in intention seconds from 0, so a 25-minute intention is due at 1500
  // s of intention time.
  i.dueAtSeconds = minutesToSeconds(i.minutes);
  i.checkIns = 0;
  i.visited = false;
  i.isSession = isSession;
  i.status = Intention::Status::active;
  tracker_.setIntention(i);
  bumpDay([](DayUsage& d) { increment(d.intentionsSet); });
  if (onNeedsPersist) onNeedsPersist();
  evaluate();
  return i;
}

void AwarenessEngine::endIntention(Intention::Status status) {
  const auto running = intention();
  if (!running) return;
  Intention ended = *running;
  // The ended copy carries the final seconds. An intention card that is waiting is dropped, and
  // only finished or returned intentions count as kept. Persisting happens before
  // onIntentionEnded.
  ended.activeSeconds = tracker_.intentionSeconds();
  ended.status = status;
  if (active_ && active_->kind.kase == CheckIn::Kind::Case::intention) active_.reset();
  tracker_.setIntention(std::nullopt);
  if (status == Intention::Status::finished || status == Intention::Status::returned)
    bumpDay([](DayUsage& d) { increment(d.intentionsKept); });
  if (onNeedsPersist) onNeedsPersist();
  if (onIntentionEnded) onIntentionEnded(ended, status);
}

void AwarenessEngine::extendIntention(std::int64_t minutes) {
  if (!intention()) return;
  const double seconds = tracker_.intentionSeconds();
  const double more = minutesToSeconds(std::max<std::int64_t>(minutes, 1));
  // The new due point is measured from the current seconds, not added to the old one: at 1500 s,
  // remindIn 10 gives 2100 s.
  tracker_.updateIntention([&](Intention& i) { i.dueAtSeconds = seconds + more; });
  evaluate();
}

void AwarenessEngine::maybeAskIntention(const std::optional<AppIdentity>& app) {
  // Asks only in work mode, with watching on, no intention running, and the application set to
  // ask.
  if (!app || !settings_.isEnabled || mode_ != AwarenessMode::work || intention()) return;
  const auto watched = settings_.app(app->bundleID);
  if (!watched || !watched->isEnabled || !watched->askIntention) return;
  const Date t = now();
  if (auto it = tracker_.data.askedAt.find(app->bundleID);
      it != tracker_.data.askedAt.end() && secondsBetween(it->second, t) < askCooldown)
    return;
  // An application already used for more than a minute is not asked about. The ask time is stored
  // before the callback, so the per-application cooldown holds even if the callback evaluates
  // again.
  if (tracker_.activeSeconds(app->bundleID) > 60) return;
  tracker_.data.askedAt[app->bundleID] = t;
  trackerChanged();
  if (onAskIntention) onAskIntention(*app, tracker_.lastReturnCandidate());
}

std::optional<CheckIn> AwarenessEngine::dueIntention(Date t, std::vector<Date>& wakes) {
  const auto running = intention();
  if (!running) return std::nullopt;
  const Intention& i = *running;
  // An intention older than intentionMaxAge seconds is ended as abandoned.
  if (secondsBetween(i.startedAt, t) > intentionMaxAge) {
    endIntention(Intention::Status::abandoned);
    return std::nullopt;
  }
  const auto front = tracker_.frontmost();
  if (front && front->bundleID == i.bundleID && !i.visited)
    tracker_.updateIntention([](Intention& x) { x.visited = true; });
  // After the target was visited, staying in the return application for intentionReturnGrace ends
  // the intention as returned; until then a wake is set for the moment the grace runs out.
  if (i.visited && i.returnTo) {
    if (!front) return std::nullopt;
    if (front->bundleID == i.returnTo->bundleID) {
      const auto since = tracker_.frontmostSince();
      if (!since) return std::nullopt;
      if (secondsBetween(*since, t) >= intentionReturnGrace) {
        endIntention(Intention::Status::returned);
        return std::nullopt;
      }
      wakes.push_back(addSeconds(*since, intentionReturnGrace));
      return std::nullopt;
    }
  }
  // The intention's card shows only while its own application is in front; it carries the current
  // seconds.
  if (!front || front->bundleID != i.bundleID) return std::nullopt;
  const double seconds = tracker_.intentionSeconds();
  if (seconds >= i.dueAtSeconds) {
    Intention current = i;
    current.activeSeconds = seconds;
    return CheckInCopy::intentionCheckIn(current, settings_.tone, mode_);
  }
  if (tracker_.countingSince())
    wakes.push_back(addSeconds(t, std::max(i.dueAtSeconds - seconds, 1.0)));
  return std::nullopt;
}

bool AwarenessEngine::isReturnCandidate(const AppIdentity& app) const {
  // An unwatched application counts as a return candidate; a watched one counts only when its
  // category is work.
  if (AppCatalog::isSystemInterface(app.bundleID)) return false;
  if (app.bundleID == AppCatalog::ownBundleID()) return false;
  const auto watched = settings_.app(app.bundleID);
  if (!watched) return true;
  return watched->category == AppCategory::work;
}

// ---------------------------------------------------------------- bedtime

std::optional<Date> AwarenessEngine::lastBedtimeInstance(Date t) const {
  const auto minutes = modeSettings_.bedtime.minutes;
  // minutes is the time of day in 0..1439: 1350 gives 22:30.
  if (minutes < 0 || minutes >= 1440) return std::nullopt;
  const int hour = static_cast<int>(minutes / 60);
  const int minute = static_cast<int>(minutes % 60);
  const Calendar& cal = environment_.calendar;
  const auto candidate = cal.dateOnDay(t, hour, minute, 0);
  if (!candidate) return std::nullopt;
  // Returns today's bedtime once it has passed, otherwise yesterday's: at 00:40 with a 22:30
  // bedtime, it is the previous day at 22:30.
  if (t >= *candidate) return candidate;
  // The previous day's bedtime, placed on that day (a bedtime inside a
  // daylight-saving gap lands where that day puts it).
  const auto previousDay = cal.addingDays(cal.startOfDay(t), -1);
  const auto previous = cal.dateOnDay(previousDay, hour, minute, 0);
  return previous ? previous : candidate;
}

std::optional<Date> AwarenessEngine::nextBedtime(Date after) const {
  const auto minutes = modeSettings_.bedtime.minutes;
  if (minutes < 0 || minutes >= 1440) return std::nullopt;
  return environment_.calendar.nextDate(after, static_cast<int>(minutes / 60),
                                        static_cast<int>(minutes % 60));
}

std::optional<CheckIn> AwarenessEngine::dueBedtime(Date t, std::vector<Date>& wakes) {
  // The card is due only within bedtimeWindow seconds after tonight's instance, only if that
  // instance was not already handled, and not while snoozed. It also waits while the user has been
  // idle at least bedtimeActiveWithin, re-checking every waitPoll.
  if (!modeSettings_.bedtime.isEnabled) return std::nullopt;
  const auto& data = tracker_.data;
  const bool due = [&] {
    // A bedtime the calendar cannot place gives no nudge that night.
    const auto instance = lastBedtimeInstance(t);
    if (!instance) return false;
    if (secondsBetween(*instance, t) >= bedtimeWindow) return false;
    // Both sides are compared as whole seconds because the stored value was saved that way.
    if (data.bedtimeHandled && wholeSeconds(*data.bedtimeHandled) == wholeSeconds(*instance))
      return false;
    if (data.bedtimeSnoozedUntil && *data.bedtimeSnoozedUntil > t) {
      wakes.push_back(*data.bedtimeSnoozedUntil);
      return false;
    }
    if (idleNow() >= bedtimeActiveWithin) {
      wakes.push_back(addSeconds(t, waitPoll));
      return false;
    }
    return true;
  }();
  if (!due) {
    // When no card is due, the next bedtime is added as a wake so the check happens on time.
    if (auto next = nextBedtime(t)) wakes.push_back(*next);
    return std::nullopt;
  }
  const std::string clockText = clock(t);
  CheckIn card;
  card.kind = CheckIn::Kind::bedtime();
  card.mode = mode_;
  card.title = "It's " + clockText;
  // The message follows the tone, and only the direct tone repeats the clock. The card offers
  // snoozes of 15, 30 and 60 minutes.
  switch (settings_.tone) {
    case CheckInTone::friendly:
      card.message = "It's getting late. Want to wrap things up soon?";
      break;
    case CheckInTone::playful:
      card.message = "Pimble's eyelids are getting heavy\u2026 wrap up soon?";
      break;
    case CheckInTone::direct:
      card.message = "Bedtime nudge: it's " + clockText + ".";
      break;
  }
  card.primary = {"Wrap up", CheckInResponse::Case::wrapUp};
  card.secondary = CheckInAction{"Dismiss", CheckInResponse::Case::dismiss};
  card.laterMinutes = {15, 30, 60};
  card.activeSeconds = 0;
  card.moreTime = false;
  return card;
}

}  // namespace pimble
