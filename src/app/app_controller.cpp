// Construction, start-up, the engines' environments and the wiring of
// callbacks to the controller's handlers.
#include "app/app_controller.h"
#include "app/menu_actions.h"
#include "app/status_item.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QMenu>

#include "bubbles/bubble_model.h"
#include "bubbles/bubble_panel_controller.h"
#include "bubbles/companion_window_anchor.h"
#include "bubbles/greeting_bubble_controller.h"
#include "companion/animator/glimmet_animator.h"
#include "companion/companion_window_controller.h"
#include "companion/glimmet_host_view.h"
#include "companion/input/cursor_follower.h"
#include "companion/window/close_request.h"
#include "companion/window/companion_panel.h"
#include "models/awareness/activity_data.h"
#include "models/reminders/schedule_snapshot.h"
#include "models/time/calendar.h"
#include "services/app_catalog.h"
#include "settings/tour/window/onboarding_window_controller.h"
#include "settings/window/settings_window_controller.h"

namespace pimble {

// Clamps the date first, then converts seconds to whole milliseconds, cutting any fraction toward
// zero. For example, 1.5 s becomes 1500 ms. Only the local time of day is kept, in the current
// locale's short format.
std::string AppController::shortTime(Date date) {
  const auto ms = static_cast<qint64>(secondsSince1970(clampDate(date)) * 1000.0);
  const QTime time = QDateTime::fromMSecsSinceEpoch(ms).time();
  return QLocale().toString(time, QLocale::ShortFormat).toStdString();
}

// Delegates to the main constructor with the live desktop services, which are built from the same
// time source.
AppController::AppController(Persisting& store, TimeSource& time, QObject* parent)
    : AppController(store, time, DesktopServices::live(time), parent) {}

AppController::AppController(Persisting& store, TimeSource& time, DesktopServices desktop,
                             QObject* parent)
    : QObject(parent),
      store_(store),
      time_(time),
      desktop_(std::move(desktop)),
      quietGuard_(InterruptionGuard::Probes{
          [this](std::int32_t pid) {
            // Each probe checks desktop_.probes when it is called, not when it is built. Without
            // probes the guard sees no full screen, an empty microphone list and no camera, and
            // lists names in English. desktop_ is declared before quietGuard_, so it is
            // initialised before these lambdas can run.
            return desktop_.probes && desktop_.probes->hasFullscreenWindow(pid);
          },
          [this] {
            return desktop_.probes ? desktop_.probes->appsUsingMicrophone()
                                   : std::vector<std::string>{};
          },
          [this] { return desktop_.probes && desktop_.probes->cameraInUse(); },
          [this](const std::vector<std::string>& names) {
            return desktop_.probes ? desktop_.probes->listText(names)
                                   : InterruptionGuard::englishList(names);
          }}),
      cursorFollower_(std::make_unique<CursorFollower>()),
      model_(std::make_unique<AppModel>(store, time)),
      engineTimer_(time, WakeTimer::reminderLimits),
      awarenessTimer_(time, WakeTimer::awarenessLimits) {
  // The catalogue's quiet kinds, suggested categories, running
  // applications and session browser come from the workspace.
  if (desktop_.workspace) AppCatalog::install(desktop_.workspace->catalogPlatform());
  // generate_canonical with 53 bits turns the 64-bit Mersenne Twister, seeded from random_device,
  // into a double in [0, 1). Tests may replace greetingDraw to make the draws fixed.
  greetingDraw = [this] { return std::generate_canonical<double, 53>(greetingRng_); };
  // Each WakeTimer fires into its own engine's evaluate(). The reminder timer and the awareness
  // timer use separate limits.
  engineTimer_.onFire = [this] { engine_.evaluate(); };
  awarenessTimer_.onFire = [this] { awareness_.evaluate(); };
  // The filter is only installed when an application object exists, so a controller built without
  // one never sees the quit event.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

AppController::~AppController() {
  // Installing an empty value undoes the catalogue platform installed by the constructor, so the
  // catalogue keeps nothing that belongs to this controller.
  AppCatalog::install({});
  // The time source outlives the controller, so its callback, which captures this, must be cleared
  // here.
  time_.onClockChanged = nullptr;
  // Nothing the desktop reports may reach a controller half gone.
  if (desktop_.workspace) {
    desktop_.workspace->onActivate = nullptr;
    desktop_.workspace->onTerminate = nullptr;
    desktop_.workspace->onSpaceChange = nullptr;
  }
  if (desktop_.events) {
    desktop_.events->onAwayChange = nullptr;
    desktop_.events->onScreenParametersChanged = nullptr;
  }
  if (desktop_.notifier) {
    desktop_.notifier->onAction = nullptr;
    desktop_.notifier->onCheckInAction = nullptr;
  }
  if (desktop_.motion) desktop_.motion->onChanged = nullptr;
  if (desktop_.shortcut) desktop_.shortcut->unregisterKey();
  // companion_ exists only once start() has run, which is why it is checked, unlike
  // cursorFollower_, which is made in the constructor.
  if (companion_) {
    companion_->onMoved = nullptr;
    companion_->onGeometryChanged = nullptr;
  }
  cursorFollower_->stop();
}

void AppController::start() {
  // The guard makes start() run once. A second call returns before anything is created or wired
  // again.
  if (started_) return;
  started_ = true;
  // The environments are installed first, so nothing below can make an engine evaluate without
  // now, arm or its blocking rules.
  installEnvironments();
  // The application in front is read before the engines start: deliveryBlocked, checkInBlockers
  // and awareness_.start all use it.
  frontmost_ = desktop_.workspace ? desktop_.workspace->frontmost() : std::nullopt;

  companion_ = std::make_unique<CompanionWindowController>();
  // Both bubble controllers share one anchor that refers to *companion_. companion_ is declared
  // before them, so it is destroyed after them and the anchor never points at a freed window.
  auto anchor = std::make_shared<CompanionWindowAnchor>(*companion_);
  bubble_ = std::make_unique<BubblePanelController>(anchor);
  greeting_ = std::make_unique<GreetingBubbleController>(anchor, time_);
  // One lambda serves both bubbles. It reads the desktop's motion setting on every call, so a
  // later change needs no rewiring.
  auto reduceMotion = [this] { return desktop_.motion && desktop_.motion->reduceMotion(); };
  bubble_->reduceMotion = reduceMotion;
  greeting_->reduceMotion = reduceMotion;
  bubble_->screenReader = [this] { return desktop_.screenReader && desktop_.screenReader->isOn(); };
  bubble_->onKey = [this] { bubbleKeyPressed(); };

  // With no stored "greetings" document, the director starts from an empty default memory.
  greeter_.memory =
      store_.load<GreetingDirector::Memory>("greetings").value_or(GreetingDirector::Memory{});
  // A speech bubble never shows beside a greeting.
  bubble_->willShow = [this] { greeting_->hide(true); };
  startStatusItem();

  wireCompanion();
  wireBubble();
  wireEngine();
  wireModel();
  wireSystem();
  // Both notification handlers, onAction from wireSystem and onCheckInAction here, are set before
  // start(), so no action the notifier reports finds a null handler.
  if (desktop_.notifier) {
    desktop_.notifier->onCheckInAction = [this](const Uuid& id, const CheckInResponse& response) {
      checkInNotificationAction(id, response);
    };
    desktop_.notifier->start();
  }
  // The model's actions dereference companion_ and the engines, so they are only filled now that
  // the windows exist.
  fillActions();

  // The mode's effects (the kinds held back, the sounds, the motion, the
  // night) are in force before the reminder engine first evaluates: a
  // reminder overdue at launch obeys the mode like any later one. The
  // awareness engine still announces the mode as it starts, below.
  takeLaunchMode();
  // The call passes initial as true and runs before the engine starts, so the first evaluation
  // already sees the applied settings.
  applySettings(model_->settings(), true);
  // The stored schedule is passed as loaded. When no "schedule" document exists, the engine gets
  // none and starts from the reminders alone.
  engine_.start(model_->reminders(), store_.load<ScheduleSnapshot>("schedule"));
  syncPauseState();
  // The tray icon's paused look is taken from the engine's presence once the stored schedule has
  // been restored.
  statusItem_->setPaused(engine_.presence() == ReminderEngine::Presence::paused);
  // Stored activity is put in place before awareness_.start, so the pruning and the first
  // evaluation work on the saved history.
  awareness_.tracker().data = store_.load<ActivityData>("activity").value_or(ActivityData{});
  // Takes the mode, installs the settings, reports the application in
  // front, prunes old history, announces the mode (modeChanged runs once at
  // every start) and evaluates.
  const AppSettings& settings = model_->settings();
  awareness_.start(settings.awareness, settings.modes, frontmost_);
  refreshQuietState();
  publishAwareness();

  const bool firstRun = !settings.onboardingCompleted;
  // A first run waits 0.6 s and opens the tour; a later run waits 5 s and greets. Either way the
  // tolerance is 0.1 s. The callback clears launchStep_ first, so launchStepDue() reports none
  // once the step has run.
  launchStep_ = time_.callAfter(Seconds(firstRun ? tourDelay : launchGreetingDelay), Seconds(0.1),
                                [this, firstRun] {
                                  launchStep_.reset();
                                  launchStep(firstRun);
                                });
  // The first heartbeat is due 600 s after start-up.
  startHeartbeat(addSeconds(time_.now(), heartbeatInterval));
}

void AppController::launchStep(bool firstRun) {
  // The tour opens through the same command as the settings' tour button;
  // the launch greeting is the greetings' own step.
  if (firstRun)
    model_->actions.startOnboarding();
  else
    maybeGreet(GreetingMoment::launch());
}

void AppController::reopen() {
  // The settings are copied and changed, then stored. The model's settingsChanged signal then
  // brings the character back through applySettings, and openSettings with no tab reopens the last
  // one.
  AppSettings settings = model_->settings();
  settings.showCompanion = true;
  model_->setSettings(std::move(settings));
  openSettings();
}

void AppController::installEnvironments() {
  ReminderEngine::Environment reminders;
  reminders.now = [this] { return time_.now(); };
  reminders.idleSeconds = [this] { return idleSeconds(); };
  // The calendar is taken once, when the environment is installed, not on each evaluation.
  reminders.calendar = Calendar::current();
  // Wake requests go to arm(), and from there to the reminder WakeTimer. A date of none cancels
  // the wake-up.
  reminders.arm = [this](std::optional<Date> date) { arm(date); };
  reminders.deliveryBlocked = [this] { return deliveryBlocked(); };
  engine_.environment = std::move(reminders);

  AwarenessEngine::Environment awareness;
  awareness.now = [this] { return time_.now(); };
  awareness.idleSeconds = [this] { return idleSeconds(); };
  awareness.isPlayingMedia = [this](const AppIdentity& app) {
    return desktop_.probes && desktop_.probes->keepsDisplayAwake(app);
  };
  awareness.calendar = Calendar::current();
  awareness.arm = [this](std::optional<Date> date) { armAwareness(date); };
  awareness.blockers = [this] { return checkInBlockers(); };
  awareness.clockString = &AppController::shortTime;
  // Time in use is measured on the clock that setting the wall clock leaves alone.
  awareness.steadyNow = [this] { return time_.steadyNow().count(); };
  awareness_.setEnvironment(std::move(awareness));
}

double AppController::idleSeconds() const {
  // Without an idle source the user always counts as active (0 s idle).
  return desktop_.idleSeconds ? desktop_.idleSeconds() : 0.0;
}

bool AppController::deliveryBlocked() const {
  // The checks run from cheapest to dearest. The quiet guard, which may probe windows, the
  // microphone and the camera, is only asked when nothing else already blocks.
  if (awareness_.active() || presentationHeld_ > 0) return true;
  if (previewingCheckIn() || showingIntentionForm()) return true;
  return !quietGuard_.blockers(frontmost_).empty();
}

std::set<AwarenessEngine::Blocker> AppController::checkInBlockers() const {
  std::set<AwarenessEngine::Blocker> blockers = quietGuard_.blockers(frontmost_);
  // A bubble that shows the active check-in must not block check-ins. So only a shown bubble with
  // no active check-in counts as busy, for example a message or the quick actions.
  const bool otherBubble = bubble_ && bubble_->isShown() && !awareness_.active();
  if (engine_.active() || previewingCheckIn() || showingIntentionForm() || otherBubble ||
      presentationHeld_ > 0)
    blockers.insert(AwarenessEngine::Blocker::busy);
  // A timed pause and an open-ended pause both count as paused.
  if (engine_.pausedIndefinitely() || engine_.pausedUntil())
    blockers.insert(AwarenessEngine::Blocker::paused);
  return blockers;
}

void AppController::wireCompanion() {
  companion_->onMoved = [this](const CompanionPosition& position) {
    // The new position goes through the model, which stores it and signals settingsChanged, so it
    // is saved like any other setting. The move also counts as an interaction for the greetings.
    AppSettings settings = model_->settings();
    settings.position = position;
    model_->setSettings(std::move(settings));
    lastInteractionAt_ = time_.now();
  };
  companion_->onGeometryChanged = [this] {
    // After the character moves or resizes, only the bubbles currently shown are laid out again
    // next to it.
    if (greeting_->isShown()) greeting_->relayout();
    if (bubble_->isShown()) bubble_->layoutNearCompanion();
  };
  // The animator may be absent; its idle and focus queries are then left unset.
  if (GlimmetAnimator* animator = companion_->animator()) {
    animator->userIdleSeconds = [this] { return idleSeconds(); };
    animator->focusing = [this] { return awareness_.intention().has_value(); };
  }
  GlimmetHostView& view = companion_->hostView();
  view.onClick = [this] { glimmetClicked(); };
  view.onDoubleClick = [this] { showQuickActions(); };
  view.onRightClick = [this](QPoint at) { showContextMenu(at); };
  // Closed by the window manager, the character is switched off as the
  // menu's "Hide companion" does: summoning it brings it back.
  redirectCloseRequests(companion_->panel(), [this] {
    // The handler only toggles while showCompanion is on. A close request for a character already
    // switched off changes nothing.
    if (model_->settings().showCompanion) toggleCompanion();
  });
  // Petting is installed with the settings, only while it is on.
  cursorFollower_->eyeScreenPoint = [this] { return eyeScreenPoint(); };
  cursorFollower_->onLook = [this](std::optional<QPointF> offset) { look(offset); };
}

void AppController::wireBubble() {
  BubbleModel& model = bubble_->model();
  model.onDone = [this] { finishReminder(Resolution::done()); };
  // The reminder's own snooze length.
  model.onSnooze = [this] { finishReminder(Resolution::snooze()); };
  model.onSkip = [this] { finishReminder(Resolution::skip()); };
  // The close control only hides the bubble; whatever it showed stays
  // active until it is answered or times out. The intention form closed
  // this way ends as its Cancel would.
  model.onClose = [this] {
    // Closing the intention form ends it as Cancel would. Any other use only hides the bubble and
    // leaves the reminder or check-in active in its engine.
    if (showingIntentionForm())
      closeIntentionForm();
    else
      hideBubble();
  };
  model.onCheckIn = [this](CheckInResponse response) { respondToCheckIn(response); };
  model.onIntentionStart = [this](const ReturnTarget& target, std::int64_t minutes,
                                  const std::string& purpose,
                                  const std::optional<ReturnTarget>& returnTo) {
    startIntention(target, minutes, purpose, returnTo);
  };
  model.onIntentionCancel = [this] { closeIntentionForm(); };
  model.onSessionStart = [this](const SessionPreset& preset) { startSession(preset); };
  model.onQuickAction = [this](QuickAction action) { quickAction(action); };
}

void AppController::wireEngine() {
  engine_.onDeliver = [this](const Reminder& reminder) { present(reminder); };
  engine_.onResolved = [this](const Reminder& reminder, const Resolution& resolution, Date at) {
    reminderResolved(reminder, resolution, at);
  };
  engine_.onPresenceChange = [this](ReminderEngine::Presence p) { presenceChanged(p); };
  // Every request is written at once: the schedule on disk is never behind
  // an answer.
  engine_.onNeedsPersist = [this] { saveSchedule(); };
  engine_.onActiveCleared = [this](const Reminder& reminder) { reminderWithdrawn(reminder); };
  awareness_.onCheckIn = [this](const CheckIn& checkIn) { presentCheckIn(checkIn); };
  awareness_.onModeChange = [this](AwarenessMode mode) { modeChanged(mode); };
  // Awareness changes are saved 5 s after the first change of a burst, not one by one.
  awareness_.onNeedsPersist = [this] { scheduleActivitySave(); };
  awareness_.onIntentionEnded = [this](const Intention& intention, Intention::Status status) {
    intentionEnded(intention, status);
  };
  awareness_.onAskIntention = [this](const AppIdentity& app,
                                     const std::optional<ReturnTarget>& returnTo) {
    askIntention(app, returnTo);
  };
}

void AppController::wireModel() {
  // The model stores a value before it signals it: both apply at once.
  connect(model_.get(), &AppModel::settingsChanged, this,
          [this](const AppSettings& settings) { applySettings(settings, false); });
  // The engine gets the new list before the schedule is written, so the saved schedule matches the
  // edited reminders.
  connect(model_.get(), &AppModel::remindersChanged, this,
          [this](const std::vector<Reminder>& reminders) {
            engine_.setReminders(reminders);
            saveSchedule();
          });
}

void AppController::wireSystem() {
  time_.onClockChanged = [this] { clockChanged(); };
  if (desktop_.events) {
    desktop_.events->onAwayChange = [this](AwayReason reason, bool away) {
      awayChange(reason, away);
    };
    desktop_.events->onScreenParametersChanged = [this] { displaysChanged(); };
    // The event source starts only after both of its handlers are set.
    desktop_.events->start();
  }
  if (desktop_.workspace) {
    desktop_.workspace->onActivate = [this](const std::optional<AppIdentity>& app) {
      applicationActivated(app);
    };
    desktop_.workspace->onTerminate = [this](const AppIdentity& app) {
      applicationTerminated(app);
    };
    desktop_.workspace->onSpaceChange = [this] { refreshQuietState(); };
  }
  if (desktop_.notifier) {
    desktop_.notifier->onAction = [this](const Uuid& id, NotificationService::Action action) {
      notificationAction(id, action);
    };
  }
  if (desktop_.motion) {
    desktop_.motion->onChanged = [this] {
      // The check returns early if no companion window exists yet. Otherwise the intensity is
      // worked out again from the stored setting, so turning reduced motion on lowers normal to
      // reduced and turning it off restores normal.
      if (!companion_) return;
      companion_->setIntensity(effectiveIntensity(model_->settings().animationIntensity));
      updateCursorFollowing();
    };
  }
}

void AppController::fillActions() {
  AppActions& actions = model_->actions;
  actions.moveToCorner = [this](CompanionCorner corner) { companion_->move(corner); };
  actions.resetPosition = [this] { companion_->resetPosition(); };
  actions.clearActivity = [this] {
    // Clearing the history saves at once, not after the usual 5 s delay.
    awareness_.tracker().clearHistory();
    saveActivity();
  };
  actions.refreshAwareness = [this] { publishAwareness(); };
  actions.preview = [this](GlimmetState state) { preview(state); };
  actions.remindNow = [this](const Reminder& reminder) { remindNow(reminder); };
  actions.pause = [this](std::optional<double> seconds) { pause(seconds); };
  actions.resume = [this] { resume(); };
  actions.previewGreeting = [this] { previewGreeting(); };
  actions.showProgressBubble = [this] { showProgress(); };
  actions.previewBehavior = [this](IdleBehavior behavior) { previewBehavior(behavior); };
  actions.setMode = [this](AwarenessMode mode) { setMode(mode); };
  actions.previewCheckIn = [this] { previewCheckIn(); };
  actions.openIntentionForm = [this] { openIntentionForm(); };
  // Each action captures this and calls the controller directly. The actions must therefore not
  // run after the controller is destroyed.
  actions.startOnboarding = [this] { startOnboarding(); };
}

}  // namespace pimble
