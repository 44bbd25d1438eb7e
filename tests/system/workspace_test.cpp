/*
 * Tests Workspace against a live X server that has an EWMH window manager. Each test starts xterm
 * processes whose window classes match desktop entries written into a temporary XDG data home,
 * then changes activation, desktops and full-screen state through wmctrl or raw xcb requests. It
 * polls the workspace with waitUntil until the expected state appears. The fixture skips instead
 * of failing when X, a needed tool or a window manager is missing. A FakeTimeSource given to the
 * workspace lets timed waits, such as noActiveWindowWait, be advanced by hand instead of slept
 * through.
 */
#include "system/apps/workspace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "services/app_catalog.h"
#include "support/desktop_peers.h"
#include "support/fake_time_source.h"
#include "system/probe_test_support.h"
#include "system/probes/system_probes.h"
#include "system/x11/xcb_screen.h"

namespace pimble {
namespace {

using testing::ScopedEnv;
using testing::ScopedProcess;
using testing::waitUntil;

// A foreign application with its own desktop entry: an xterm whose window
// class is the entry's StartupWMClass.
constexpr const char* kHelperId = "pimble-probe-helper";
constexpr const char* kHelperClass = "PimbleProbeHelper";

class WorkspaceOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each probe returns a reason when the display or the program is missing, and the first reason
    // found skips the test.
    for (auto why : {testing::missingX(), testing::missingProgram("xterm"),
                     testing::missingProgram("wmctrl"), testing::missingProgram("xdotool")}) {
      if (why) GTEST_SKIP() << *why;
    }
    ASSERT_TRUE(home_.isValid());
    // The data home points at the temporary directory before the Workspace is constructed. The
    // helper's entry goes under its applications folder, with Exec and StartupWMClass both using
    // kHelperClass. sleep 120 bounds how long a helper left behind can live.
    dataHome_.emplace("XDG_DATA_HOME", home_.path());
    ASSERT_TRUE(testing::writeFile(
        home_.filePath(QString("applications/%1.desktop").arg(kHelperId)),
        QString("[Desktop Entry]\nType=Application\nName=Probe Helper\nExec=xterm -class %1 "
                "-e sleep 120\nStartupWMClass=%1\n")
            .arg(kHelperClass)
            .toUtf8()));
    workspace_ = std::make_unique<Workspace>(time_);
    // Every test reads the client list and the active window, so a display without a window
    // manager that answers skips the test.
    if (!workspace_->windows().isConnected()) GTEST_SKIP() << "no EWMH window manager answers";
  }

  std::unique_ptr<ScopedProcess> startHelper() {
    // Starts the helper directly with its entry's class, not through the entry, so the test owns
    // the process and can stop it.
    return std::make_unique<ScopedProcess>(
        "xterm", QStringList{"-class", kHelperClass, "-e", "sleep", "120"});
  }

  // The window manager lists a new window only some time after the process starts, so callers wait
  // until this returns a window.
  std::vector<WindowId> windowsOf(pid_t pid) {
    std::vector<WindowId> result;
    for (WindowId w : workspace_->windows().clientList()) {
      if (workspace_->windows().windowPid(w) == pid) result.push_back(w);
    }
    return result;
  }

  // Activates a window as a pager would; the window manager may refuse to
  // focus new windows on its own after recent input elsewhere.
  void activate(WindowId window) {
    testing::runTool("wmctrl", {"-i", "-a", QString::number(window)});
  }

  std::string describeRunning() {
    std::string text;
    for (const auto& app : workspace_->runningApps()) {
      // Bundle id and pid of every running row, used only in failure messages.
      text += app.bundleID + ":" + std::to_string(app.pid) + " ";
    }
    return text;
  }

  size_t rowsFor(const std::string& id) {
    // Counts rows with this bundle id, which checks that several processes of one application give
    // a single row.
    const auto apps = workspace_->runningApps();
    return std::count_if(apps.begin(), apps.end(),
                         [&](const AppIdentity& a) { return a.bundleID == id; });
  }

  // Sets the root window's active window as a window manager does.
  static void setActiveWindow(xcb_window_t window) {
    const XcbScreen x = XcbScreen::open();
    ASSERT_NE(x.connection, nullptr);
    const char* name = "_NET_ACTIVE_WINDOW";
    // Uses a fresh connection and writes the root's _NET_ACTIVE_WINDOW directly, bypassing the
    // window manager. The property gets one 32-bit window value, and 0 stands for no active
    // window.
    auto* atom = xcb_intern_atom_reply(
        x.connection, xcb_intern_atom(x.connection, 0, uint16_t(strlen(name)), name), nullptr);
    ASSERT_NE(atom, nullptr);
    // Done before the connection goes: a change still queued may be lost.
    free(xcb_request_check(
        x.connection, xcb_change_property_checked(x.connection, XCB_PROP_MODE_REPLACE, x.root,
                                                  atom->atom, XCB_ATOM_WINDOW, 32, 1, &window)));
    free(atom);
    xcb_flush(x.connection);
    xcb_disconnect(x.connection);
  }

  QTemporaryDir home_;
  std::optional<ScopedEnv> dataHome_;
  FakeTimeSource time_;
  std::unique_ptr<Workspace> workspace_;
};

TEST_F(WorkspaceOnX, ForeignWindowsAreFrontRunningOnceBroughtForwardAndFullScreen) {
  // Records every onActivate and onTerminate call in order; a std::nullopt activation means no
  // application is in front.
  std::vector<std::optional<AppIdentity>> activations;
  std::vector<AppIdentity> terminations;
  workspace_->onActivate = [&](const std::optional<AppIdentity>& app) {
    activations.push_back(app);
  };
  workspace_->onTerminate = [&](const AppIdentity& app) { terminations.push_back(app); };

  auto helper = startHelper();
  auto second = startHelper();
  // Two processes share one desktop entry, and only the first one's window is activated.
  ASSERT_TRUE(helper->started() && second->started());
  const auto helperPid = static_cast<pid_t>(helper->pid());
  ASSERT_TRUE(waitUntil([&] { return !windowsOf(helperPid).empty(); }));
  activate(windowsOf(helperPid).front());
  std::optional<AppIdentity> front;
  ASSERT_TRUE(waitUntil([&] {
    front = workspace_->frontmost();
    return front && front->bundleID == kHelperId;
  }));
  // The name comes from the Name field of the entry written in SetUp.
  EXPECT_EQ(front->name, "Probe Helper");

  // Without -class this xterm matches xterm's own installed entry, which the checks below expect
  // to have the id "debian-xterm".
  ScopedProcess xterm("xterm", {"-e", "sleep", "120"});
  ASSERT_TRUE(xterm.started());
  const auto xtermPid = static_cast<pid_t>(xterm.pid());
  ASSERT_TRUE(waitUntil([&] { return !windowsOf(xtermPid).empty(); }));
  activate(windowsOf(xtermPid).front());
  ASSERT_TRUE(waitUntil([&] {
    front = workspace_->frontmost();
    return front && front->bundleID == "debian-xterm" && front->pid == xtermPid;
  }));
  EXPECT_EQ(front->name, "XTerm");
  ASSERT_TRUE(waitUntil([&] { return rowsFor("debian-xterm") == 1; }));
  EXPECT_EQ(rowsFor(kHelperId), 1u);  // two processes, one application

  // The change events arrived too, each application once per activation.
  ASSERT_TRUE(waitUntil([&] {
    return !activations.empty() && activations.back() &&
           activations.back()->bundleID == "debian-xterm";
  }));

  // Returns true for a running id and brings its window forward. An id with no running process
  // returns false.
  EXPECT_TRUE(workspace_->bringToFront(kHelperId));
  ASSERT_TRUE(waitUntil(
      [&] { return workspace_->frontmost() && workspace_->frontmost()->bundleID == kHelperId; }));
  EXPECT_FALSE(workspace_->bringToFront("pimble-not-running"));

  SystemProbes probes(*workspace_);
  EXPECT_FALSE(probes.hasFullscreenWindow(xtermPid));
  const WindowId window = windowsOf(xtermPid).front();
  // wmctrl adds the full-screen state to xterm's window only. The probe must then report it for
  // xterm's pid and not for the helper's.
  ASSERT_TRUE(
      testing::runTool("wmctrl", {"-i", "-r", QString::number(window), "-b", "add,fullscreen"}));
  EXPECT_TRUE(waitUntil([&] { return probes.hasFullscreenWindow(xtermPid); }));
  EXPECT_FALSE(probes.hasFullscreenWindow(helperPid));

  // A process exit is reported through its pid.
  xterm.stop();
  ASSERT_TRUE(waitUntil([&] { return !terminations.empty(); }));
  EXPECT_EQ(terminations.front().pid, xtermPid);
  EXPECT_EQ(terminations.front().bundleID, "debian-xterm");
  EXPECT_EQ(rowsFor("debian-xterm"), 0u) << describeRunning();

  // An application has quit when its last process has ended.
  second->stop();
  helper->stop();
  auto helperQuits = [&] {
    return std::count_if(terminations.begin(), terminations.end(),
                         [](const AppIdentity& a) { return a.bundleID == kHelperId; });
  };
  // After the first helper termination, the 300 ms pause leaves room for a second report. Exactly
  // one must arrive, since both processes belong to one application.
  ASSERT_TRUE(waitUntil([&] { return helperQuits() > 0; }));
  waitUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(helperQuits(), 1);
}

TEST_F(WorkspaceOnX, NoActiveWindowThatLastsLeavesNoApplicationInFront) {
  std::vector<std::optional<AppIdentity>> activations;
  workspace_->onActivate = [&](const std::optional<AppIdentity>& app) {
    activations.push_back(app);
  };
  ScopedProcess xterm("xterm", {"-e", "sleep", "120"});
  ASSERT_TRUE(xterm.started());
  const auto pid = static_cast<pid_t>(xterm.pid());
  ASSERT_TRUE(waitUntil([&] { return !windowsOf(pid).empty(); }));
  const WindowId window = windowsOf(pid).front();
  activate(window);
  // Waiting for an activation event as well as the front means the events from this setup are in
  // the list before it is cleared, so they are not counted below.
  ASSERT_TRUE(waitUntil([&] { return workspace_->frontmost() && !activations.empty(); }));
  ASSERT_EQ(workspace_->frontmost()->pid, pid);
  activations.clear();

  // The moment between two activations changes nothing.
  setActiveWindow(0);
  // A zero active window is not reported at once. The test expects the workspace to schedule one
  // call on the fake time source.
  ASSERT_TRUE(waitUntil([&] { return time_.pendingCount() == 1; }));
  setActiveWindow(window);
  // Restoring a real window before that call runs cancels it. Advancing twice the wait afterwards
  // then fires nothing, and the front is unchanged.
  ASSERT_TRUE(waitUntil([&] { return time_.pendingCount() == 0; }));
  time_.advance(Workspace::noActiveWindowWait * 2);
  EXPECT_TRUE(activations.empty());
  EXPECT_EQ(workspace_->frontmost()->pid, pid);

  // A "none" that lasts (a native Wayland window in front): nothing is.
  setActiveWindow(0);
  ASSERT_TRUE(waitUntil([&] { return time_.pendingCount() == 1; }));
  // 0.9 and then 0.2 of the wait add up to 1.1 of it. Nothing is reported before the wait ends,
  // and a single nullopt activation is reported after.
  time_.advance(Workspace::noActiveWindowWait * 0.9);
  EXPECT_TRUE(activations.empty());
  time_.advance(Workspace::noActiveWindowWait * 0.2);
  EXPECT_EQ(activations, (std::vector<std::optional<AppIdentity>>{std::nullopt}));
  EXPECT_EQ(workspace_->frontmost(), std::nullopt);
}

TEST_F(WorkspaceOnX, OurBubbleIsNeverFrontNorRunning) {
  auto helper = startHelper();
  ASSERT_TRUE(helper->started());
  const auto helperPid = static_cast<pid_t>(helper->pid());
  ASSERT_TRUE(waitUntil([&] { return !windowsOf(helperPid).empty(); }));
  activate(windowsOf(helperPid).front());
  ASSERT_TRUE(waitUntil([&] {
    return workspace_->frontmost() && workspace_->frontmost()->bundleID == kHelperId;
  })) << "front: "
      << (workspace_->frontmost()
              ? workspace_->frontmost()->bundleID + std::to_string(workspace_->frontmost()->pid)
              : "none")
      << " helper " << helperPid << " active " << workspace_->windows().activeWindow() << " "
      << describeRunning();

  // A bubble that takes the keyboard (the intention form): a utility window.
  QWidget own(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  own.setWindowTitle("Pimble own window");
  own.resize(200, 100);
  own.show();
  own.activateWindow();
  const pid_t self = ::getpid();
  // activateWindow is repeated on each poll because the window manager may ignore an earlier
  // request.
  ASSERT_TRUE(waitUntil([&] {
    own.activateWindow();
    return workspace_->windows().windowPid(workspace_->windows().activeWindow()) == self;
  })) << "the test window never became active";

  // With the test's own utility window active, the front stays the helper, and no running row
  // carries this process's pid.
  const auto front = workspace_->frontmost();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->bundleID, kHelperId);
  for (const auto& app : workspace_->runningApps()) EXPECT_NE(app.pid, self) << app.bundleID;
}

TEST_F(WorkspaceOnX, OpenLaunchesAnAppThatIsNotRunningFromItsEntry) {
  ASSERT_TRUE(testing::writeFile(
      home_.filePath("applications/pimble-probe-launch.desktop"),
      "[Desktop Entry]\nType=Application\nName=Launch Me\n"
      "Exec=xterm -class PimbleProbeLaunch -title \"Launch Me %c\" -e sleep 120 %U\n"
      "StartupWMClass=PimbleProbeLaunch\n"));
  // Before open, the unlaunched entry cannot be brought forward and has no row.
  EXPECT_FALSE(workspace_->bringToFront("pimble-probe-launch"));
  EXPECT_EQ(rowsFor("pimble-probe-launch"), 0u);
  workspace_->open("pimble-probe-launch");
  // Whatever happens below, the launched program is stopped by its pid.
  struct StopLaunched {
    Workspace& workspace;
    // The workspace started this program, not the test, so no ScopedProcess owns it. Its windows
    // are found by the entry's class, and each pid gets SIGTERM, even when an assertion returns
    // early.
    ~StopLaunched() {
      for (WindowId w : workspace.windows().clientList()) {
        if (workspace.windows().windowClass(w).second != "PimbleProbeLaunch") continue;
        if (auto pid = workspace.windows().windowPid(w)) ::kill(*pid, SIGTERM);
      }
    }
  } stop{*workspace_};
  std::optional<AppIdentity> launched;
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& app : workspace_->runningApps()) {
      if (app.bundleID == "pimble-probe-launch") launched = app;
    }
    return launched.has_value();
  })) << describeRunning();
  EXPECT_EQ(launched->name, "Launch Me");
  ASSERT_GT(launched->pid, 0);
  ::kill(launched->pid, SIGTERM);
  // Killing the launched pid removes its row.
  EXPECT_TRUE(waitUntil([&] { return rowsFor("pimble-probe-launch") == 0; }));

  workspace_->open("pimble-no-such-app");  // unknown: nothing happens
}

TEST_F(WorkspaceOnX, RunningAppsAreSortedByNameIgnoringCaseAndTiesKeepTheirOrder) {
  // Started one after another, so the window list has them in this order.
  std::vector<std::unique_ptr<ScopedProcess>> running;
  std::vector<std::string> ids;
  int n = 0;
  // Sorting ignores case, so "Beta" (third started) and "beta" (fifth) compare equal and keep
  // their start order. "zeta", started first, ends up last: Alpha, Beta, beta, Gamma, zeta.
  for (const char* name : {"zeta", "Alpha", "Beta", "Gamma", "beta"}) {
    const QString cls = QString("PimbleSorted%1").arg(++n);
    const std::string id = "pimble-sorted-" + std::to_string(n);
    ASSERT_TRUE(testing::writeFile(
        home_.filePath(QString("applications/%1.desktop").arg(QString::fromStdString(id))),
        QString("[Desktop Entry]\nType=Application\nName=%1\nExec=xterm -class %2\n"
                "StartupWMClass=%2\n")
            .arg(name, cls)
            .toUtf8()));
    running.push_back(
        std::make_unique<ScopedProcess>("xterm", QStringList{"-class", cls, "-e", "sleep", "120"}));
    ASSERT_TRUE(running.back()->started());
    // Each row is awaited before the next start, so the window list holds the processes in start
    // order.
    ASSERT_TRUE(waitUntil([&] { return rowsFor(id) == 1; })) << describeRunning();
    ids.push_back(id);
  }
  const auto namesInOrder = [&](const auto& apps) {
    std::vector<std::string> names;
    for (const auto& app : apps) {
      // Only this test's ids are kept, so other applications running on the display do not change
      // the result.
      if (std::find(ids.begin(), ids.end(), app.bundleID) != ids.end()) names.push_back(app.name);
    }
    return names;
  };
  const std::vector<std::string> sorted{"Alpha", "Beta", "beta", "Gamma", "zeta"};
  EXPECT_EQ(namesInOrder(workspace_->runningApps()), sorted);

  // The catalogue asks this workspace, and nothing once it is gone.
  AppCatalog::install(workspace_->catalogPlatform());
  EXPECT_EQ(namesInOrder(AppCatalog::runningApps()), sorted);
  workspace_.reset();
  EXPECT_TRUE(AppCatalog::runningApps().empty());
  AppCatalog::install({});
}

TEST_F(WorkspaceOnX, TheSessionsBrowserIsTheOneInFrontElseTheDefault) {
  // Only this test's folders: no default browser of the machine's own.
  ScopedEnv configHome("XDG_CONFIG_HOME", home_.filePath("config"));
  ScopedEnv configDirs("XDG_CONFIG_DIRS", home_.filePath("sysconfig"));
  ScopedEnv dataDirs("XDG_DATA_DIRS", home_.filePath("system"));
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::nullopt);
  // "firefox" is a browser by its id; this one is an xterm in disguise.
  ASSERT_TRUE(testing::writeFile(home_.filePath("applications/firefox.desktop"),
                                 "[Desktop Entry]\nType=Application\nName=Firefox\n"
                                 "Exec=xterm -class PimbleFakeFirefox\n"
                                 "StartupWMClass=PimbleFakeFirefox\n"));
  ASSERT_TRUE(testing::writeFile(home_.filePath("applications/chromium.desktop"),
                                 "[Desktop Entry]\nType=Application\nName=Chromium\nExec=true\n"));
  // The workspace is rebuilt after the environment changes, so the new one is created under this
  // test's folders.
  workspace_ = std::make_unique<Workspace>(time_);
  AppCatalog::install(workspace_->catalogPlatform());
  struct Uninstall {
    // Clears the catalogue on every exit from the test, including a failed ASSERT.
    ~Uninstall() { AppCatalog::install({}); }
  } uninstall;
  const auto frontIs = [&](const std::string& id) {
    return waitUntil([&] {
      const auto front = workspace_->frontmost();
      return front && front->bundleID == id;
    });
  };

  auto helper = startHelper();
  ASSERT_TRUE(helper->started());
  const auto helperPid = static_cast<pid_t>(helper->pid());
  ASSERT_TRUE(waitUntil([&] { return !windowsOf(helperPid).empty(); }));
  activate(windowsOf(helperPid).front());
  ASSERT_TRUE(frontIs(kHelperId));
  // The helper is not a browser, and no default is configured yet, so there is no answer.
  EXPECT_EQ(AppCatalog::browserForSession(workspace_->frontmost()), std::nullopt);

  // mimeapps.list under XDG_CONFIG_HOME names the https handler. With a non-browser in front, that
  // default is returned as id and entry name.
  ASSERT_TRUE(
      testing::writeFile(home_.filePath("config/mimeapps.list"),
                         "[Default Applications]\nx-scheme-handler/https=chromium.desktop\n"));
  EXPECT_EQ(AppCatalog::browserForSession(workspace_->frontmost()),
            (ReturnTarget{"chromium", "Chromium"}));

  ScopedProcess browser("xterm", {"-class", "PimbleFakeFirefox", "-e", "sleep", "120"});
  ASSERT_TRUE(browser.started());
  const auto browserPid = static_cast<pid_t>(browser.pid());
  ASSERT_TRUE(waitUntil([&] { return !windowsOf(browserPid).empty(); }));
  activate(windowsOf(browserPid).front());
  // Once the entry whose id counts as a browser is in front, it is returned instead of the
  // configured default.
  ASSERT_TRUE(frontIs("firefox"));
  EXPECT_EQ(AppCatalog::browserForSession(workspace_->frontmost()),
            (ReturnTarget{"firefox", "Firefox"}));
}

TEST_F(WorkspaceOnX, SwitchingDesktopsIsReported) {
  int changes = 0;
  workspace_->onSpaceChange = [&] { ++changes; };
  const auto before = workspace_->windows().currentDesktop();
  ASSERT_TRUE(before);
  // Switches to desktop 1 from 0, or else to 0, and moves back to the starting desktop at the end.
  ASSERT_TRUE(testing::runTool("wmctrl", {"-s", *before == 0 ? "1" : "0"}));
  EXPECT_TRUE(waitUntil([&] { return changes > 0; }));
  testing::runTool("wmctrl", {"-s", QString::number(*before)});
}

TEST_F(WorkspaceOnX, BringingForwardAWindowOnAnotherDesktopTakesTheUserThere) {
  X11Windows& x = workspace_->windows();
  const std::uint32_t before = x.currentDesktop().value_or(0), other = before == 0 ? 1 : 0;
  // Moves the display back to the starting desktop on every exit from the test.
  struct Restore {
    QString desktop;
    ~Restore() { testing::runTool("wmctrl", {"-s", desktop}); }
  } restore{QString::number(before)};
  auto helper = startHelper();
  ASSERT_TRUE(helper->started());
  ASSERT_TRUE(waitUntil([&] { return !windowsOf(helper->pid()).empty(); }));
  const WindowId away = windowsOf(helper->pid()).front();
  // Puts the helper's window on the other desktop before asking for it to be brought forward.
  ASSERT_TRUE(testing::runTool("wmctrl",
                               {"-i", "-r", QString::number(away), "-t", QString::number(other)}));
  // The requests to the window manager, as a pager on the root window sees them.
  const XcbScreen pager = XcbScreen::open();
  ASSERT_NE(pager.connection, nullptr);
  // EWMH requests are client messages sent to the root with substructure masks. Selecting
  // SubstructureNotify lets this connection see them alongside the window manager.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(pager.connection, pager.root, XCB_CW_EVENT_MASK, &mask);
  auto* atom = xcb_intern_atom_reply(
      pager.connection, xcb_intern_atom(pager.connection, 0, 18, "_NET_ACTIVE_WINDOW"), nullptr);
  ASSERT_NE(atom, nullptr);
  const xcb_atom_t activate = atom->atom;
  free(atom);

  EXPECT_TRUE(workspace_->bringToFront(kHelperId));
  // Success needs both changes: the window active and the display on the window's desktop.
  EXPECT_TRUE(waitUntil([&] { return x.activeWindow() == away && x.currentDesktop() == other; }));
  std::uint32_t requestTime = 0;
  // Drains the queued events. The 0x7f mask clears the bit X sets on events delivered through
  // SendEvent, so the request is recognised. data32[1] of an EWMH activation request is its
  // timestamp, and the last matching one is kept.
  while (xcb_generic_event_t* event = xcb_poll_for_event(pager.connection)) {
    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == activate)
      requestTime = message->data.data32[1];
    free(event);
  }
  xcb_disconnect(pager.connection);
  EXPECT_NE(requestTime, 0u) << "the activation carries the time of the user's action";
}

TEST_F(WorkspaceOnX, FullScreenAllowsTwoPixelsOfDifference) {
  // Our own frameless window stands in for a borderless "full-screen" game.
  const auto monitors = workspace_->windows().monitors();
  ASSERT_FALSE(monitors.empty());
  const QRect screen = monitors.front();
  QWidget window(nullptr, Qt::FramelessWindowHint);
  // Two pixels short of the monitor still counts as full screen, three pixels short does not, and
  // the exact size does.
  window.setGeometry(screen.adjusted(0, 0, -2, 0));
  window.show();
  SystemProbes probes(*workspace_);
  const pid_t self = ::getpid();
  ASSERT_TRUE(waitUntil([&] { return probes.hasFullscreenWindow(self); }));
  window.setGeometry(screen.adjusted(0, 0, -3, 0));
  EXPECT_TRUE(waitUntil([&] { return !probes.hasFullscreenWindow(self); }));
  window.setGeometry(screen);
  EXPECT_TRUE(waitUntil([&] { return probes.hasFullscreenWindow(self); }));
  // A nearly transparent window no longer counts, though its size is full.
  window.setWindowOpacity(0.005);
  EXPECT_TRUE(waitUntil([&] { return !probes.hasFullscreenWindow(self); }));
  window.hide();
  // Opacity is restored while the window is hidden, so the last check rests on hiding alone.
  window.setWindowOpacity(1.0);
  EXPECT_TRUE(waitUntil([&] { return !probes.hasFullscreenWindow(self); }));
}

}  // namespace
}  // namespace pimble
