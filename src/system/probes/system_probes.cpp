/*
 * Answers quiet-time questions from data other objects already hold: the idle inhibitor table, the
 * workspace's X11 window list, the microphone stream table and the camera probe. Each query reads
 * its source on demand and is independent of the others. An empty or missing source gives false or
 * an empty list. The microphone and inhibitor tables are owned here, and ownPid_ lets the
 * microphone query leave this process out.
 */
#include "system/probes/system_probes.h"

#include <unistd.h>

#include <QStringList>
#include <algorithm>
#include <cstdlib>

#include "system/apps/process_info.h"
#include "system/apps/workspace.h"

namespace pimble {

namespace {
// Per coordinate and size. For example, a 1918x1080 window at (0,0) still covers a 1920x1080
// monitor at (0,0), and a 1917-wide one does not.
constexpr int kTolerancePx = 2;

bool coversMonitor(const QRect& window, const QRect& monitor) {
  return std::abs(window.x() - monitor.x()) <= kTolerancePx &&
         std::abs(window.y() - monitor.y()) <= kTolerancePx &&
         std::abs(window.width() - monitor.width()) <= kTolerancePx &&
         std::abs(window.height() - monitor.height()) <= kTolerancePx;
}

// An application id as inhibitors give it, compared with ours: the same id,
// the id of one of its helpers ("org.app.Helper" for "org.app"), or the
// same name in another case ("Firefox" for "firefox").
bool sameApplication(std::string given, const std::string& bundleID) {
  // Drops the 8-character ".desktop" suffix, so "org.app.desktop" compares as "org.app".
  if (given.ends_with(".desktop")) given.resize(given.size() - 8);
  if (given == bundleID) return true;
  // The length check makes the index valid, and the dot test rejects "org.appx" for "org.app".
  if (given.size() > bundleID.size() && given.starts_with(bundleID) &&
      given[bundleID.size()] == '.') {
    return true;
  }
  return QString::fromStdString(given).compare(QString::fromStdString(bundleID),
                                               Qt::CaseInsensitive) == 0;
}
}  // namespace

SystemProbes::SystemProbes(Workspace& workspace, QObject* parent)
    : SystemProbes(workspace, Options{}, parent) {}

SystemProbes::SystemProbes(Workspace& workspace, Options options, QObject* parent)
    : QObject(parent),
      workspace_(workspace),
      camera_(std::move(options.cameraDevicePattern)),
      microphone_(std::make_unique<MicrophoneUsers>(this)),
      inhibitors_(std::make_unique<IdleInhibitors>(this)),
      ownPid_(::getpid()) {}

SystemProbes::~SystemProbes() = default;

bool SystemProbes::keepsDisplayAwake(const AppIdentity& app) {
  const std::string& bundleID = app.bundleID;
  const pid_t pid = app.pid;
  // With neither an id nor a pid there is nothing to match.
  if (bundleID.empty() && pid <= 0) return false;
  for (const auto& inhibitor : inhibitors_->current()) {
    // Matches by process when both pids are known, and otherwise falls back to the application id.
    if (inhibitor.pid > 0 && pid > 0 && ProcessInfo::descendsFrom(inhibitor.pid, pid)) return true;
    if (!inhibitor.appId.empty() && !bundleID.empty() &&
        sameApplication(inhibitor.appId, bundleID)) {
      return true;
    }
  }
  return false;
}

bool SystemProbes::hasFullscreenWindow(pid_t pid) {
  if (pid <= 0) return false;
  X11Windows& x = workspace_.windows();
  if (!x.isConnected()) return false;
  std::vector<QRect> monitors;
  bool monitorsRead = false;
  for (WindowId window : x.clientList()) {
    // Only shown, non-desktop windows of the asked process count.
    if (x.windowPid(window) != pid || !x.isShown(window) || x.isDesktopElement(window)) continue;
    // A window with opacity 0.01 or less is ignored; a window without an opacity value counts as
    // visible.
    if (auto opacity = x.opacity(window); opacity && *opacity <= 0.01) continue;
    if (x.isFullscreenState(window)) return true;
    const auto geometry = x.rootGeometry(window);
    if (!geometry) continue;
    // Monitors are read at most once per query, and only when some window needs a geometry
    // comparison.
    if (!monitorsRead) {
      monitors = x.monitors();
      monitorsRead = true;
    }
    for (const QRect& monitor : monitors) {
      if (coversMonitor(*geometry, monitor)) return true;
    }
  }
  return false;
}

std::vector<std::string> SystemProbes::appsUsingMicrophone() {
  std::vector<std::string> names;
  for (const auto& recorder : microphone_->recorders()) {
    if (recorder.pid == ownPid_) continue;
    std::optional<std::string> name = workspace_.appName(recorder.pid);
    // Names come from the workspace first, then the stream's application name, then the process
    // command name, and finally "An app".
    if (!name || name->empty()) {
      if (!recorder.name.empty()) {
        name = recorder.name;
      } else {
        name = ProcessInfo::commandName(recorder.pid);
      }
    }
    names.push_back(name && !name->empty() ? *name : std::string("An app"));
  }
  // Sorting first lets unique collapse duplicates; two streams named "Recorder" give one entry.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool SystemProbes::cameraInUse() {
  return camera_.inUse();
}

std::string SystemProbes::listText(const std::vector<std::string>& names, const QLocale& locale) {
  QStringList list;
  for (const auto& name : names) list << QString::fromStdString(name);
  // The status line is English; the bare C locale would join with commas only.
  const QLocale effective =
      locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
  return effective.createSeparatedList(list).toStdString();
}

}  // namespace pimble
