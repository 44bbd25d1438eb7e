#pragma once

// How often a widget comes on screen: where accessibility is on, Qt tells
// assistive technologies each time (a notification is spoken as it shows).

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace pimble::testing {

class ShowCount : public QObject {
 public:
  explicit ShowCount(QWidget* widget) { widget->installEventFilter(this); }
  int shows = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    shows += event->type() == QEvent::Show ? 1 : 0;
    return false;
  }
};

}  // namespace pimble::testing
