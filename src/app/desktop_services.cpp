/*
 * Adapts the system classes of src/system to the controller's desktop interfaces: each Live class
 * owns one concrete object and forwards calls to it unchanged. Constructors relay the object's
 * callbacks to the interface's own callback members, testing each for emptiness when the event
 * arrives, so the controller may assign them at any time after construction. The relaying lambdas
 * capture this, which stays valid because every adapter is made on the heap by the factories below
 * and held by a unique_ptr. DesktopServices::live builds the whole set, wiring the probes to the
 * workspace's own Workspace object.
 */
#include "app/desktop_services.h"

#include "services/app_catalog.h"
#include "system/apps/workspace.h"
#include "system/desktop/idle_time.h"
#include "system/desktop/reduce_motion.h"
#include "system/desktop/screen_reader_status.h"
#include "system/desktop/system_event_monitor.h"
#include "system/desktop/tray_host_watch.h"
#include "system/probes/system_probes.h"
#include "system/x11/hot_key.h"

namespace pimble {
namespace {

class LiveWorkspace : public WorkspaceService {
 public:
  // The relays are installed once here; until the controller sets onActivate, onTerminate or
  // onSpaceChange, those events are dropped.
  explicit LiveWorkspace(TimeSource& time) : workspace(time) {
    workspace.onActivate = [this](const std::optional<AppIdentity>& app) {
      if (onActivate) onActivate(app);
    };
    workspace.onTerminate = [this](const AppIdentity& app) {
      if (onTerminate) onTerminate(app);
    };
    workspace.onSpaceChange = [this] {
      if (onSpaceChange) onSpaceChange();
    };
  }

  std::optional<AppIdentity> frontmost() override { return workspace.frontmost(); }

  // Only the target's bundle ID is used, both for bringing forward and for opening.
  bool bringToFront(const ReturnTarget& app) override {
    return workspace.bringToFront(app.bundleID);
  }
  void open(const ReturnTarget& app) override { workspace.open(app.bundleID); }

  AppCatalog::Platform catalogPlatform() override { return workspace.catalogPlatform(); }

  // Answers from the workspace's desktop entries, looked up by the ID as a QString; true only when
  // an entry with that ID exists.
  bool isInstalled(const std::string& bundleID) override {
    return workspace.entries().byId(QString::fromStdString(bundleID)).has_value();
  }

  Workspace workspace;
};

class LiveProbes : public ProbeService {
 public:
  // Keeps a reference to the Workspace, which must outlive these probes; in DesktopServices,
  // probes is declared after workspace, so it is destroyed first.
  explicit LiveProbes(Workspace& workspace) : probes(workspace) {}
  bool hasFullscreenWindow(std::int32_t pid) override { return probes.hasFullscreenWindow(pid); }
  std::vector<std::string> appsUsingMicrophone() override { return probes.appsUsingMicrophone(); }
  bool cameraInUse() override { return probes.cameraInUse(); }
  bool keepsDisplayAwake(const AppIdentity& app) override { return probes.keepsDisplayAwake(app); }
  std::string listText(const std::vector<std::string>& names) override {
    return SystemProbes::listText(names);
  }
  SystemProbes probes;
};

class LiveEvents : public SystemEvents {
 public:
  explicit LiveEvents(TimeSource& time) : monitor(time) {
    monitor.onAwayChange = [this](AwayReason reason, bool away) {
      if (onAwayChange) onAwayChange(reason, away);
    };
    monitor.onScreenParametersChanged = [this] {
      if (onScreenParametersChanged) onScreenParametersChanged();
    };
  }
  void start() override { monitor.start(); }
  SystemEventMonitor monitor;
};

class LiveSounds : public SoundPlayer {
 public:
  void playAlways(SoundService::Effect effect) override { service.playAlways(effect); }
  SoundService service;
};

class LiveShortcut : public GlobalShortcut {
 public:
  bool registerKey(std::function<void()> onPressed) override {
    return key.registerKey(std::move(onPressed));
  }
  void unregisterKey() override { key.unregisterKey(); }
  bool isRegistered() const override { return key.isRegistered(); }
  HotKey key;
};

class LiveLoginItem : public LoginItem {
 public:
  LaunchAtLogin::Status status() override { return LaunchAtLogin::status(); }
  std::optional<LaunchAtLogin::Error> set(bool enabled) override {
    return LaunchAtLogin::set(enabled);
  }
  std::string describe(const LaunchAtLogin::Error& error) override {
    return LaunchAtLogin::describe(error);
  }
};

class LiveMotion : public MotionPreference {
 public:
  LiveMotion() {
    reader.onChanged = [this] {
      if (onChanged) onChanged();
    };
  }
  bool reduceMotion() const override { return reader.reduceMotion(); }
  ReduceMotion reader;
};

class LiveScreenReader : public ScreenReaderPresence {
 public:
  bool isOn() const override { return status.isOn(); }
  ScreenReaderStatus status;
};

class LiveTrayHosts : public TrayHosts {
 public:
  LiveTrayHosts() {
    watch.onChanged = [this] {
      // Changes that leave no tray available are swallowed, so onAppeared fires only while the
      // watch reports a tray.
      if (watch.isAvailable() && onAppeared) onAppeared();
    };
  }
  bool isAvailable() const override { return watch.isAvailable(); }
  TrayHostWatch watch;
};

}  // namespace

LiveNotifier::LiveNotifier() {
  service.onAction = [this](const Uuid& id, NotificationService::Action action) {
    if (onAction) onAction(id, action);
  };
  service.onCheckInAction = [this](const Uuid& id, const CheckInResponse& response) {
    if (onCheckInAction) onCheckInAction(id, response);
  };
}

std::unique_ptr<LiveNotifier> DesktopServices::liveNotifier() {
  return std::make_unique<LiveNotifier>();
}

std::unique_ptr<WorkspaceService> DesktopServices::liveWorkspace(TimeSource& time) {
  return std::make_unique<LiveWorkspace>(time);
}

std::unique_ptr<GlobalShortcut> DesktopServices::liveShortcut() {
  return std::make_unique<LiveShortcut>();
}

DesktopServices DesktopServices::live(TimeSource& time) {
  DesktopServices d;
  auto workspace = std::make_unique<LiveWorkspace>(time);
  // Built from the workspace before it is moved into d: moving the unique_ptr hands over the
  // pointer, not the object, so the probes' reference stays valid.
  d.probes = std::make_unique<LiveProbes>(workspace->workspace);
  d.workspace = std::move(workspace);
  d.events = std::make_unique<LiveEvents>(time);
  d.notifier = liveNotifier();
  d.sounds = std::make_unique<LiveSounds>();
  d.shortcut = std::make_unique<LiveShortcut>();
  d.loginItem = std::make_unique<LiveLoginItem>();
  d.motion = std::make_unique<LiveMotion>();
  d.trays = std::make_unique<LiveTrayHosts>();
  d.screenReader = std::make_unique<LiveScreenReader>();
  // Held by the lambda rather than by d, so every copy of idleSeconds shares the one IdleTime and
  // keeps it alive.
  auto idle = std::make_shared<IdleTime>();
  d.idleSeconds = [idle] { return idle->idleSeconds(); };
  return d;
}

}  // namespace pimble
