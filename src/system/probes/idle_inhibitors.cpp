/*
 * Gathers idle inhibitors from three D-Bus sources into reading_ and publishes it as current_ only
 * when every outstanding call has finished. pending_ counts those calls: refresh sets it to three,
 * one per source, and GNOME's answer adds one per inhibitor path. Each finished part calls
 * partDone, so the last one to finish copies reading_ into current_, restarts the age timer and
 * calls onRefreshed. current() starts a refresh when no reading has finished in the last second,
 * yet returns the previous reading at once.
 */
#include "system/probes/idle_inhibitors.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>

namespace pimble {

namespace {
// Each call gives up after a second and ends in an error reply, so a silent service still reaches
// partDone.
constexpr int kCallTimeoutMs = 1000;
constexpr qint64 kStaleMs = 1000;
// GNOME's inhibit flag for "the session must not be marked idle".
constexpr uint kGnomeInhibitIdle = 8;

// Sends a call and hands the reply (or an error reply) to `done` on the main
// thread; `done` always runs exactly once.
void callAsync(QObject* owner, QDBusConnection bus, const QString& service, const QString& path,
               const QString& interface, const QString& method,
               std::function<void(const QDBusMessage&)> done) {
  // Without a connection, done still runs, later from the event loop, with an empty message whose
  // type is not ReplyMessage, so it reads as no inhibitors.
  if (!bus.isConnected()) {
    QMetaObject::invokeMethod(
        owner, [done] { done(QDBusMessage()); }, Qt::QueuedConnection);
    return;
  }
  const auto call = QDBusMessage::createMethodCall(service, path, interface, method);
  // The watcher is parented to owner and deleted once its reply has been handed on.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), owner);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                   [done](QDBusPendingCallWatcher* w) {
                     w->deleteLater();
                     done(w->reply());
                   });
}

// The single argument of a reply as a D-Bus structure list with the given
// signature, or nothing.
std::optional<QDBusArgument> listArgument(const QDBusMessage& reply, const char* signature) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
    return std::nullopt;
  }
  const QVariant value = reply.arguments().first();
  if (value.userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
  auto argument = value.value<QDBusArgument>();
  // A reply of any other shape is ignored rather than read with the wrong layout.
  if (argument.currentSignature() != QLatin1String(signature)) return std::nullopt;
  return argument;
}
}  // namespace

IdleInhibitors::IdleInhibitors(QObject* parent) : QObject(parent) {}

std::vector<IdleInhibitors::Inhibitor> IdleInhibitors::current() {
  // An invalid timer means no reading has finished yet; a reading 1.5 s old starts a refresh but
  // is returned as it stands.
  if (!age_.isValid() || age_.elapsed() > kStaleMs) refresh();
  return current_;
}

void IdleInhibitors::refresh() {
  // A call during a reading is dropped; the running reading publishes when it ends.
  if (pending_ > 0) return;
  reading_.clear();
  // One part per source; GNOME's inhibitor paths raise this further.
  pending_ = 3;
  askLogind();
  askGnome();
  askKde();
}

void IdleInhibitors::partDone() {
  if (--pending_ > 0) return;
  // A copy, since reading_ is cleared at the next refresh.
  current_ = reading_;
  age_.start();
  if (onRefreshed) onRefreshed();
}

void IdleInhibitors::askLogind() {
  callAsync(this, QDBusConnection::systemBus(), QStringLiteral("org.freedesktop.login1"),
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"),
            [this](const QDBusMessage& reply) {
              // Each entry gives what, who, why, mode, uid and pid in that order.
              if (const auto parsed = listArgument(reply, "a(ssssuu)")) {
                // Reading needs the const overloads (the others write).
                const QDBusArgument& list = *parsed;
                list.beginArray();
                while (!list.atEnd()) {
                  QString what, who, why, mode;
                  uint uid = 0, pid = 0;
                  list.beginStructure();
                  list >> what >> who >> why >> mode >> uid >> pid;
                  list.endStructure();
                  // "idle" among the colon-separated kinds, in block mode.
                  if (what.split(':').contains(QLatin1String("idle")) &&
                      mode == QLatin1String("block") && pid > 0 && pid <= 0x7fffffff) {
                    reading_.push_back({static_cast<pid_t>(pid), {}});
                  }
                }
                list.endArray();
              }
              partDone();
            });
}

void IdleInhibitors::askGnome() {
  const QString service = QStringLiteral("org.gnome.SessionManager");
  const QString inhibitorInterface = QStringLiteral("org.gnome.SessionManager.Inhibitor");
  callAsync(this, QDBusConnection::sessionBus(), service,
            QStringLiteral("/org/gnome/SessionManager"), service, QStringLiteral("GetInhibitors"),
            [this, service, inhibitorInterface](const QDBusMessage& reply) {
              QList<QDBusObjectPath> paths;
              if (const auto parsed = listArgument(reply, "ao")) {
                const QDBusArgument& list = *parsed;
                list >> paths;
              }
              // Each inhibitor is asked for its flags, then for its application.
              for (const QDBusObjectPath& path : paths) {
                // Counted before the call goes out, so the partDone at the end of this answer
                // can't bring pending_ to zero while flag questions are outstanding.
                ++pending_;
                callAsync(this, QDBusConnection::sessionBus(), service, path.path(),
                          inhibitorInterface, QStringLiteral("GetFlags"),
                          [this, service, inhibitorInterface, path](const QDBusMessage& flags) {
                            // Flags 12 (4 and 8) count as idle inhibition; flags 4 do not.
                            const bool idle =
                                flags.type() == QDBusMessage::ReplyMessage &&
                                flags.arguments().size() == 1 &&
                                (flags.arguments().first().toUInt() & kGnomeInhibitIdle);
                            // Either branch settles this path's part exactly once, because the
                            // GetAppId call carries the same count on to its own partDone.
                            if (!idle) {
                              partDone();
                              return;
                            }
                            callAsync(this, QDBusConnection::sessionBus(), service, path.path(),
                                      inhibitorInterface, QStringLiteral("GetAppId"),
                                      [this](const QDBusMessage& app) {
                                        if (app.type() == QDBusMessage::ReplyMessage &&
                                            app.arguments().size() == 1) {
                                          const QString id = app.arguments().first().toString();
                                          // An empty application id is skipped; GNOME entries
                                          // carry pid 0.
                                          if (!id.isEmpty())
                                            reading_.push_back({0, id.toStdString()});
                                        }
                                        partDone();
                                      });
                          });
              }
              // Settles the GetInhibitors call itself, after every path's call has been counted.
              partDone();
            });
}

void IdleInhibitors::askKde() {
  callAsync(this, QDBusConnection::sessionBus(),
            QStringLiteral("org.kde.Solid.PowerManagement.PolicyAgent"),
            QStringLiteral("/org/kde/Solid/PowerManagement/PolicyAgent"),
            QStringLiteral("org.kde.Solid.PowerManagement.PolicyAgent"),
            QStringLiteral("ListInhibitions"), [this](const QDBusMessage& reply) {
              // Each entry is an application and a reason; only the application is kept.
              if (const auto parsed = listArgument(reply, "a(ss)")) {
                const QDBusArgument& list = *parsed;
                list.beginArray();
                while (!list.atEnd()) {
                  QString app, reason;
                  list.beginStructure();
                  list >> app >> reason;
                  list.endStructure();
                  if (!app.isEmpty()) reading_.push_back({0, app.toStdString()});
                }
                list.endArray();
              }
              partDone();
            });
}

}  // namespace pimble
