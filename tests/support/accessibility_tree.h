#pragma once

// Where a control of a running program stands on its screen, as the
// program lays it out in the fonts it draws with: read from the
// accessibility tree a screen reader reads (AT-SPI), so that a click finds
// its control whatever the fonts make of the rows around it.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QRect>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/desktop_peers.h"

namespace pimble::testing {

// One element of a program's accessibility tree as a screen reader reads
// it.
struct AccessibleElement {
  QString connection;  // the program's, on the accessibility bus
  QString path;
  // As Qt's bridge names it (GetRoleName): "push button", "page tab",
  // "graphic" ... (AT-SPI's own name for a role, which a screen reader
  // derives from its number, can differ: "image" for "graphic").
  QString role;
  QString name;
  QString description;
  QStringList states;      // "showing", "focused", "selected", "checked" ...
  QStringList actions;     // what doAction can do, by name: "Press", "Toggle" ...
  QStringList labelledBy;  // the names of the elements that label it
  int childCount = 0;      // as the element counts its children itself
  QRect place;             // on the screen; empty where it does not show
  int parent = -1;         // its parent's index in the tree it was read in
  bool has(const QString& state) const { return states.contains(state); }
};

// The elements the bus announced as shown: a popup menu is no child of
// its program's tree, and found only from here.
class ShownElements : public QObject {
  Q_OBJECT
 public:
  std::vector<std::pair<QString, QString>> shown;  // bus name, object path
 public slots:
  void stateChanged(const QDBusMessage& message);
};

// The accessibility bus of the session bus in DBUS_SESSION_BUS_ADDRESS, as a
// desktop runs it (at-spi-bus-launcher), with `screenReaderOn` as GNOME runs
// it once its screen reader is switched on: the launcher then tells
// programs so (its ScreenReaderEnabled). Start it before the program, which
// is given programEnvironment().
class AccessibilityBus {
 public:
  explicit AccessibilityBus(bool screenReaderOn = false);
  ~AccessibilityBus();
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;

  // Why it did not come up, or nothing.
  const std::optional<std::string>& missing() const { return missing_; }
  // Qt exposes a program's widgets only where a screen reader is wanted.
  static QString programEnvironment() {
    return QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
  }

  // The screen rectangle of the first element of the program `pid` shown
  // with that role ("push button", "spin box", "menu item", ...) and name;
  // nothing when none shows within the time.
  std::optional<QRect> place(qint64 pid, const QString& role, const QString& name,
                             std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // A click on the middle of that element; false when none shows.
  bool press(qint64 pid, const QString& role, const QString& name) const;
  // Every element of the program's tree, parents before their children;
  // empty when the program has none on the bus within the time.
  std::vector<AccessibleElement> tree(
      qint64 pid, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // The first element of that role and name, shown or not, once there is one.
  std::optional<AccessibleElement> element(
      qint64 pid, const QString& role, const QString& name,
      std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Has the element do its action of that name, as a screen reader's user
  // does (doAction); false when it lists no such action or refuses it.
  bool act(const AccessibleElement& element, const QString& action) const;
  // The text the element shows (its Text interface), or nothing.
  std::optional<QString> text(const AccessibleElement& element) const;
  // The text that element shows now (a field's, also typed and not yet
  // entered); nothing when none shows within the time.
  std::optional<QString> text(qint64 pid, const QString& role, const QString& name,
                              std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

 private:
  struct Element {
    QString connection;  // the program's, on the accessibility bus
    QString path;
    QRect place;
  };
  std::optional<Element> find(qint64 pid, const QString& role, const QString& name,
                              std::chrono::milliseconds timeout) const;
  std::optional<std::string> missing_;
  std::unique_ptr<ScopedProcess> launcher_;
  QString connectionName_;
  qint64 registryPid_ = 0;
  std::unique_ptr<ShownElements> shown_ = std::make_unique<ShownElements>();
};

// The elements under tree[index], at any depth, in the tree's order.
std::vector<AccessibleElement> descendants(const std::vector<AccessibleElement>& tree, int index);

// A click of the first button at a point of the screen.
bool clickAt(QPoint at);

}  // namespace pimble::testing
