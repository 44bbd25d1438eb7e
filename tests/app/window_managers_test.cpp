// The real program under the window managers of the big desktops, each on an
// X server, a session bus and settings of the test's own: each draws its own
// conclusions from how the character's and the bubbles' windows are tied
// to each other and to the program's other windows.
#include <poll.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/pimble_process.h"
#include "app/tray_hosts.h"
#include "bubbles/bubble_placement.h"
#include "models/progress/progress_data.h"
#include "models/reminders/reminders_file.h"
#include "models/reminders/schedule_snapshot.h"
#include "support/accessibility_tree.h"
#include "support/focus_pictures.h"
#include "system/probe_test_support.h"

namespace pimble::testing {
namespace {

struct Manager {
  const char* name;
  QStringList command;
};

void PrintTo(const Manager& m, std::ostream* out) {
  *out << m.name;
}

// A window manager on an X server and a session bus of the test's own.
class OwnDesktopTest : public ProcessTest {
 protected:
  // False (the test skipped) when it cannot start; `workspaces`: four of them.
  bool startDesktop(const QStringList& command, bool workspaces = false) {
    if (missingProgram(command.first()) || missingProgram("dbus-daemon") ||
        missingProgram("wmctrl") || missingProgram("xprop"))
      return false;
    if (server_.display.isEmpty()) return false;
    // A bus that starts no services: one started for the window manager
    // (KWin's shortcuts) would outlive the test.
    bus_ = std::make_unique<OwnSessionBus>();
    if (bus_->address.isEmpty()) return false;
    // The window manager's own defaults: no configuration of the user's.
    const QString config = dir_.path() + "/wm-config";
    writeFile(config + "/glib-2.0/settings/keyfile",
              "[org/gnome/mutter]\ndynamic-workspaces=false\n"
              "[org/gnome/desktop/wm/preferences]\nnum-workspaces=4\n"
              "[org/mate/marco/general]\nnum-workspaces=4\n"
              // GNOME Shell's tray, as Ubuntu enables it.
              "[org/gnome/shell]\nenabled-extensions=['ubuntu-appindicators@ubuntu.com']\n");
    env_.emplace_back(std::make_unique<ScopedEnv>("DISPLAY", server_.display));
    env_.emplace_back(std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", bus_->address));
    env_.emplace_back(std::make_unique<ScopedEnv>("GSETTINGS_BACKEND", QString("keyfile")));
    env_.emplace_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", config));
    manager_ = std::make_unique<ScopedProcess>(command.first(), command.mid(1));
    if (!waitUntil([] { return runTool("wmctrl", {"-m"}).has_value(); }, 10s) ||
        !windowManagerAtWork({}, 30s))
      return false;
    if (!workspaces) return true;
    runTool("wmctrl", {"-n", "4"});
    return waitUntil([] { return runTool("wmctrl", {"-d"}).value_or("").count('\n') == 3; });
  }

  // One reminder that comes by itself a few seconds after the character.
  void seedReminderSoon() {
    AppSettings settings;
    settings.onboardingCompleted = true;
    // Whatever the hour of the run.
    settings.quietHours.isEnabled = false;
    FilePersistence(data_.toStdString()).save(settings, "settings");
    Reminder water = Reminder::defaults().front();
    water.soundEnabled = false;
    ScheduleSnapshot schedule;
    schedule.runtime[water.id.string()].nextDue = systemNow() + Seconds(9);
    FilePersistence store(data_.toStdString());
    store.save(RemindersFile{{water}}, "reminders");
    store.save(schedule, "schedule");
  }

  // Another application, in front; its window. With `typed`, the lines
  // typed into it go to that file; with `name`, it is of that class.
  QString startOtherApplication(const QString& at = QStringLiteral("+40+40"),
                                const QString& typed = {}, const QString& name = {}) {
    QStringList args{"-geometry", "80x20" + at};
    if (!name.isEmpty()) args << "-class" << name;
    if (!typed.isEmpty())
      args << "-e"
           << "sh"
           << "-c"
           << "cat > \"$0\"" << typed;
    others_.push_back(std::make_unique<ScopedProcess>("xterm", args));
    const QString pid = QString::number(others_.back()->process().processId());
    QString window;
    waitUntil([&] {
      window = runTool("xdotool", {"search", "--onlyvisible", "--pid", pid})
                   .value_or("")
                   .section('\n', 0, 0);
      return !window.isEmpty();
    });
    runTool("xdotool", {"windowactivate", "--sync", window});
    return window;
  }

  static QString property(const QString& window, const QString& name) {
    return runTool("xprop", {"-id", window, name}).value_or("").section(" = ", 1);
  }
  // Shown, not hidden by the window manager, and on the current workspace
  // because on all of them.
  static bool onEveryWorkspace(const QString& window) {
    return runTool("xwininfo", {"-id", window}).value_or("").contains("IsViewable") &&
           !property(window, "_NET_WM_STATE").contains("HIDDEN") &&
           property(window, "_NET_WM_DESKTOP") == "4294967295";
  }

  // The speech bubble's window, as wide as ever (the greeting's is narrower).
  static QString bubbleOf(Pimble& pimble) {
    const QString width = QStringLiteral("Geometry: %1x").arg(int(BubblePlacement::panelWidth));
    for (const QString& w : pimble.windows(".*"))
      if (runTool("xdotool", {"getwindowgeometry", w}).value_or("").contains(width)) return w;
    return {};
  }
  // Ctrl+Alt+`key` opens the intention form, and Escape closes it.
  static bool opensTheForm(Pimble& pimble, const QString& key = QStringLiteral("i")) {
    runTool("xdotool", {"key", "ctrl+alt+" + key});
    const bool opened = waitUntil([&] { return !bubbleOf(pimble).isEmpty(); });
    runTool("xdotool", {"key", "Escape"});
    return opened && waitUntil([&] { return bubbleOf(pimble).isEmpty(); });
  }
  // The program's windows on screen, whatever their titles.
  static QStringList windowsOf(const Pimble& pimble) {
    return runTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pimble.pid())})
        .value_or("")
        .split('\n', Qt::SkipEmptyParts);
  }
  // The program's icon in a tray: a small window in the strip `inStrip`
  // tells by its geometry, once shown there; empty when none shows.
  static QString trayIcon(const Pimble& pimble, const std::function<bool(const QRect&)>& inStrip) {
    QString icon;
    waitUntil(
        [&] {
          for (const QString& w : windowsOf(pimble))
            if (const QRect g = geometry(w); inStrip(g) && g.width() <= 32) icon = w;
          return !icon.isEmpty();
        },
        10s);
    return !icon.isEmpty() && shownPlace(icon) ? icon : QString();
  }
  // The accessibility bus of the desktop's session: a program started
  // after it with AccessibilityBus::programEnvironment() shows where its
  // controls are drawn. False when it cannot start (missing() says why).
  bool startAccessibility(bool screenReaderOn = false) {
    a11y_ = std::make_unique<AccessibilityBus>(screenReaderOn);
    return !a11y_->missing();
  }
  // Where the program's control with that role and name is drawn; empty
  // when none shows.
  QRect placeOf(const Pimble& pimble, const QString& role, const QString& name) const {
    return a11y_ ? a11y_->place(pimble.pid(), role, name).value_or(QRect()) : QRect();
  }
  // A click on the program's button of that name, wherever it is drawn.
  bool press(const Pimble& pimble, const QString& name) const {
    return a11y_ && a11y_->press(pimble.pid(), QStringLiteral("push button"), name);
  }
  static QString activeWindow() {
    return runTool("xdotool", {"getactivewindow"}).value_or("").trimmed();
  }
  // Every window made active from now on, as xdotool names it.
  struct ActiveWindows {
    ScopedProcess spy{"stdbuf", {"-oL", "xprop", "-root", "-spy", "_NET_ACTIVE_WINDOW"}};
    QStringList read() {
      QByteArray out;
      do out += spy.process().readAll();
      while (spy.process().waitForReadyRead(300));
      QStringList windows;
      for (const QString& line : QString::fromUtf8(out).split('\n'))
        if (const QString id = line.section("# ", 1); !id.isEmpty())
          windows << QString::number(id.toUInt(nullptr, 16));
      return windows.mid(1);  // the one active as it started
    }
  };

  // i3 as a new user gets it, the focus following the mouse, or with the
  // focus on click. With `debugLog` it writes its debug log, which makes it
  // answer a little slower: races between its focus following the mouse and
  // a program's own requests then come out every time.
  bool startI3(bool focusFollowsMouse = true, bool debugLog = false) {
    // Without a configuration i3 asks for one in a window.
    QFile defaults("/etc/i3/config");
    if (!defaults.open(QIODevice::ReadOnly)) return false;
    QByteArray config = defaults.readAll();
    // Nor does it start the desktop's autostart entries (dex): they outlive
    // the test, and among them is an accessibility bus of its own, which
    // takes the place of the test's.
    config.replace("exec --no-startup-id dex --autostart", "# dex --autostart");
    if (!focusFollowsMouse) config += "\nfocus_follows_mouse no\n";
    writeFile(dir_.path() + "/wm-config/i3/config", config);
    if (debugLog) return startDesktop({"sh", "-c", "exec i3 -V -d all --shmlog-size 0 >/dev/null"});
    return startDesktop({"i3"});
  }

  // Opened while the xterm is in front, the window takes the keys, and
  // `close` closes it; the next keys reach the xterm.
  void takeTheKeys(const QString& xterm, const QString& typed, const std::function<void()>& open,
                   const std::function<QString()>& window, const char* close) {
    SCOPED_TRACE(++step_);
    runTool("xdotool", {"windowactivate", "--sync", xterm});
    pause(300ms);
    open();
    EXPECT_TRUE(waitUntil([&] {
      const QString w = window();
      return !w.isEmpty() && activeWindow() == w;
    }));
    runTool("xdotool", {"type", "inside"});
    runTool("xdotool", {"key", close});
    ASSERT_TRUE(waitUntil([&] { return window().isEmpty(); })) << "it stays open";
    const QString word = QStringLiteral("back%1").arg(step_);
    runTool("xdotool", {"type", word});
    runTool("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return contents(typed).contains(word.toUtf8()); }));
    EXPECT_FALSE(contents(typed).contains("inside"));
  }

  // A reminder that comes by itself, with the desktop's screen reader on,
  // while the user types in another application: it takes the keyboard,
  // `key` answers it (Return: done, Escape: skipped), and the keys go back
  // to that application. `extraEnv` as Pimble takes it.
  void aReminderForAScreenReaderTakesTheKeys(const QString& key = QStringLiteral("Return"),
                                             const QStringList& extraEnv = {}) {
    if (missingProgram("xterm")) GTEST_SKIP() << "xterm is not installed";
    if (!startAccessibility(true)) GTEST_SKIP() << *a11y_->missing();
    seedReminderSoon();
    const QString typed = dir_.path() + "/typed";
    const QString xterm = startOtherApplication("+40+40", typed);
    Pimble pimble(data_, {}, extraEnv);
    ASSERT_TRUE(pimble.showsWindow(20s));
    QString bubble;
    ASSERT_TRUE(waitUntil([&] { return !(bubble = bubbleOf(pimble)).isEmpty(); }, 30s))
        << "no reminder bubble shown";
    ASSERT_TRUE(waitUntil([&] { return runTool("xdotool", {"getwindowfocus"}) == bubble; }))
        << "the bubble did not take the keyboard";
    runTool("xdotool", {"key", key});
    const QByteArray answer = key == QLatin1String("Escape") ? "skipped" : "done";
    EXPECT_TRUE(waitUntil([&] {
      const QByteArray progress = contents(data_ + "/progress.json");
      return progress.contains(answer) && progress.contains("\"water\": 1");
    })) << "not answered";
    EXPECT_TRUE(waitUntil([&] { return runTool("xdotool", {"getwindowfocus"}) == xterm; }))
        << "the keyboard did not go back";
    runTool("xdotool", {"type", "afterwards"});
    runTool("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return contents(typed).contains("afterwards"); }));
  }

  OwnXServer server_;
  int step_ = 0;
  std::unique_ptr<OwnSessionBus> bus_;
  std::unique_ptr<ScopedProcess> manager_;
  std::vector<std::unique_ptr<ScopedProcess>> others_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  std::unique_ptr<AccessibilityBus> a11y_;
};

class WindowManagerTest : public OwnDesktopTest, public ::testing::WithParamInterface<Manager> {
 protected:
  bool startDesktop() { return OwnDesktopTest::startDesktop(GetParam().command, true); }
};

TEST_P(WindowManagerTest,
       ABubbleWhileAnotherApplicationIsActiveShowsBesideTheCharacterOnEveryWorkspace) {
  if (!startDesktop())
    GTEST_SKIP() << GetParam().name << " did not start on an X server of its own";
  if (missingProgram("xterm")) GTEST_SKIP() << "xterm is not installed";
  seedReminderSoon();
  startOtherApplication();
  Pimble pimble(data_);
  ASSERT_TRUE(pimble.showsWindow(20s));
  const QString character = pimble.windows("^Pimble Glimmet$").value(0);
  QString bubble;
  ASSERT_TRUE(waitUntil(
      [&] {
        bubble = bubbleOf(pimble);
        return !bubble.isEmpty() && onEveryWorkspace(bubble);
      },
      30s))
      << "no reminder bubble shown";
  pause(500ms);
  for (const char* workspace : {"0", "1", "2"}) {
    SCOPED_TRACE(workspace);
    runTool("wmctrl", {"-s", workspace});
    pause(500ms);
    EXPECT_TRUE(onEveryWorkspace(character));
    EXPECT_TRUE(onEveryWorkspace(bubble));
  }
  // A click on the bubble hands it the keyboard where the window manager lets it.
  ASSERT_TRUE(shownPlace(bubble)) << "the bubble was not shown where it was put";
  runTool("xdotool", {"mousemove", "--window", bubble, "60", "30", "click", "1"});
  waitUntil([&] { return runTool("xdotool", {"getactivewindow"}) == bubble; }, 2s);
  runTool("wmctrl", {"-s", "3"});
  pause(500ms);
  EXPECT_TRUE(onEveryWorkspace(character));
  EXPECT_TRUE(onEveryWorkspace(bubble));
  // Taking the keyboard kept it above other windows.
  EXPECT_TRUE(property(bubble, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
  saveScreenshot(QStringLiteral("window-manager-%1.png").arg(GetParam().name));
}

TEST_P(WindowManagerTest, ForAScreenReaderABubbleThatComesByItselfTakesTheKeyboard) {
  if (!startDesktop())
    GTEST_SKIP() << GetParam().name << " did not start on an X server of its own";
  aReminderForAScreenReaderTakesTheKeys();
}

// i3 focuses what the pointer rests on; under Qt's GTK theme (a GNOME
// desktop) a focused button takes Return itself: Escape still skips.
TEST_F(OwnDesktopTest, UnderI3ForAScreenReaderABubbleThatComesByItselfTakesTheKeyboard) {
  if (!startI3()) GTEST_SKIP() << "i3 did not start on an X server of its own";
  aReminderForAScreenReaderTakesTheKeys(QStringLiteral("Escape"), {"XDG_CURRENT_DESKTOP=GNOME"});
}

TEST_P(WindowManagerTest, TheSettingsWindowMinimisedLeavesTheCharacterOnScreen) {
  if (!startDesktop())
    GTEST_SKIP() << GetParam().name << " did not start on an X server of its own";
  seed(true);
  Pimble pimble(data_);
  ASSERT_TRUE(pimble.showsWindow(20s));
  const QString character = pimble.windows("^Pimble Glimmet$").value(0);
  // Started again, it opens the settings.
  EXPECT_EQ(Pimble(data_).finish(), 0);
  QString settings;
  ASSERT_TRUE(waitUntil([&] {
    settings = pimble.windows("^Pimble Glimmet Settings$").value(0);
    return !settings.isEmpty();
  }));
  ASSERT_TRUE(runTool("xdotool", {"windowminimize", "--sync", settings}));
  pause(500ms);
  EXPECT_TRUE(onEveryWorkspace(character));
  runTool("xdotool", {"windowactivate", "--sync", settings});
  pause(500ms);
  EXPECT_TRUE(onEveryWorkspace(character));
  EXPECT_TRUE(property(character, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
}

// awesome's own configuration places every new window itself and focuses
// every one that takes the keyboard when it is offered it; a bubble stays a
// utility window whatever keyboard it takes.
TEST_F(OwnDesktopTest, UnderAwesomeTheCharacterAndItsBubblesStayWhereTheProgramPutsThem) {
  if (missingProgram("xterm")) GTEST_SKIP() << "xterm is not installed";
  if (!startDesktop({"awesome"})) GTEST_SKIP() << "awesome did not start on an X server of its own";
  if (!startAccessibility()) GTEST_SKIP() << *a11y_->missing();
  seedReminderSoon();
  const QString xterm = startOtherApplication();
  auto pimble = std::make_unique<Pimble>(data_, QStringList{},
                                         QStringList{AccessibilityBus::programEnvironment()});
  QString character = pimble->shownCharacter(20s), bubble;
  ASSERT_FALSE(character.isEmpty()) << "the character was not shown where it was put";
  ASSERT_TRUE(waitUntil([&] { return !(bubble = bubbleOf(*pimble)).isEmpty(); }, 30s));
  ASSERT_TRUE(shownPlace(bubble)) << "the bubble was not shown where it was put";
  // Beside the character, its tail against the character's window.
  const QRect c = geometry(character);
  EXPECT_TRUE(geometry(bubble).adjusted(-10, -10, 10, 10).intersects(c));
  // Nor does it take the keyboard a while after it came.
  pause(500ms);
  EXPECT_EQ(activeWindow().toStdString(), xterm.toStdString());
  ASSERT_TRUE(press(*pimble, "Done: Drink water"));

  // The quick actions hold the keyboard; their first button's water
  // reminder in the same window leaves it alone.
  auto type = [&] { return property(bubble, "_NET_WM_WINDOW_TYPE").section(',', 0, 0); };
  auto offered = [&] {
    return runTool("xprop", {"-id", bubble, "WM_PROTOCOLS"})->contains("FOCUS");
  };
  pause(1s);
  runTool("xdotool",
          {"mousemove", "--window", character, "84", "90", "click", "--repeat", "2", "1"});
  ASSERT_TRUE(waitUntil([&] { return activeWindow() == bubble; }));
  EXPECT_EQ(type().toStdString(), "_NET_WM_WINDOW_TYPE_UTILITY");
  EXPECT_TRUE(offered());
  ASSERT_TRUE(shownPlace(bubble)) << "the quick actions were not shown where they were put";
  ASSERT_TRUE(press(*pimble, "Water"));
  EXPECT_TRUE(waitUntil([&] { return !offered(); }));
  EXPECT_EQ(type().toStdString(), "_NET_WM_WINDOW_TYPE_UTILITY");

  // Dragged elsewhere, and there again after a restart.
  runTool("xdotool", QString("mousemove %1 %2 mousedown 1 mousemove_relative -- -200 -150 sleep "
                             "0.1 mousemove_relative -- -200 -150 sleep 0.1 mouseup 1")
                         .arg(c.center().x())
                         .arg(c.center().y())
                         .split(' '));
  pause(1s);
  ASSERT_TRUE(shownPlace(character)) << "the character was not shown where it was dragged";
  const QPoint left = geometry(character).topLeft();
  ASSERT_GE((left - c.topLeft()).manhattanLength(), 300) << "not dragged";
  ASSERT_EQ(pimble->end(), 0);
  pimble = std::make_unique<Pimble>(data_);
  character = pimble->shownCharacter(20s);
  ASSERT_FALSE(character.isEmpty()) << "the character was not shown where it was put";
  EXPECT_LE((geometry(character).topLeft() - left).manhattanLength(), 2);
}

// IceWM's Alt+Tab goes first to the window it last offered the keyboard:
// a bubble that came while the user was in another application.
TEST_F(OwnDesktopTest, UnderIceWMAltTabGoesFromApplicationToApplication) {
  if (missingProgram("xterm")) GTEST_SKIP() << "xterm is not installed";
  if (!startDesktop({"icewm"})) GTEST_SKIP() << "IceWM did not start on an X server of its own";
  if (!startAccessibility()) GTEST_SKIP() << *a11y_->missing();
  seedReminderSoon();
  const QString first = startOtherApplication(), second = startOtherApplication("+300+300");
  Pimble pimble(data_, {}, {AccessibilityBus::programEnvironment()});
  ASSERT_TRUE(pimble.showsWindow(20s));
  click(first, QPoint(20, 20));
  QString bubble;
  ASSERT_TRUE(waitUntil([&] { return !(bubble = bubbleOf(pimble)).isEmpty(); }, 30s));
  // Offered to no window switcher: it came by itself.
  auto offered = [&] {
    return runTool("xprop", {"-id", bubble, "WM_PROTOCOLS"}).value_or("").contains("FOCUS");
  };
  EXPECT_FALSE(offered());
  // Each press goes from one application to the other, never to Pimble:
  // the first window it makes active is the other application.
  auto altTabAlternates = [&](int presses) {
    QString was = activeWindow();
    for (int press = 0; press < presses; ++press) {
      SCOPED_TRACE(press);
      runTool("xdotool", {"key", "alt+Tab"});
      QString now;
      const bool moved = waitUntil([&] {
        now = activeWindow();
        return !now.isEmpty() && now != was;
      });
      EXPECT_TRUE(moved) << "still " << was.toStdString();
      EXPECT_TRUE(now == first || now == second) << now.toStdString();
      was = now;
    }
  };
  altTabAlternates(4);
  ASSERT_TRUE(shownPlace(bubble)) << "the bubble was not shown where it was put";
  // The quick actions took the keyboard, then the user went back to an
  // application: the bubble is again one that came by itself.
  ASSERT_TRUE(press(pimble, "Done: Drink water"));
  pause(1s);
  const QString character = pimble.shownCharacter();
  ASSERT_FALSE(character.isEmpty()) << "the character was not shown where it was put";
  runTool("xdotool",
          {"mousemove", "--window", character, "84", "90", "click", "--repeat", "2", "1"});
  ASSERT_TRUE(waitUntil([&] {
    bubble = bubbleOf(pimble);
    return !bubble.isEmpty() && activeWindow() == bubble;
  }));
  ASSERT_TRUE(offered());
  // The window manager makes the application active before the program
  // hears of it: the switcher is used once the bubble is no longer offered.
  runTool("xdotool", {"windowactivate", "--sync", first});
  ASSERT_TRUE(waitUntil([&] { return !offered(); })) << "the bubble is still offered the keyboard";
  altTabAlternates(6);
}

// KWin leaves the keyboard where it is on a click that only lets a window
// take it: the bubble takes it itself.
TEST_F(OwnDesktopTest, UnderKWinOneClickOnABubbleAndReturnAnswersIt) {
  if (missingProgram("xterm")) GTEST_SKIP() << "xterm is not installed";
  if (!startDesktop({"kwin_x11", "--replace"}))
    GTEST_SKIP() << "KWin did not start on an X server of its own";
  seedReminderSoon();
  startOtherApplication();
  Pimble pimble(data_);
  ASSERT_TRUE(pimble.showsWindow(20s));
  QString bubble;
  ASSERT_TRUE(waitUntil([&] { return !(bubble = bubbleOf(pimble)).isEmpty(); }, 30s));
  ASSERT_TRUE(shownPlace(bubble)) << "the bubble was not shown where it was put";
  click(bubble, QPoint(150, 30));
  // The click lets the bubble take the keyboard, which it does itself.
  ASSERT_TRUE(waitUntil([&] { return runTool("xdotool", {"getwindowfocus"}) == bubble; }))
      << "the bubble did not take the keyboard";
  runTool("xdotool", {"key", "Return"});
  EXPECT_TRUE(waitUntil([&] {
    return contents(data_ + "/progress.json").contains("\"water\": 1");
  })) << "not answered";
}

// Once the intention's time is up, "Back to Editor" sends the keyboard to
// Editor and nowhere first: KWin activates the window before as soon as
// the active bubble goes.
TEST_F(OwnDesktopTest, UnderKWinBackToGoesStraightToThatApplication) {
  if (missingProgram("xterm")) GTEST_SKIP() << "xterm is not installed";
  if (!startDesktop({"kwin_x11", "--replace"}))
    GTEST_SKIP() << "KWin did not start on an X server of its own";
  if (!startAccessibility()) GTEST_SKIP() << *a11y_->missing();
  writeFile(data_ + "/settings.json",
            R"({"onboardingCompleted": true, "awareness": {"isEnabled": true}})");
  writeFile(data_ + "/activity.json",
            R"({"intention": {"bundleID": "Tube", "activeSeconds": 60, "dueAtSeconds": 60,
                "returnTo": {"bundleID": "Editor", "name": "Editor"}}})");
  const QString editor = startOtherApplication("+300+300", {}, "Editor");
  const QString tube = startOtherApplication("+40+40", {}, "Tube");
  // No desktop entries: the class names the application.
  const QString none = dir_.path() + "/none";
  Pimble pimble(
      data_, {},
      {"XDG_DATA_DIRS=" + none, "XDG_DATA_HOME=" + none, AccessibilityBus::programEnvironment()});
  QString bubble;
  ASSERT_TRUE(waitUntil([&] { return !(bubble = bubbleOf(pimble)).isEmpty(); }, 20s));
  ASSERT_TRUE(shownPlace(bubble)) << "the bubble was not shown where it was put";
  pause(1s);
  ActiveWindows active;
  ASSERT_TRUE(press(pimble, "Back to Editor"));
  EXPECT_TRUE(waitUntil([&] { return activeWindow() == editor; }));
  pause(1s);
  EXPECT_FALSE(active.read().contains(tube)) << "went back to Tube first";
  EXPECT_EQ(activeWindow().toStdString(), editor.toStdString());
}

// KWin at its high focus stealing prevention gives no window of another
// program the keyboard unasked: the form the shortcut opens takes it.
TEST_F(OwnDesktopTest, UnderKWinsHighFocusStealingPreventionCtrlAltIGivesTheFormTheKeyboard) {
  if (missingProgram("xterm")) GTEST_SKIP() << "xterm is not installed";
  writeFile(dir_.path() + "/wm-config/kwinrc", "[Windows]\nFocusStealingPreventionLevel=3\n");
  if (!startDesktop({"kwin_x11", "--replace"}))
    GTEST_SKIP() << "KWin did not start on an X server of its own";
  seed(true);
  const QString typed = dir_.path() + "/typed", xterm = startOtherApplication("+40+40", typed);
  Pimble pimble(data_);
  ASSERT_TRUE(pimble.showsWindow(20s));
  pause(1s);
  runTool("xdotool", {"key", "ctrl+alt+i"});
  EXPECT_TRUE(waitUntil([&] {
    const QString form = bubbleOf(pimble);
    return !form.isEmpty() && activeWindow() == form;
  }));
  runTool("xdotool", {"type", "reading"});
  runTool("xdotool", {"key", "Escape"});
  ASSERT_TRUE(waitUntil([&] { return bubbleOf(pimble).isEmpty(); })) << "the form stays open";
  EXPECT_EQ(activeWindow().toStdString(), xterm.toStdString());
  runTool("xdotool", {"type", "back"});
  runTool("xdotool", {"key", "Return"});
  EXPECT_TRUE(waitUntil([&] { return contents(typed).contains("back"); }));
  EXPECT_FALSE(contents(typed).contains("reading"));
}

class KWinFocusTest : public OwnDesktopTest, public ::testing::WithParamInterface<bool> {};

// The user in an xterm opens a window of Pimble's from the tray's menu, or
// by starting Pimble again: it takes the typed keys, and once it closes
// they go back to the xterm. At KWin's default level, and at its high focus
// stealing prevention, which gives another program's window no keyboard
// unless it is asked for the user.
TEST_P(KWinFocusTest, WindowsOpenedFromTheTraysMenuOrByASecondStartTakeTheKeyboard) {
  if (missingProgram("xterm") || missingProgram("trayer")) GTEST_SKIP() << "no xterm or trayer";
  if (GetParam())
    writeFile(dir_.path() + "/wm-config/kwinrc", "[Windows]\nFocusStealingPreventionLevel=3\n");
  if (!startDesktop({"kwin_x11", "--replace"}))
    GTEST_SKIP() << "KWin did not start on an X server of its own";
  const auto trayer = startTrayer();
  ASSERT_TRUE(trayerShown()) << "trayer was not shown at the top right";
  seed(true);
  const QString typed = dir_.path() + "/typed", xterm = startOtherApplication("+40+40", typed);
  Pimble pimble(data_);
  ASSERT_TRUE(pimble.showsWindow(20s));
  // In trayer's strip at the top.
  const QString icon = trayIcon(pimble, [](const QRect& g) { return g.top() < 24; });
  ASSERT_FALSE(icon.isEmpty());
  auto takesTheKeys = [&](const std::function<void()>& open, const std::function<QString()>& window,
                          const char* close) { takeTheKeys(xterm, typed, open, window, close); };
  auto fromTheMenu = [&](int ups) {
    return [&, ups] {
      runTool("xdotool", {"mousemove", "--window", icon, "11", "11", "click", "3"});
      pause(800ms);
      runTool("xdotool", QStringList{"key"} + QStringList(ups, "Up") + QStringList{"Return"});
    };
  };
  auto settings = [&] { return pimble.windows("^Pimble Glimmet Settings$").value(0); };
  takesTheKeys(fromTheMenu(2), settings, "ctrl+w");  // Settings…
  takesTheKeys(
      fromTheMenu(6), [&] { return bubbleOf(pimble); }, "Escape");  // Set an intention…
  takesTheKeys([&] { EXPECT_EQ(Pimble(data_).finish(), 0); }, settings, "ctrl+w");
}

INSTANTIATE_TEST_SUITE_P(Levels, KWinFocusTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "High" : "Default");
});

// GNOME Shell draws the tray's menu itself (its AppIndicator extension) and,
// as it closes it, gives the keyboard back to the window that had it before
// the menu opened, after the window chosen there asked for it.
TEST_F(OwnDesktopTest, UnderGnomeShellTheFormChosenFromTheTraysMenuTakesTheKeyboard) {
  if (missingProgram("xterm") || missingProgram("gnome-shell") || missingProgram("dbus-send"))
    GTEST_SKIP() << "no xterm, gnome-shell or dbus-send";
  if (!QFile::exists("/usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com"))
    GTEST_SKIP() << "GNOME Shell's AppIndicator extension is not installed";
  // The shell's session as a login gives it, in folders of the test's own:
  // it needs a system bus, and software GL on Xvfb.
  const OwnSessionBus systemBus;
  ASSERT_FALSE(systemBus.address.isEmpty());
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, QString>>{
           {"DBUS_SYSTEM_BUS_ADDRESS", systemBus.address},
           {"XDG_DATA_HOME", dir_.path() + "/shell-data"},
           {"XDG_CACHE_HOME", dir_.path() + "/shell-cache"},
           {"XDG_SESSION_TYPE", "x11"},
           {"XDG_CURRENT_DESKTOP", "GNOME"},
           {"LIBGL_ALWAYS_SOFTWARE", "1"},
           // No sound server: no volume icon beside the tray's.
           {"PULSE_SERVER", "unix:/nonexistent"}})
    env_.emplace_back(std::make_unique<ScopedEnv>(name, value));
  if (!startDesktop({"gnome-shell", "--x11", "--replace"}))
    GTEST_SKIP() << "GNOME Shell did not start on an X server of its own";
  // A call on the session bus; its answer as dbus-send prints it.
  auto call = [](const QString& to, const QString& path, const QStringList& what) {
    return runTool("dbus-send",
                   QStringList{"--session", "--print-reply", "--dest=" + to, path} + what)
        .value_or("");
  };
  const QString property = "org.freedesktop.DBus.Properties", shell = "org.gnome.Shell";
  ASSERT_TRUE(waitUntil(
      [&] {
        return call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                    {"org.freedesktop.DBus.NameHasOwner", "string:org.kde.StatusNotifierWatcher"})
            .contains("true");
      },
      60s))
      << "the AppIndicator extension did not load";
  // The shell starts in its overview, which holds the keyboard.
  auto overviewShown = [&] {
    return call(shell, "/org/gnome/Shell",
                {property + ".Get", "string:" + shell, "string:OverviewActive"})
        .contains("true");
  };
  waitUntil(overviewShown, 10s);
  ASSERT_TRUE(waitUntil([&] {
    call(shell, "/org/gnome/Shell",
         {property + ".Set", "string:" + shell, "string:OverviewActive", "variant:boolean:false"});
    return !overviewShown();
  }));
  seed(true);
  const QString typed = dir_.path() + "/typed", xterm = startOtherApplication("+40+40", typed);
  Pimble pimble(data_);
  ASSERT_TRUE(pimble.showsWindow(20s));
  ASSERT_TRUE(waitUntil([&] {
    return call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                {property + ".Get", "string:org.kde.StatusNotifierWatcher",
                 "string:RegisteredStatusNotifierItems"})
        .contains("/StatusNotifierItem");
  })) << "no icon in the tray";
  pause(1s);  // drawn in the top bar
  // The top bar's right end (the X server is 1024 pixels wide) has the
  // icon, then the system menu; the menu hangs from the icon, its fifth
  // row "Set an intention…".
  constexpr int width = 1024;
  auto form = [&] { return bubbleOf(pimble); };
  takeTheKeys(
      xterm, typed,
      [] {
        runTool("xdotool", {"key", "ctrl+alt+i"});
      },
      form, "Escape");
  takeTheKeys(
      xterm, typed,
      [&] {
        runTool("xdotool", {"mousemove", QString::number(width - 70), "15", "click", "1"});
        // The open menu holds the keyboard: no window is active.
        EXPECT_TRUE(waitUntil([] { return activeWindow().isEmpty(); })) << "no menu";
        pause(500ms);
        runTool("xdotool", {"mousemove", QString::number(width - 200), "256", "click", "1"});
      },
      form, "Escape");
}

// i3 focuses whatever is clicked, passed over or left on screen, a
// character that refuses the keyboard too. The user types into an xterm.
class I3Test : public OwnDesktopTest {
 protected:
  // False when i3 or xterm cannot start (the test skipped).
  bool startWithTheUserTyping(bool focusFollowsMouse = true, bool debugLog = false) {
    if (missingProgram("xterm") || !startI3(focusFollowsMouse, debugLog)) return false;
    seed(true);
    startOtherApplication("+40+40", typed_);
    return true;
  }
  bool startPimble() {
    QStringList env;
    if (a11y_) env << AccessibilityBus::programEnvironment();
    pimble_ = std::make_unique<Pimble>(data_, QStringList{}, env);
    character_ = pimble_->shownCharacter(20s);
    if (character_.isEmpty()) return false;
    pause(1s);
    return true;
  }
  bool keysReachTheApplication(const QString& word) {
    runTool("xdotool", {"type", word});
    runTool("xdotool", {"key", "Return"});
    return waitUntil([&] { return contents(typed_).contains(word.toUtf8()); }, 2s);
  }
  // A right click on the character, `after` the pointer came onto it: a
  // window of Pimble's opens, the menu, and is there 0.8 s later.
  bool rightClickOpensAMenu(std::chrono::milliseconds after) {
    const QStringList before = windowsOf(*pimble_);
    runTool("xdotool", {"mousemove", "300", "300"});
    pause(300ms);
    runTool("xdotool", {"mousemove", "--window", character_, "84", "90"});
    pause(after);
    runTool("xdotool", {"click", "3"});
    pause(800ms);
    const QStringList now = windowsOf(*pimble_);
    return std::any_of(now.begin(), now.end(),
                       [&](const QString& w) { return !before.contains(w); });
  }
  // The settings, chosen in the open menu by keys, come with the keyboard:
  // their own shortcut closes them.
  void settingsFromTheMenuTakeTheKeys() {
    runTool("xdotool", {"key", "Up", "Up", "Up", "Return"});  // Settings…
    QString settings;
    ASSERT_TRUE(waitUntil([&] {
      settings = pimble_->windows("^Pimble Glimmet Settings$").value(0);
      return !settings.isEmpty();
    }));
    pause(300ms);
    EXPECT_EQ(activeWindow().toStdString(), settings.toStdString());
    runTool("xdotool", {"key", "ctrl+w"});
    EXPECT_TRUE(waitUntil([&] { return pimble_->windows("^Pimble Glimmet Settings$").isEmpty(); }));
  }

  const QString typed_ = dir_.path() + "/typed";
  std::unique_ptr<Pimble> pimble_;
  QString character_;
};

// The keys go back to the application, however often the pointer crossed
// the character, and past the settings window once it closes.
TEST_F(I3Test, TypedKeysReachTheApplicationAfterATapAndAfterTheQuickActions) {
  if (!startWithTheUserTyping()) GTEST_SKIP() << "i3 or xterm did not start";
  if (!startAccessibility()) GTEST_SKIP() << *a11y_->missing();
  ASSERT_TRUE(startPimble());
  // Over the character and off it three times, then resting on it.
  for (int move = 0; move < 7; ++move) {
    if (move % 2 == 0)
      runTool("xdotool", {"mousemove", "--window", character_, "84", "90"});
    else
      runTool("xdotool", {"mousemove", "300", "300"});
    pause(300ms);
  }
  EXPECT_TRUE(keysReachTheApplication("resting"));
  click(character_, QPoint(84, 90));
  pause(300ms);
  EXPECT_TRUE(keysReachTheApplication("tapped"));
  QString bubble;
  auto quickActions = [&] {
    if (!(bubble = bubbleOf(*pimble_)).isEmpty()) return true;
    runTool("xdotool",
            {"mousemove", "--window", character_, "84", "90", "click", "--repeat", "2", "1"});
    const bool shown = waitUntil([&] { return !(bubble = bubbleOf(*pimble_)).isEmpty(); });
    pause(500ms);
    return shown;
  };
  // The quick actions, then the settings from the character's menu.
  ASSERT_TRUE(quickActions());
  ASSERT_TRUE(rightClickOpensAMenu(300ms));
  settingsFromTheMenuTakeTheKeys();
  pause(300ms);
  EXPECT_TRUE(keysReachTheApplication("closed"));
  ASSERT_TRUE(quickActions());
  ASSERT_TRUE(shownPlace(bubble)) << "the quick actions were not shown where they were put";
  ASSERT_TRUE(press(*pimble_, "Water"));
  pause(300ms);
  EXPECT_TRUE(keysReachTheApplication("watered"));
}

// i3 as it ships focuses the window under the pointer, also one that a
// window vanishing under a still pointer uncovers: the tray's menu closing
// over another xterm than the user's. The form or the settings chosen
// there keep the keyboard, and give it back to the user's xterm; a click
// into the other xterm, or the pointer moved into the user's own, right
// after leaves the keys there.
TEST_F(I3Test, WindowsChosenFromTheTraysMenuOverAnotherWindowKeepTheKeyboard) {
  if (!startWithTheUserTyping(true, true)) GTEST_SKIP() << "i3 or xterm did not start";
  if (!startAccessibility()) GTEST_SKIP() << *a11y_->missing();
  const QString a = activeWindow(), typedB = dir_.path() + "/typed-b";
  const QString b = startOtherApplication("+40+40", typedB);  // the right half
  AppSettings settings;
  settings.onboardingCompleted = true;
  settings.position = CompanionPosition{200, 250, std::nullopt, 2};  // over A
  // Not what this test looks at: a greeting over the open menu.
  settings.tinyMessages = TinyMessages::off;
  FilePersistence(data_.toStdString()).save(settings, "settings");
  ASSERT_TRUE(startPimble());
  // In i3bar's tray, at the bottom.
  const QString icon = trayIcon(*pimble_, [](const QRect& g) { return g.top() > 700; });
  ASSERT_FALSE(icon.isEmpty()) << "no icon in i3bar's tray";
  // xdotool counts the bar's offset twice for a window embedded in it.
  const QString shown = runTool("xwininfo", {"-id", icon}).value_or("");
  auto absolute = [&](const char* axis) {
    return shown.section(QStringLiteral("Absolute upper-left %1:").arg(axis), 1)
        .section('\n', 0, 0)
        .trimmed()
        .toInt();
  };
  const QPoint tray =
      QPoint(absolute("X"), absolute("Y")) + geometry(icon).center() - geometry(icon).topLeft();
  const QRect left = geometry(a), right = geometry(b);
  auto moveTo = [](QPoint at) {
    runTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
  };
  // From A along the bar to the icon, never over B; the menu's entry of
  // that name.
  auto choose = [&](const QString& entry) {
    const QStringList before = windowsOf(*pimble_);
    moveTo({left.center().x(), tray.y()});
    moveTo(tray);
    runTool("xdotool", {"click", "3"});
    // Qt may map the menu's window anew as it settles: the one there after a while.
    QString menu;
    auto opened = [&] {
      menu.clear();
      for (const QString& w : windowsOf(*pimble_))
        if (!before.contains(w) && geometry(w).height() > 200) menu = w;
      return !menu.isEmpty();
    };
    ASSERT_TRUE(waitUntil(opened)) << "no menu";
    pause(300ms);
    ASSERT_TRUE(opened()) << "no menu";
    const QRect row = placeOf(*pimble_, "menu item", entry);
    ASSERT_FALSE(row.isEmpty()) << "no " << entry.toStdString();
    const std::optional<QRect> shownMenu = shownPlace(menu);
    ASSERT_TRUE(shownMenu) << "the menu was not shown where it was put";
    const QPoint item(shownMenu->left() + 75, row.center().y());
    ASSERT_TRUE(right.contains(item));
    moveTo(item);
    runTool("xdotool", {"click", "1"});
  };
  auto chooseTheForm = [&] { choose(QStringLiteral("Set an intention…")); };
  auto form = [&] { return bubbleOf(*pimble_); };
  takeTheKeys(
      a, typed_,
      [] {
        runTool("xdotool", {"key", "ctrl+alt+i"});
      },
      form, "Escape");
  for (int choice = 0; choice < 4; ++choice) takeTheKeys(a, typed_, chooseTheForm, form, "Escape");
  for (int choice = 0; choice < 2; ++choice)
    takeTheKeys(
        a, typed_, [&] { choose(QStringLiteral("Settings…")); },
        [&] { return pimble_->windows("^Pimble Glimmet Settings$").value(0); }, "ctrl+w");

  // The user's move: the keys stay where it went, the form open without them.
  for (const auto& [into, typed] : {std::pair{b, typedB}, std::pair{a, typed_}}) {
    SCOPED_TRACE(++step_);
    runTool("xdotool", {"windowactivate", "--sync", a});
    pause(300ms);
    chooseTheForm();
    ASSERT_TRUE(waitUntil([&] { return !form().isEmpty(); }));
    pause(300ms);
    if (into == b)
      click(b, QPoint(100, 100));
    else
      runTool("xdotool", {"mousemove", "--window", a, "100", "100"});
    pause(500ms);
    const QString word = QStringLiteral("moved%1").arg(step_);
    runTool("xdotool", {"type", word});
    runTool("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return contents(typed).contains(word.toUtf8()); }));
    EXPECT_FALSE(form().isEmpty());
    runTool("xdotool", {"key", "ctrl+alt+i"});
    EXPECT_TRUE(waitUntil([&] { return !form().isEmpty() && activeWindow() == form(); }));
    runTool("xdotool", {"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return form().isEmpty(); }));
  }
}

class I3MenuTest : public I3Test, public ::testing::WithParamInterface<bool> {};

// The click that makes the character active opens its menu, which stays
// open however soon the click follows the pointer's arrival; once it
// closes the keys go where the user expects. Where the focus follows the
// mouse, the keyboard went back to the xterm as the pointer arrived, and a
// quick hand clicks within a tenth of a second. i3 writes its debug log,
// so that it focuses the clicked character a little late, as on a busy
// machine.
TEST_P(I3MenuTest, ARightClickOnTheCharacterOpensItsMenuEveryTime) {
  if (!startWithTheUserTyping(GetParam(), true)) GTEST_SKIP() << "i3 or xterm did not start";
  ASSERT_TRUE(startPimble());
  int tries = 0;
  for (auto after : {50ms, 80ms, 300ms, 1000ms, 50ms, 80ms, 120ms, 300ms, 1000ms}) {
    SCOPED_TRACE(++tries);
    EXPECT_TRUE(rightClickOpensAMenu(after));
    runTool("xdotool", {"key", "Escape"});
    pause(300ms);
    EXPECT_TRUE(keysReachTheApplication(QStringLiteral("escaped%1").arg(tries)));
  }
  ASSERT_TRUE(rightClickOpensAMenu(300ms));
  settingsFromTheMenuTakeTheKeys();
}

INSTANTIATE_TEST_SUITE_P(Focus, I3MenuTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "FollowingTheMouse" : "OnClick");
});

INSTANTIATE_TEST_SUITE_P(
    Desktops, WindowManagerTest,
    ::testing::Values(Manager{"mutter", {"mutter", "--x11", "--replace", "--sm-disable"}},
                      Manager{"marco", {"marco", "--replace", "--no-composite"}},
                      Manager{"kwin", {"kwin_x11", "--replace"}},
                      Manager{"xfwm4", {"xfwm4", "--replace"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+Alt+I is the key that types "i" in the layout in force, also after
// the layout changed while Pimble runs; the key that typed "i" before
// reaches the user's application again. On the test's own X server, so the
// layouts set here end with it.
TEST_F(OwnDesktopTest, UnderOpenboxCtrlAltIFollowsAChangeOfKeyboardLayout) {
  if (missingProgram("xterm") || missingProgram("setxkbmap"))
    GTEST_SKIP() << "no xterm or setxkbmap";
  if (!startDesktop({"openbox", "--sm-disable"}))
    GTEST_SKIP() << "openbox did not start on an X server of its own";
  seed(true);
  const QStringList us{"-layout", "us"}, dvorak{"-layout", "us", "-variant", "dvorak"};
  // Under `then`, `before` types on the key that typed "i" under `start`.
  for (const auto& [start, then, before] :
       {std::tuple{us, dvorak, "c"}, std::tuple{dvorak, us, "g"}}) {
    SCOPED_TRACE(before);
    ASSERT_TRUE(runTool("setxkbmap", start));
    const QString typed = dir_.path() + "/typed-" + before;
    startOtherApplication("+40+40", typed);
    Pimble pimble(data_);
    ASSERT_TRUE(pimble.showsWindow(20s));
    pause(1s);
    EXPECT_TRUE(opensTheForm(pimble));
    ASSERT_TRUE(runTool("setxkbmap", then));
    pause(500ms);
    EXPECT_TRUE(opensTheForm(pimble));
    runTool("xdotool", {"type", "x"});
    runTool("xdotool", {"key", QString("ctrl+alt+") + before, "y", "Return"});
    EXPECT_TRUE(waitUntil([&] { return contents(typed).contains("\n"); }));
    EXPECT_TRUE(bubbleOf(pimble).isEmpty());
    EXPECT_FALSE(contents(typed).startsWith("xy")) << "the key did not reach the application";
    ASSERT_TRUE(runTool("setxkbmap", start));
    pause(500ms);
    EXPECT_TRUE(opensTheForm(pimble));
  }
}

// Where no key types a Latin "i" (Russian alone) the shortcut is Ctrl+Alt
// and the key in I's place, at the start as after a change, and back there
// once a tool that typed "i" on a spare key has taken it away again.
TEST_F(OwnDesktopTest, UnderOpenboxCtrlAltIStaysOnTheIKeyInALayoutWithoutLatinLetters) {
  if (missingProgram("xterm") || missingProgram("setxkbmap") || missingProgram("xmodmap"))
    GTEST_SKIP() << "no xterm, setxkbmap or xmodmap";
  if (!startDesktop({"openbox", "--sm-disable"}))
    GTEST_SKIP() << "openbox did not start on an X server of its own";
  seed(true);
  const QStringList us{"-layout", "us"}, russian{"-layout", "ru"};
  ASSERT_TRUE(runTool("setxkbmap", us));
  const QString iKey = runTool("sh", {"-c", "xmodmap -pke | awk '$4 == \"i\" {print $2; exit}'"})
                           .value_or("")
                           .trimmed();
  ASSERT_FALSE(iKey.isEmpty());
  startOtherApplication("+40+40", dir_.path() + "/typed");
  auto pimble = std::make_unique<Pimble>(data_);
  ASSERT_TRUE(pimble->showsWindow(20s));
  pause(1s);
  EXPECT_TRUE(opensTheForm(*pimble));
  ASSERT_TRUE(runTool("setxkbmap", russian));
  pause(500ms);
  EXPECT_TRUE(opensTheForm(*pimble, iKey));
  // A tool typing "i" (xdotool, a password manager) maps it on a spare key
  // for a moment.
  ASSERT_TRUE(runTool("xmodmap", {"-e", "keycode 8 = i"}));
  pause(500ms);
  ASSERT_TRUE(runTool("xmodmap", {"-e", "keycode 8 ="}));
  pause(500ms);
  EXPECT_TRUE(opensTheForm(*pimble, iKey));

  // Started under Russian alone, then under US.
  ASSERT_EQ(pimble->end(), 0);
  pimble = std::make_unique<Pimble>(data_);
  ASSERT_TRUE(pimble->showsWindow(20s));
  pause(1s);
  EXPECT_TRUE(opensTheForm(*pimble, iKey));
  ASSERT_TRUE(runTool("setxkbmap", us));
  pause(500ms);
  EXPECT_TRUE(opensTheForm(*pimble));
}

// Closed by the window manager (Alt+F4, a pager's close), a bubble ends as
// its Escape ends it and the character is switched off as the menu's hide
// does: nothing of Pimble's keeps a window that is gone.
TEST_F(OwnDesktopTest, UnderOpenboxAWindowClosedByTheWindowManagerEndsAsItsEscapeDoes) {
  if (missingProgram("xterm")) GTEST_SKIP() << "xterm is not installed";
  if (!startDesktop({"openbox", "--sm-disable"}))
    GTEST_SKIP() << "openbox did not start on an X server of its own";
  seedReminderSoon();
  startOtherApplication();
  Pimble pimble(data_);
  ASSERT_TRUE(pimble.showsWindow(20s));
  const QString character = pimble.windows("^Pimble Glimmet$").value(0);
  // The reminder, clicked, then Alt+F4: skipped, as its Escape skips it.
  QString reminder;
  ASSERT_TRUE(waitUntil([&] { return !(reminder = bubbleOf(pimble)).isEmpty(); }, 30s));
  ASSERT_TRUE(shownPlace(reminder)) << "the reminder was not shown where it was put";
  click(reminder, QPoint(160, 20));
  ASSERT_TRUE(waitUntil([&] { return activeWindow() == reminder; }));
  runTool("xdotool", {"key", "alt+F4"});
  EXPECT_TRUE(waitUntil([&] { return bubbleOf(pimble).isEmpty(); }));

  auto form = [&] { return bubbleOf(pimble); };
  // Ctrl+Alt+I opens the form with the keyboard; `close` closes it.
  auto closes = [&](const std::function<void(const QString&)>& close) {
    runTool("xdotool", {"key", "ctrl+alt+i"});
    if (!waitUntil([&] { return !form().isEmpty() && activeWindow() == form(); })) return false;
    close(form());
    return waitUntil([&] { return form().isEmpty(); });
  };
  EXPECT_TRUE(closes([](const QString&) { runTool("xdotool", {"key", "Escape"}); }));
  EXPECT_TRUE(closes([](const QString&) { runTool("xdotool", {"key", "alt+F4"}); }));
  EXPECT_TRUE(closes([](const QString& w) { runTool("wmctrl", {"-i", "-c", w}); }));
  EXPECT_TRUE(closes([](const QString&) { runTool("xdotool", {"key", "Escape"}); }));

  // The character closed: a second start brings it back.
  runTool("wmctrl", {"-i", "-c", character});
  ASSERT_TRUE(waitUntil([&] { return !windowsOf(pimble).contains(character); }));
  EXPECT_EQ(Pimble(data_).finish(), 0);
  EXPECT_TRUE(waitUntil([&] { return windowsOf(pimble).contains(character); }));
  ASSERT_EQ(pimble.end(), 0);
  const auto progress = FilePersistence(data_.toStdString()).load<ProgressData>("progress");
  ASSERT_TRUE(progress);
  std::map<std::string, std::int64_t> skipped;
  for (const auto& [day, record] : progress->days)
    for (const auto& [kind, count] : record.skipped) skipped[kind] += count;
  EXPECT_EQ(skipped, (std::map<std::string, std::int64_t>{{"water", 1}}));
}

// A bubble that has the keyboard shows where it is, a ring on the control
// that has it and the caret in a text field, whatever the user opened and
// closed before: the form chosen from the character's menu or the tray's
// and closed by Escape, closed and opened again at once, or left by a
// click elsewhere.
class FocusMarksTest : public OwnDesktopTest {
 protected:
  QImage screen() const {
    const QString path = dir_.path() + "/screen.png";
    QFile::remove(path);
    if (!runTool("import", {"-window", "root", "png:" + path})) return {};
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }
  // Pixels along the control's outline, a few on either side of it, that
  // plainly differ between the two pictures.
  static int outlineChanges(const QImage& a, const QImage& b, const QRect& control) {
    return plainlyChangedPixels(a, b, control.adjusted(-2, -2, 2, 2)) -
           plainlyChangedPixels(a, b, control.adjusted(3, 3, -3, -3));
  }
  // The bubble on screen with the keyboard, once the program has handled
  // the keys that opened it and drawn it.
  QString bubbleWithTheKeyboard() const {
    QString bubble;
    EXPECT_TRUE(waitUntil([&] {
      bubble = bubbleOf(*pimble_);
      return !bubble.isEmpty() && activeWindow() == bubble && inputHandled(bubble);
    })) << "no bubble with the keyboard";
    EXPECT_TRUE(shownPlace(bubble)) << "the bubble was not shown where it was put";
    pause(500ms);
    return bubble;
  }
  // Tab moves the keyboard on in the bubble. The pictures before, once two
  // in a row show the outlines of the `controls` alike (the bubble drawn),
  // and after, once each of those outlines plainly changed, else as the
  // screen stands 5 s later. The program answers a ping before it draws,
  // and Qt may hold the key back for the accessibility bus.
  std::pair<QImage, QImage> tab(const std::vector<QRect>& controls) const {
    auto outlines = [&](const QImage& a, const QImage& b, const std::function<bool(int)>& hold) {
      return std::all_of(controls.begin(), controls.end(),
                         [&](const QRect& c) { return hold(outlineChanges(a, b, c)); });
    };
    QImage before = screen();
    waitUntil([&] {
      const QImage again = screen();
      const bool alike = outlines(before, again, [](int changed) { return changed == 0; });
      before = again;
      return alike;
    });
    runTool("xdotool", {"key", "Tab"});
    QImage after;
    waitUntil([&] {
      after = screen();
      return outlines(before, after, [](int changed) { return changed >= marked; });
    });
    return {before, after};
  }
  // The quick actions, opened by a double click, mark "Water", then after a
  // Tab "Stretch"; their close button closes them.
  void quickActionsShowTheKeyboard() {
    SCOPED_TRACE("the quick actions");
    runTool("xdotool",
            {"mousemove", "--window", character_, "84", "90", "click", "--repeat", "2", "1"});
    bubbleWithTheKeyboard();
    const QRect water = placeOf(*pimble_, "push button", "Water"),
                stretch = placeOf(*pimble_, "push button", "Stretch");
    ASSERT_FALSE(water.isEmpty() || stretch.isEmpty());
    const auto [before, after] = tab({water, stretch});
    EXPECT_GE(outlineChanges(before, after, water), marked) << "no mark left Water";
    EXPECT_GE(outlineChanges(before, after, stretch), marked) << "no mark came to Stretch";
    ASSERT_TRUE(press(*pimble_, "Close"));
    ASSERT_TRUE(waitUntil([&] { return bubbleOf(*pimble_).isEmpty(); }));
  }
  // The `keys` open the form with the caret blinking in "What for?", which
  // loses its mark to the next control on a Tab.
  void formShowsTheKeyboard(const QStringList& keys) {
    formShowsTheKeyboard(keys.join(' '), [&] { runTool("xdotool", QStringList{"key"} + keys); });
  }
  // The same for the form `open` opens, as `how` says.
  void formShowsTheKeyboard(const QString& how, const std::function<void()>& open) {
    SCOPED_TRACE(how.toStdString());
    open();
    if (HasFatalFailure()) return;
    bubbleWithTheKeyboard();
    const QRect field = placeOf(*pimble_, "text", "Purpose, optional");
    ASSERT_FALSE(field.isEmpty());
    const QImage first = screen();
    // Qt's caret blinks once a second.
    EXPECT_TRUE(waitUntil(
        [&] { return plainlyChangedPixels(first, screen(), field.adjusted(3, 3, -3, -3)) >= 8; },
        3s))
        << "no caret";
    const auto [before, after] = tab({field});
    EXPECT_GE(outlineChanges(before, after, field), marked) << "no mark left the field";
  }
  // Escape closes the open form, and Ctrl+Alt+I opens it again the moment
  // the X server no longer shows it, while the program is still handing
  // the keyboard back. Not in one go: the accessibility bridge holds Escape
  // back until the bus's registry has seen it (up to a tenth of a second),
  // while Ctrl+Alt+I, a grab on the root window, is handled at once and
  // would come first. One xdotool types both as each line is written to it,
  // with no program started in between.
  void closeAndOpenAtOnce() const {
    const QString form = bubbleOf(*pimble_);
    ASSERT_FALSE(form.isEmpty()) << "no form open";
    ASSERT_TRUE(shownPlace(form)) << "the form was not shown where it was put";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closed(c, xcb_disconnect);
    ASSERT_FALSE(xcb_connection_has_error(c));
    // Told of its going from now on: only Escape, not yet sent, takes it away.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, form.toUInt(), XCB_CW_EVENT_MASK, &mask);
    // In force at the server before Escape goes: a round trip.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QProcess keys;
    keys.start("xdotool", {"-"});
    ASSERT_TRUE(keys.waitForStarted());
    keys.write("key Escape\n");
    keys.waitForBytesWritten();
    bool gone = false;
    pollfd told{xcb_get_file_descriptor(c), POLLIN, 0};
    for (const auto end = std::chrono::steady_clock::now() + 5s;
         !gone && std::chrono::steady_clock::now() < end;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        const int type = event->response_type & 0x7f;
        gone = gone || type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY;
        std::free(event);
      }
      if (!gone) ::poll(&told, 1, 10);
    }
    if (gone) {
      keys.write("key ctrl+alt+i\n");
      keys.waitForBytesWritten();
    }
    keys.closeWriteChannel();
    keys.waitForFinished();
    ASSERT_TRUE(gone) << "Escape did not close the form";
  }
  void escape() const {
    runTool("xdotool", {"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return bubbleOf(*pimble_).isEmpty(); }));
    pause(300ms);
  }
  // The form chosen by the keys from the menu that `openMenu` opens, and
  // closed by Escape.
  void formFromAMenu(const std::function<void()>& openMenu, int ups) {
    openMenu();
    pause(800ms);
    runTool("xdotool", QStringList{"key"} + QStringList(ups, "Up") + QStringList{"Return"});
    bubbleWithTheKeyboard();
    escape();
  }

  // A ring one or two pixels wide round a button: a few hundred pixels.
  static constexpr int marked = 100;
  std::unique_ptr<Pimble> pimble_;
  QString character_;
};

TEST_F(FocusMarksTest, UnderOpenboxABubbleWithTheKeyboardShowsWhereItIsWhateverCameBefore) {
  if (missingProgram("trayer") || missingProgram("import")) GTEST_SKIP() << "no trayer or import";
  if (!startDesktop({"openbox", "--sm-disable"}))
    GTEST_SKIP() << "openbox did not start on an X server of its own";
  if (!startAccessibility()) GTEST_SKIP() << *a11y_->missing();
  const auto trayer = startTrayer();
  ASSERT_TRUE(trayerShown()) << "trayer was not shown at the top right";
  seed(true);
  pimble_ = std::make_unique<Pimble>(data_, QStringList{},
                                     QStringList{AccessibilityBus::programEnvironment()});
  character_ = pimble_->shownCharacter(20s);
  ASSERT_FALSE(character_.isEmpty()) << "the character was not shown where it was put";
  const QString icon = trayIcon(*pimble_, [](const QRect& g) { return g.top() < 24; });
  ASSERT_FALSE(icon.isEmpty()) << "no icon in the tray";
  pause(1s);

  // "Set an intention…", seventh from the foot of the character's menu.
  formFromAMenu(
      [&] {
        runTool("xdotool", {"mousemove", "--window", character_, "84", "90", "click", "3"});
      },
      7);
  quickActionsShowTheKeyboard();
  // Sixth from the foot of the tray's.
  formFromAMenu(
      [&] {
        runTool("xdotool", {"mousemove", "--window", icon, "11", "11", "click", "3"});
      },
      6);
  quickActionsShowTheKeyboard();
  formShowsTheKeyboard({"ctrl+alt+i"});
  formShowsTheKeyboard("Escape, and Ctrl+Alt+I as soon as the form is gone",
                       [&] { closeAndOpenAtOnce(); });
  escape();
  runTool("xdotool", {"key", "ctrl+alt+i"});
  bubbleWithTheKeyboard();
  clickAt({300, 500});
  ASSERT_TRUE(waitUntil([&] { return activeWindow() != bubbleOf(*pimble_); }));
  formShowsTheKeyboard({"ctrl+alt+i"});
  escape();
  quickActionsShowTheKeyboard();
}
}  // namespace
}  // namespace pimble::testing
