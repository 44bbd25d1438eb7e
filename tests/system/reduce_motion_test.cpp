// The desktop's wish for less motion: KDE's kdeglobals file, and the desktop
// portal's settings (a dbusmock portal, with and without ReadOne) and their
// change signal.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QTemporaryDir>

#include "support/desktop_peers.h"
#include "system/desktop/reduce_motion.h"

namespace pimble {
namespace {

using testing::ScopedProcess;
using testing::waitUntil;

// Bus name, object path and settings interface of the desktop portal, shared by the mock's command
// line and every call made on it.
const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");

// Writes contents to dir/kdeglobals, replacing what an earlier call wrote, and returns the path;
// when the open fails nothing is written, yet the path is still returned.
QString kdeGlobals(const QTemporaryDir& dir, const QByteArray& contents) {
  const QString path = dir.path() + QStringLiteral("/kdeglobals");
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(contents);
  return path;
}

// Only AnimationDurationFactor=0 inside the [KDE] group counts: the same key under [General] is
// ignored, 0.5 is not zero, and a file that does not exist reads as no wish for less motion.
TEST(ReduceMotion, KdeAnimationSpeedZeroFromItsFile) {
  QTemporaryDir dir;
  // A connection by a name that was never opened, so the kdeglobals file is the only source that
  // can answer.
  const QDBusConnection noBus(QStringLiteral("none"));
  EXPECT_TRUE(ReduceMotion(noBus, kdeGlobals(dir,
                                             "[General]\nAnimationDurationFactor=1\n"
                                             "[KDE]\nSingleClick=false\n"
                                             "AnimationDurationFactor=0\n"))
                  .reduceMotion());
  EXPECT_FALSE(
      ReduceMotion(noBus, kdeGlobals(dir, "[KDE]\nAnimationDurationFactor=0.5\n")).reduceMotion());
  EXPECT_FALSE(ReduceMotion(noBus, kdeGlobals(dir, "[General]\nAnimationDurationFactor=0\n"))
                   .reduceMotion());
  EXPECT_FALSE(ReduceMotion(noBus, dir.path() + QStringLiteral("/missing")).reduceMotion());
}

// A portal whose settings methods answer what a GNOME session with
// animations off answers.
class MockedPortal {
 public:
  // Starts python3-dbusmock owning the portal name on the session bus, waits for the name to
  // appear, then adds the named settings method taking two strings and answering a variant; ready_
  // ends false if the process, the wait or AddMethod fails, and AddMethod is not attempted once
  // the wait fails.
  explicit MockedPortal(const QString& method)
      : mock_("/usr/bin/python3", {"-m", "dbusmock", "--session", portal, portalPath, settings}) {
    auto bus = QDBusConnection::sessionBus();
    ready_ = mock_.started() &&
             waitUntil([&] { return bus.interface()->isServiceRegistered(portal).value(); });
    if (!ready_) return;
    auto add = QDBusMessage::createMethodCall(portal, portalPath, "org.freedesktop.DBus.Mock",
                                              "AddMethod");
    // The older Read answers the value inside one more variant.
    const QString value = method == QLatin1String("Read") ? "dbus.Boolean(False, variant_level=2)"
                                                          : "dbus.Boolean(False, variant_level=1)";
    // The Python body answers False (animations off) only for the key enable-animations, whatever
    // namespace args[0] holds; any other key gets 1.0.
    add << settings << method << "ss"
        << "v"
        << "ret = " + value + " if args[1] == 'enable-animations' else dbus.Double(1.0)";
    ready_ = bus.call(add).type() == QDBusMessage::ReplyMessage;
  }
  bool ready() const { return ready_; }

  // Each argument goes into the mock's EmitSignal argument list as a variant; the value is wrapped
  // once more so that the emitted "v" carries the boolean itself.
  void emitChange(bool animationsEnabled) {
    auto signal = QDBusMessage::createMethodCall(portal, portalPath, "org.freedesktop.DBus.Mock",
                                                 "EmitSignal");
    QVariantList args{
        QVariant::fromValue(QDBusVariant(QStringLiteral("org.gnome.desktop.interface"))),
        QVariant::fromValue(QDBusVariant(QStringLiteral("enable-animations"))),
        QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(animationsEnabled))))};
    signal << settings << "SettingChanged"
           << "ssv" << args;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(signal);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  }

 private:
  ScopedProcess mock_;
  bool ready_ = false;
};

// For both ReadOne and Read: the first answer arrives asynchronously, turns reduceMotion on and
// counts one change; the signal saying animations are enabled turns it off again and counts a
// second.
TEST(ReduceMotion, GnomeAnimationsOffThroughThePortalAndItsChanges) {
  for (auto why : {testing::missingSessionBus(), testing::missingProgram("/usr/bin/python3")}) {
    if (why) GTEST_SKIP() << *why;
  }
  QTemporaryDir dir;
  for (const char* method : {"ReadOne", "Read"}) {
    SCOPED_TRACE(method);
    MockedPortal mock{QString::fromLatin1(method)};
    if (!mock.ready()) GTEST_SKIP() << "python3-dbusmock could not start";
    // The kdeglobals path names a file that is never created, so only the portal decides.
    ReduceMotion motion(QDBusConnection::sessionBus(), dir.path() + QStringLiteral("/none"));
    int changes = 0;
    motion.onChanged = [&] { ++changes; };
    EXPECT_FALSE(motion.reduceMotion());  // nothing has answered yet: never waits
    EXPECT_TRUE(waitUntil([&] { return motion.reduceMotion(); }));
    EXPECT_EQ(changes, 1);
    mock.emitChange(true);
    EXPECT_TRUE(waitUntil([&] { return !motion.reduceMotion(); }));
    EXPECT_EQ(changes, 2);
  }
}

}  // namespace
}  // namespace pimble
