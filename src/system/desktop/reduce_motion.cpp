/*
 * Decides whether motion should be reduced from two optional values: GNOME's enable-animations
 * flag and KDE's animation duration factor. The constructor first reads the factor from the
 * kdeglobals file. Then, if the bus is connected, it subscribes to the portal's SettingChanged
 * signal and asks the portal for both keys. Portal answers and change signals all go through
 * take(), which unwraps the value, stores it only when it has the expected type, and calls
 * onChanged only when reduceMotion() flips. A portal answer replaces the file's factor, since both
 * write the same field.
 */
#include "system/desktop/reduce_motion.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace pimble {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
// Bounds each portal call, so a portal that never answers ends in an error reply and leaves
// whatever value is already stored.
constexpr int callTimeoutMs = 2000;

// The portal's older Read wraps the value in one more variant than ReadOne.
QVariant unwrap(QVariant value) {
  // Peels at most four nested QDBusVariant layers, so values from Read (one extra layer), ReadOne
  // and the change signal all end as the plain setting.
  for (int i = 0; i < 4 && value.canConvert<QDBusVariant>() &&
                  value.metaType() == QMetaType::fromType<QDBusVariant>();
       ++i) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

QString defaultKdeGlobals() {
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative or unset XDG_CONFIG_HOME falls back to ~/.config; for example,
  // XDG_CONFIG_HOME="cfg" gives $HOME/.config/kdeglobals.
  const QString base = QDir::isAbsolutePath(config) ? config : QDir::homePath() + "/.config";
  return base + QStringLiteral("/kdeglobals");
}

}  // namespace

ReduceMotion::ReduceMotion(const QDBusConnection& bus, const QString& kdeGlobals, QObject* parent)
    : QObject(parent), bus_(bus) {
  // The file is read before any portal call, so a later portal answer replaces its factor; without
  // a bus, the file's value is all there is.
  readKdeGlobals(kdeGlobals.isEmpty() ? defaultKdeGlobals() : kdeGlobals);
  if (!bus_.isConnected()) return;
  // The whole message: its arguments are read here, so no argument type
  // has to be known to the bus library before the first signal.
  bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
               SLOT(settingChanged(QDBusMessage)));
  ask(QString::fromLatin1(gnomeNamespace), QString::fromLatin1(gnomeKey));
  ask(QString::fromLatin1(kdeNamespace), QString::fromLatin1(kdeKey));
}

bool ReduceMotion::reduceMotion() const {
  // Either source alone asks for reduced motion: animations off, or a factor of zero or below (0.0
  // gives true, 0.5 gives false). With neither value known, there is no reduction.
  if (animationsEnabled_ && !*animationsEnabled_) return true;
  return durationFactor_ && *durationFactor_ <= 0.0;
}

void ReduceMotion::ask(const QString& space, const QString& key) {
  // ReadOne first; a portal too old for it answers the older Read.
  auto call = [this, space, key](const QString& method) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    message << space << key;
    return new QDBusPendingCallWatcher(bus_.asyncCall(message, callTimeoutMs), this);
  };
  QDBusPendingCallWatcher* one = call(QStringLiteral("ReadOne"));
  connect(one, &QDBusPendingCallWatcher::finished, this,
          [this, space, key, call](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            QDBusPendingReply<QDBusVariant> reply = *w;
            if (!reply.isError()) {
              take(space, key, reply.value().variant());
              return;
            }
            // Only UnknownMethod means a portal without ReadOne; timeouts and other errors leave
            // the value as it was, with no retry.
            if (reply.error().type() != QDBusError::UnknownMethod) return;
            // The Read answer also goes through take(), whose unwrap removes the extra variant
            // layer.
            QDBusPendingCallWatcher* old = call(QStringLiteral("Read"));
            connect(old, &QDBusPendingCallWatcher::finished, this,
                    [this, space, key](QDBusPendingCallWatcher* w2) {
                      w2->deleteLater();
                      QDBusPendingReply<QDBusVariant> r = *w2;
                      if (!r.isError()) take(space, key, r.value().variant());
                    });
          });
}

void ReduceMotion::settingChanged(const QDBusMessage& message) {
  const QVariantList args = message.arguments();
  // SettingChanged carries namespace, key and value; a message of any other shape is ignored.
  if (args.size() != 3) return;
  take(args[0].toString(), args[1].toString(), args[2]);
}

void ReduceMotion::take(const QString& space, const QString& key, const QVariant& raw) {
  const QVariant value = unwrap(raw);
  // The previous answer is kept so onChanged fires only on a flip: a factor going from 1.0 to 0.5
  // keeps the answer false and stays quiet.
  const bool before = reduceMotion();
  if (space == QLatin1String(gnomeNamespace) && key == QLatin1String(gnomeKey)) {
    // A non-bool GNOME value is dropped and the earlier one kept.
    if (value.metaType() != QMetaType::fromType<bool>()) return;
    animationsEnabled_ = value.toBool();
  } else if (space == QLatin1String(kdeNamespace) && key == QLatin1String(kdeKey)) {
    bool ok = false;
    // Any value QVariant can turn into a double is taken, a numeric string included; anything else
    // is dropped.
    const double factor = value.toDouble(&ok);
    if (!ok) return;
    durationFactor_ = factor;
  } else {
    return;
  }
  if (reduceMotion() != before && onChanged) onChanged();
}

void ReduceMotion::readKdeGlobals(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QTextStream in(&file);
  bool inKde = false;
  // A settings file of a few lines; anything long is not read further.
  for (int n = 0; n < 10000 && !in.atEnd(); ++n) {
    const QString line = in.readLine().trimmed();
    // A section header turns the scan on only for [KDE]; the same key under any other group is
    // skipped.
    if (line.startsWith(QLatin1Char('['))) {
      inKde = line == QLatin1String("[KDE]");
      continue;
    }
    if (!inKde) continue;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.left(eq).trimmed() != QLatin1String(kdeKey)) continue;
    bool ok = false;
    // Later matching lines override earlier ones; an unparsable value keeps what was read before.
    const double factor = line.mid(eq + 1).trimmed().toDouble(&ok);
    if (ok) durationFactor_ = factor;
  }
}

}  // namespace pimble
