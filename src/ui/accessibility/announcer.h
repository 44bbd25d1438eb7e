#pragma once

#include <QWidget>

namespace pimble::accessibility {

// What a screen reader says of its own accord, the keyboard left where it
// is: Qt 6.4's bridge passes no announcement on, so a line is told as Orca
// tells a notification that comes on screen, with its name and then its
// description. Nothing to see: a widget of no size, hidden until it speaks.
// The one place to change once Qt's bridge passes announcements on.
class Announcer : public QWidget {
  Q_OBJECT
 public:
  explicit Announcer(QWidget* parent);

  // What the next `say` says: `line`, then `details`.
  void set(const QString& line, const QString& details = {});
  // Says it now; again each time, also while the last is still said.
  void say();
  // Says nothing more until the next `say`.
  void quiet();
};

}  // namespace pimble::accessibility
