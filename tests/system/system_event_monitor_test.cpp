// The event monitor against a mocked logind on the stand-in system bus and a
// mocked GNOME screen saver on the session bus (dbusmock), the X server's
// monitors, and a scripted DPMS state on the fake time source.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include "support/desktop_peers.h"
#include "support/fake_time_source.h"
#include "system/desktop/system_event_monitor.h"

namespace pimble {
namespace {

using namespace pimble::testing;
using Change = std::pair<AwayReason, bool>;

// The session path the monitor is expected to resolve for the session added as c1 in SetUp.
const QString kLogindPath = "/org/freedesktop/login1";
const QString kSessionPath = "/org/freedesktop/login1/session/c1";

// Answers false when the connection has no bus interface, instead of dereferencing null.
bool registered(const QDBusConnection& bus, const QString& name) {
  return bus.interface() && bus.interface()->isServiceRegistered(name).value();
}

// A blocking call with a 3 s timeout; failures come back as an error reply, which several callers
// below ignore.
QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& args) {
  auto m = QDBusMessage::createMethodCall(service, path, interface, method);
  m.setArguments(args);
  return QDBusConnection(bus).call(m, QDBus::Block, 3000);
}

class LogindMock : public ::testing::Test {
 protected:
  // Steps in order: skip without either bus or python3, start the logind template, add session c1
  // for uid 1000, point XDG_SESSION_ID at it, then build the monitor and set its callback before
  // start so no early change is lost, and wait until it holds the sleep inhibitor and knows the
  // session.
  void SetUp() override {
    if (auto why = missingSystemBus()) GTEST_SKIP() << *why;
    if (auto why = missingSessionBus()) GTEST_SKIP() << *why;
    if (auto why = missingProgram("/usr/bin/python3")) GTEST_SKIP() << *why;
    logind_ = std::make_unique<ScopedProcess>(
        "/usr/bin/python3", QStringList{"-m", "dbusmock", "--system", "--template", "logind"});
    if (!waitUntil(
            [] { return registered(QDBusConnection::systemBus(), "org.freedesktop.login1"); }))
      GTEST_SKIP() << "the mocked logind did not start";
    auto reply =
        call(QDBusConnection::systemBus(), "org.freedesktop.login1", kLogindPath,
             "org.freedesktop.DBus.Mock", "AddSession", {"c1", "seat0", 1000u, "glimmet", true});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // Set for the whole process and never restored.
    qputenv("XDG_SESSION_ID", "c1");
    monitor_ = std::make_unique<SystemEventMonitor>(clock_);
    monitor_->onAwayChange = [this](AwayReason r, bool away) { changes_.emplace_back(r, away); };
    monitor_->start();
    ASSERT_TRUE(waitUntil([this] { return monitor_->holdsSleepInhibitor(); }));
    ASSERT_TRUE(waitUntil([this] { return monitor_->sessionPath() == kSessionPath; }));
  }
  // The monitor goes first, releasing its inhibitor while logind still runs; then the wait for the
  // name to leave the bus lets the next test's logind take it.
  void TearDown() override {
    monitor_.reset();
    logind_.reset();
    waitUntil([] { return !registered(QDBusConnection::systemBus(), "org.freedesktop.login1"); });
  }

  // Whether our delay inhibitor is registered with logind.
  bool inhibited() {
    // Reads the inhibitor list through gdbus and matches its printed text: a sleep inhibitor under
    // the program's name, in delay mode.
    auto text = runTool("gdbus",
                        {"call", "--system", "--dest", "org.freedesktop.login1", "--object-path",
                         kLogindPath, "--method", "org.freedesktop.login1.Manager.ListInhibitors"});
    return text && text->contains("'sleep', 'Pimble Glimmet'") && text->contains("'delay'");
  }
  // Emits PrepareForSleep as logind does: true before sleeping, false after waking.
  void sleep(bool sleeping) {
    call(QDBusConnection::systemBus(), "org.freedesktop.login1", kLogindPath,
         "org.freedesktop.DBus.Mock", "EmitSignal",
         {"org.freedesktop.login1.Manager", "PrepareForSleep", "b",
          QVariantList{QVariant::fromValue(QDBusVariant(sleeping))}});
  }
  // Changes one boolean property of session c1 on the mock, which the monitor must notice.
  void setSession(const char* property, bool value) {
    call(QDBusConnection::systemBus(), "org.freedesktop.login1", kSessionPath,
         "org.freedesktop.DBus.Mock", "UpdateProperties",
         {"org.freedesktop.login1.Session", QVariantMap{{property, value}}});
  }
  // Waits up to 3 s for the whole list to equal expected, so an extra, missing or reordered change
  // fails.
  bool changesAre(const std::vector<Change>& expected) {
    return waitUntil([&] { return changes_ == expected; }, std::chrono::seconds(3));
  }

  FakeTimeSource clock_;
  std::unique_ptr<ScopedProcess> logind_;
  std::unique_ptr<SystemEventMonitor> monitor_;
  std::vector<Change> changes_;
};

// The inhibitor is held before sleep, dropped once away is reported, and taken again on waking; a
// repeated PrepareForSleep(true) adds no change.
TEST_F(LogindMock, SleepAndWakeHoldAndReleaseTheDelayInhibitor) {
  EXPECT_TRUE(waitUntil([this] { return inhibited(); }));
  sleep(true);
  ASSERT_TRUE(changesAre({{AwayReason::systemSleep, true}}));
  // Released once the away side was reported, so the machine may sleep.
  EXPECT_FALSE(monitor_->holdsSleepInhibitor());
  EXPECT_TRUE(waitUntil([this] { return !inhibited(); }));
  sleep(true);  // a repeat changes nothing
  sleep(false);
  ASSERT_TRUE(changesAre({{AwayReason::systemSleep, true}, {AwayReason::systemSleep, false}}));
  EXPECT_TRUE(waitUntil([this] { return monitor_->holdsSleepInhibitor() && inhibited(); }));
}

// The lock hint, an inactive session and an active screen saver all feed the single screenLocked
// reason; only changes of their combined state are reported.
TEST_F(LogindMock, LockSessionAndScreenSaverCombineIntoOneLockedState) {
  ScopedProcess saver("/usr/bin/python3",
                      {"-m", "dbusmock", "--session", "--template", "gnome_screensaver"});
  ASSERT_TRUE(
      waitUntil([] { return registered(QDBusConnection::sessionBus(), "org.gnome.ScreenSaver"); }));
  const auto setSaver = [](bool active) {
    call(QDBusConnection::sessionBus(), "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver",
         "org.gnome.ScreenSaver", "SetActive", {active});
  };
  const Change locked{AwayReason::screenLocked, true}, unlocked{AwayReason::screenLocked, false};
  setSession("LockedHint", true);
  ASSERT_TRUE(changesAre({locked}));
  // Another user's session in front and the screen saver on, while the lock
  // comes and goes: still one away, until every source lets go.
  setSession("Active", false);
  setSaver(true);
  setSession("LockedHint", false);
  setSession("Active", true);
  // A fixed 200 ms pause, since the predicate never holds, so a late extra change would be
  // counted.
  waitUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(changes_.size(), 1u);
  setSaver(false);
  ASSERT_TRUE(changesAre({locked, unlocked}));
  setSession("Active", false);  // a session switch alone is away too
  ASSERT_TRUE(changesAre({locked, unlocked, locked}));
  setSession("Active", true);
  // A screen saver that quits while active no longer counts.
  setSaver(true);
  // With the session active and unlocked, the screen saver alone brings locked back.
  ASSERT_TRUE(changesAre({locked, unlocked, locked, unlocked, locked}));
  // Ending the screen saver process while it is active must report unlocked, so its leaving the
  // bus ends its share.
  saver.stop();
  ASSERT_TRUE(changesAre({locked, unlocked, locked, unlocked, locked, unlocked}));
}

// On the fake clock: off turns true at 4 s, yet 1.9 s later no change is reported; within the next
// 10 s it is reported, and false is reported once off reads false again.
TEST(SystemEventMonitor, ScreensOffFromThePolledDpmsState) {
  FakeTimeSource clock;
  // The display does not answer yet when the monitor starts.
  std::optional<bool> off;
  // An unnamed connection serves as both buses, so only the DPMS reader given last can produce
  // changes.
  const QDBusConnection noBus(QString{});
  SystemEventMonitor monitor(clock, noBus, noBus, [&] { return off; });
  std::vector<Change> changes;
  monitor.start();
  // Set after start; that does no harm here because off is still unset when start runs.
  monitor.onAwayChange = [&](AwayReason r, bool away) { changes.emplace_back(r, away); };
  clock.advance(Seconds(4));
  off = true;
  clock.advance(Seconds(1.9));
  EXPECT_TRUE(changes.empty());
  clock.advance(Seconds(10));
  off = std::nullopt;  // a failed read changes nothing, and polling goes on
  clock.advance(Seconds(4));
  off = false;
  clock.advance(Seconds(2));
  EXPECT_EQ(changes,
            (std::vector<Change>{{AwayReason::screensOff, true}, {AwayReason::screensOff, false}}));

  // Screens already off at start are reported at once.
  FakeTimeSource dark;
  // With the reader answering true at once, start reports screensOff synchronously, before any
  // fake time passes.
  SystemEventMonitor late(dark, noBus, noBus, [] { return std::optional<bool>(true); });
  std::vector<Change> lateChanges;
  late.onAwayChange = [&](AwayReason r, bool away) { lateChanges.emplace_back(r, away); };
  late.start();
  EXPECT_EQ(lateChanges, (std::vector<Change>{{AwayReason::screensOff, true}}));
}

// On a real X server without DPMS and no reader given, start schedules nothing on the clock: no
// polling at all.
TEST(SystemEventMonitor, AnXServerWithoutDpmsIsNotPolled) {
  if (auto why = missingX()) GTEST_SKIP() << *why;
  if (SystemEventMonitor::x11OffersDpms()) GTEST_SKIP() << "this X server offers DPMS";
  FakeTimeSource clock;
  const QDBusConnection noBus(QString{});
  SystemEventMonitor monitor(clock, noBus, noBus);
  monitor.start();
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(SystemEventMonitor, DisplayChangesAreReportedWithoutAwayChanges) {
  if (auto why = missingX()) GTEST_SKIP() << *why;
  if (auto why = missingProgram("xrandr")) GTEST_SKIP() << *why;
  FakeTimeSource clock;
  const QDBusConnection noBus(QString{});
  SystemEventMonitor monitor(clock, noBus, noBus);
  int displayChanges = 0, awayChanges = 0;
  monitor.onScreenParametersChanged = [&] { ++displayChanges; };
  monitor.onAwayChange = [&](AwayReason, bool) { ++awayChanges; };
  monitor.start();
  // Adds a virtual RandR monitor and removes it after the first change; the removal must bring a
  // further change, and neither may count as away.
  ASSERT_TRUE(runTool("xrandr", {"--setmonitor", "PIMBLE-TEST", "640/100x400/100+0+0", "none"}));
  const bool added = waitUntil([&] { return displayChanges > 0; });
  runTool("xrandr", {"--delmonitor", "PIMBLE-TEST"});
  // The virtual monitor is already removed here, so skipping leaves the X server as it was.
  if (!added) GTEST_SKIP() << "this Qt does not follow RandR monitors";
  const int afterAdd = displayChanges;
  EXPECT_TRUE(waitUntil([&] { return displayChanges > afterAdd; }));
  EXPECT_EQ(awayChanges, 0);
}

}  // namespace
}  // namespace pimble
