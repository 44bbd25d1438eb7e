/*
 * Keeps the user's settings, reminders and progress in memory, loads them from the store once at
 * construction, and writes all three back together after a quiet spell. Each setter replaces a
 * whole value and then emits its signal. List edits such as adding, deleting or watching copy the
 * current value, change the copy and pass it to a setter, so the signal and the save come from
 * that setter. Settings and reminder changes schedule a save through the signal connections made
 * in the constructor. Progress changes do not, so record() schedules its own save.
 */
#include "state/app_model.h"

#include <algorithm>
#include <utility>

#include "models/progress/progress_data.h"
#include "models/reminders/reminders_file.h"
#include "models/time/calendar.h"
#include "services/app_catalog.h"

namespace pimble {

namespace {

// The document names the store uses for each of the three values; loading and saving use the same
// names.
constexpr std::string_view settingsName = "settings";
constexpr std::string_view remindersName = "reminders";
constexpr std::string_view progressName = "progress";

}  // namespace

AppModel::AppModel(Persisting& store, TimeSource& time, QObject* parent)
    : QObject(parent), store_(store), time_(time) {
  // A missing or unreadable settings document yields default settings, and nothing is written back
  // at this point.
  settings_ = store_.load<AppSettings>(settingsName).value_or(AppSettings{});

  // A stored empty list is treated as no list at all: nobody is left with
  // no reminders to turn on again.
  if (auto file = store_.load<RemindersFile>(remindersName); file && !file->reminders.empty()) {
    reminders_ = std::move(file->reminders);
    // Loaded identifiers are made unique in the same way setReminders does it, so a file holding
    // two reminders with one identifier does not reach the engine unchanged.
    Reminder::makeIdsUnique(reminders_);
  } else {
    reminders_ = Reminder::defaults();
  }

  progress_ = ProgressTracker{store_.load<ProgressData>(progressName).value_or(ProgressData{}),
                              Calendar::current()};
  // The pruning to the last progressDaysKept days is measured against the model's clock. It
  // changes only the copy in memory until the first save.
  progress_.prune(progressDaysKept, now());

  // Connected after loading: what stood in for a missing document, and the
  // days pruned, reach the store with the first real change.
  connect(this, &AppModel::settingsChanged, this, [this] { scheduleSave(); });
  // Progress is deliberately not connected here: setProgress only emits its signal, and record()
  // schedules the save itself.
  connect(this, &AppModel::remindersChanged, this, [this] { scheduleSave(); });
}

AppModel::~AppModel() = default;

Date AppModel::now() const {
  return time_.now();
}

// ---- published fields ----

void AppModel::setSettings(AppSettings settings) {
  settings_ = std::move(settings);
  emit settingsChanged(settings_);
}

void AppModel::setReminders(std::vector<Reminder> reminders) {
  // The engine gives a duplicate a fresh identifier too; doing it here keeps
  // both on the same identifiers, so the duplicate keeps its countdown.
  Reminder::makeIdsUnique(reminders);
  reminders_ = std::move(reminders);
  emit remindersChanged(reminders_);
}

void AppModel::setProgress(ProgressTracker progress) {
  progress_ = std::move(progress);
  emit progressChanged(progress_);
}

void AppModel::setPresence(ReminderEngine::Presence presence) {
  presence_ = presence;
  emit presenceChanged(presence_);
}

void AppModel::setPausedUntil(std::optional<Date> pausedUntil) {
  pausedUntil_ = pausedUntil;
  emit pausedUntilChanged(pausedUntil_);
}

void AppModel::setPausedIndefinitely(bool pausedIndefinitely) {
  pausedIndefinitely_ = pausedIndefinitely;
  emit pausedIndefinitelyChanged(pausedIndefinitely_);
}

void AppModel::setNextReminderSummary(std::string summary) {
  nextReminderSummary_ = std::move(summary);
  emit nextReminderSummaryChanged(nextReminderSummary_);
}

void AppModel::setMode(AwarenessMode mode) {
  mode_ = mode;
  emit modeChanged(mode_);
}

void AppModel::setActivityToday(DayUsage usage) {
  activityToday_ = std::move(usage);
  emit activityTodayChanged(activityToday_);
}

void AppModel::setQuietStatus(std::string status) {
  quietStatus_ = std::move(status);
  emit quietStatusChanged(quietStatus_);
}

// ---- saving ----

void AppModel::scheduleSave() {
  // Dropping the earlier handle cancels its call, so a burst of changes ends in one save 0.4 s
  // after its last change. For example, changes at 0, 0.1 and 0.3 s give a single save at 0.7 s.
  saveWork_.reset();
  // The handle is owned here: destroying the model cancels the save.
  saveWork_ = time_.callAfter(Seconds(saveDelay), Seconds(0), [this] { saveNow(); });
}

void AppModel::saveNow() {
  // Cleared first, so a save that was asked for earlier does not also run later, and savePending()
  // reads false.
  saveWork_.reset();
  store_.save(settings_, settingsName);
  store_.save(RemindersFile{reminders_}, remindersName);
  // Only the tracker's data is stored; the calendar is supplied again from Calendar::current() on
  // each load.
  store_.save(progress_.data, progressName);
}

void AppModel::record(ReminderAction action, ReminderKind kind, std::optional<Date> at) {
  // The change is made on a copy and passed to setProgress, so progressChanged carries the new
  // value.
  ProgressTracker updated = progress_;
  // When no time is given, the outcome counts on the day of the model's clock.
  updated.record(action, kind, at.value_or(now()));
  setProgress(std::move(updated));
  scheduleSave();
}

// ---- the reminder list ----

Reminder AppModel::addCustomReminder() {
  Reminder reminder;
  reminder.kind = ReminderKind::custom;
  reminder.title = "New reminder";
  reminder.message = "Time for this!";
  reminder.intervalMinutes = 60;
  reminder.isEnabled = true;
  reminder.soundEnabled = false;
  reminder.snoozeMinutes = 10;
  reminder.respectsQuietHours = true;
  // The list is copied, extended and passed to setReminders, which makes the identifiers unique,
  // emits and schedules a save.
  auto list = reminders_;
  list.push_back(reminder);
  setReminders(std::move(list));
  return reminder;
}

void AppModel::deleteReminder(const Uuid& id) {
  auto list = reminders_;
  // Only custom reminders can match, so the identifier of a built-in reminder removes nothing.
  // When nothing is removed, there is no signal and no save.
  const auto removed = std::erase_if(
      list, [&](const Reminder& r) { return r.id == id && r.kind == ReminderKind::custom; });
  if (removed > 0) setReminders(std::move(list));
}

void AppModel::restoreDefaultReminders() {
  // The built-in reminders come back as fresh defaults, losing their edits, and the custom ones
  // follow them in their old order.
  auto list = Reminder::defaults();
  for (const auto& r : reminders_) {
    if (r.kind == ReminderKind::custom) list.push_back(r);
  }
  setReminders(std::move(list));
}

// ---- watched applications ----

void AppModel::watch(const ReturnTarget& target) {
  // An application that is already watched, enabled or not, is left as it is, so repeating the
  // call changes nothing.
  if (settings_.awareness.app(target.bundleID)) return;
  WatchedApp app;
  app.bundleID = target.bundleID;
  app.name = target.name;
  app.isEnabled = true;
  // The catalog's suggested category also sets the new entry's limits.
  app.resetToCategory(AppCatalog::suggestedCategory(target.bundleID));
  auto settings = settings_;
  settings.awareness.apps.push_back(std::move(app));
  setSettings(std::move(settings));
}

void AppModel::unwatch(const std::string& bundleID) {
  auto settings = settings_;
  const auto removed = std::erase_if(settings.awareness.apps,
                                     [&](const WatchedApp& a) { return a.bundleID == bundleID; });
  // Every entry with that identifier is removed; if nothing matched, no signal is emitted and no
  // save is scheduled.
  if (removed > 0) setSettings(std::move(settings));
}

void AppModel::setCategory(AppCategory category, const std::string& bundleID) {
  auto settings = settings_;
  auto& apps = settings.awareness.apps;
  const auto it = std::find_if(apps.begin(), apps.end(),
                               [&](const WatchedApp& a) { return a.bundleID == bundleID; });
  // An identifier that is not watched is ignored, with no signal emitted.
  if (it == apps.end()) return;
  it->resetToCategory(category);
  setSettings(std::move(settings));
}

}  // namespace pimble
