/*
 * Keeps on_ in step with the accessibility bus's ScreenReaderEnabled property by three routes. It
 * sends a Get at construction and whenever the service registers, follows the PropertiesChanged
 * signal, and forces off when the service unregisters. generation_ is bumped by each question and
 * each pushed change, and a Get reply is dropped when the generation has moved since it was asked.
 * That way, a late reply cannot undo a newer signal. set() calls onChanged only when the value
 * actually changes.
 */
#include "system/desktop/screen_reader_status.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QVariantMap>

namespace pimble {
namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int callTimeoutMs = 2000;

}  // namespace

ScreenReaderStatus::ScreenReaderStatus(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
  // Without a connection, no watcher or signal is set up and the status stays off.
  if (!bus_.isConnected()) return;
  const QString name = QString::fromLatin1(service);
  watcher_ = new QDBusServiceWatcher(
      name, bus_,
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
      this);
  // A launcher started after the program, or started again.
  connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { ask(); });
  connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
    // Bumping the generation discards any Get still out, so its reply cannot turn the status back
    // on after the service left.
    ++generation_;
    set(false);
  });
  // The whole message: its arguments are read here.
  bus_.connect(name, QString::fromLatin1(path), propertiesInterface,
               QStringLiteral("PropertiesChanged"), this, SLOT(propertiesChanged(QDBusMessage)));
  ask();
}

void ScreenReaderStatus::ask() {
  QDBusMessage get =
      QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                     propertiesInterface, QStringLiteral("Get"));
  get << QString::fromLatin1(interface) << QString::fromLatin1(property);
  // Asking starts no launcher where the desktop runs none: that is no
  // screen reader either.
  get.setAutoStartService(false);
  const int asked = ++generation_;
  auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(get, callTimeoutMs), this);
  connect(call, &QDBusPendingCallWatcher::finished, this,
          [this, asked](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            // For example, a Get asked at generation 3 followed by a PropertiesChanged that sets
            // 4: the reply sees 3 != 4 and is ignored.
            if (asked != generation_) return;
            const QDBusPendingReply<QDBusVariant> reply = *w;
            // Any error, a missing service or a timeout included, counts as off.
            if (reply.isError()) return set(false);
            const QVariant value = reply.value().variant();
            set(value.metaType() == QMetaType::fromType<bool>() && value.toBool());
          });
}

void ScreenReaderStatus::propertiesChanged(const QDBusMessage& message) {
  const QVariantList args = message.arguments();
  // PropertiesChanged carries the interface, the changed map and the invalidated names; changes on
  // other interfaces are ignored.
  if (args.size() < 2 || args[0].toString() != QLatin1String(interface)) return;
  const QVariantMap changed = qdbus_cast<QVariantMap>(args[1]);
  const QString key = QString::fromLatin1(property);
  if (const auto it = changed.constFind(key); it != changed.constEnd()) {
    ++generation_;
    // The map's value may still be wrapped in a QDBusVariant; only a real bool true counts as on.
    const QVariant value = it->metaType() == QMetaType::fromType<QDBusVariant>()
                               ? it->value<QDBusVariant>().variant()
                               : *it;
    set(value.metaType() == QMetaType::fromType<bool>() && value.toBool());
    return;
  }
  // Told only that it changed, not to what.
  if (args.size() >= 3 && qdbus_cast<QStringList>(args[2]).contains(key)) ask();
}

void ScreenReaderStatus::set(bool on) {
  if (on == on_) return;
  on_ = on;
  if (onChanged) onChanged();
}

}  // namespace pimble
