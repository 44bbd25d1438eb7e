#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <functional>

class QDBusServiceWatcher;

namespace pimble {

// Whether the user has a screen reader on, as the desktop tells assistive
// technologies: at-spi's `ScreenReaderEnabled` (interface org.a11y.Status
// of /org/a11y/bus, served by org.a11y.Bus on the session bus), which GNOME
// and MATE set as their screen reader is switched on. The accessibility bus
// alone is no screen reader: GNOME runs it always. Read asynchronously, then
// followed through its change signal and the service coming and going; a
// bus without the service, or one that does not answer, means off.
class ScreenReaderStatus : public QObject {
  Q_OBJECT
 public:
  explicit ScreenReaderStatus(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);

  bool isOn() const { return on_; }
  // The answer changed.
  std::function<void()> onChanged;

  static constexpr const char* service = "org.a11y.Bus";
  static constexpr const char* path = "/org/a11y/bus";
  static constexpr const char* interface = "org.a11y.Status";
  static constexpr const char* property = "ScreenReaderEnabled";

 private slots:
  void propertiesChanged(const QDBusMessage& message);

 private:
  void ask();
  void set(bool on);

  QDBusConnection bus_;
  QDBusServiceWatcher* watcher_ = nullptr;
  bool on_ = false;
  // Counts what came since: an answer to an earlier question is older
  // than a change signalled after it was asked.
  int generation_ = 0;
};

}  // namespace pimble
