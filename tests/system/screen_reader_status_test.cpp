// Whether a screen reader is on, as at-spi's bus launcher tells it on a
// session bus of the test's own: its setting read as the program starts,
// followed as it changes and as the launcher comes and goes, and no
// launcher started where none runs.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <csignal>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <memory>

#include "support/desktop_peers.h"
#include "system/desktop/screen_reader_status.h"

namespace pimble {
namespace {

using namespace std::chrono_literals;
using testing::OwnSessionBus;
using testing::ScopedProcess;
using testing::waitUntil;

const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString a11yBus = QString::fromLatin1(ScreenReaderStatus::service);

class ScreenReaderStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto why : {testing::missingProgram("dbus-daemon"), testing::missingProgram(launcher)})
      if (why) GTEST_SKIP() << *why;
  }
  // A bus that starts `services` on demand, as OwnSessionBus takes them.
  void startBus(const std::vector<std::pair<QString, QString>>& services = {}) {
    bus_ = std::make_unique<OwnSessionBus>(services);
    if (bus_->address.isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
  }
  // at-spi's launcher as a desktop starts it, told whether a screen reader
  // is on; false when it did not come up. Kept off the shared X display,
  // and its setting off the test desktop's settings.
  bool startLauncher(bool screenReader) {
    launcher_ = std::make_unique<ScopedProcess>(
        launcher, QStringList{QStringLiteral("--screen-reader=%1").arg(screenReader ? 1 : 0)},
        QStringList{bus_->environment(), "DISPLAY", "GSETTINGS_BACKEND=memory"});
    return waitUntil([&] { return registered(); });
  }
  bool registered() const {
    return bus_->connection().interface()->isServiceRegistered(a11yBus).value();
  }
  // The setting changed on the launcher, as GNOME's switch changes it.
  void setOnLauncher(bool on) {
    QDBusMessage set = QDBusMessage::createMethodCall(
        a11yBus, QString::fromLatin1(ScreenReaderStatus::path),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QString::fromLatin1(ScreenReaderStatus::interface)
        << QString::fromLatin1(ScreenReaderStatus::property)
        << QVariant::fromValue(QDBusVariant(on));
    const QDBusMessage reply = bus_->connection().call(set);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  }

  std::unique_ptr<OwnSessionBus> bus_;
  std::unique_ptr<ScopedProcess> launcher_;
};

// Read as it starts, followed as GNOME's switch changes it, and as the
// launcher goes and another comes, after the program.
TEST_F(ScreenReaderStatusTest, FollowsTheDesktopsSettingAndTheLauncher) {
  startBus();
  if (IsSkipped()) return;
  ASSERT_TRUE(startLauncher(true)) << "at-spi-bus-launcher did not come up";
  ScreenReaderStatus status(bus_->connection());
  int changes = 0;
  status.onChanged = [&] { ++changes; };
  EXPECT_FALSE(status.isOn());  // nothing has answered yet: never waits
  ASSERT_TRUE(waitUntil([&] { return status.isOn(); })) << "read as it starts";
  setOnLauncher(false);
  EXPECT_TRUE(waitUntil([&] { return !status.isOn(); })) << "switched off";
  setOnLauncher(true);
  EXPECT_TRUE(waitUntil([&] { return status.isOn(); })) << "switched on again";
  launcher_->stop();
  EXPECT_TRUE(waitUntil([&] { return !status.isOn(); })) << "the launcher went";
  ASSERT_TRUE(startLauncher(true)) << "at-spi-bus-launcher did not come up again";
  EXPECT_TRUE(waitUntil([&] { return status.isOn(); })) << "a later launcher";
  EXPECT_EQ(changes, 5);
}

// The accessibility bus alone (GNOME runs it always) is no screen reader.
TEST_F(ScreenReaderStatusTest, ALauncherWithoutAScreenReaderIsOff) {
  startBus();
  if (IsSkipped()) return;
  ASSERT_TRUE(startLauncher(false)) << "at-spi-bus-launcher did not come up";
  ScreenReaderStatus status(bus_->connection());
  EXPECT_FALSE(waitUntil([&] { return status.isOn(); }, 2s));
}

// Where the bus would start a launcher on demand (every desktop installs
// it so), asking does not start one: off, and none runs.
TEST_F(ScreenReaderStatusTest, AskingStartsNoLauncher) {
  startBus({{a11yBus, launcher + " --screen-reader=1"}});
  if (IsSkipped()) return;
  ScreenReaderStatus status(bus_->connection());
  const bool started = waitUntil([&] { return registered(); }, 3s);
  if (started) {
    // Started by the bus, not by the test: stopped by its pid all the same.
    const uint pid = bus_->connection().interface()->servicePid(a11yBus).value();
    if (pid > 0) ::kill(pid_t(pid), SIGTERM);
  }
  EXPECT_FALSE(started) << "a launcher was started";
  EXPECT_FALSE(status.isOn());
}

}  // namespace
}  // namespace pimble
