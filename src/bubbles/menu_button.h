#pragma once

#include <QToolButton>

namespace pimble {

// A button that opens its menu as it is pressed (instant popup). An
// assistive technology's press or "show menu" opens it as a click does,
// once its request has been answered: the menu runs a loop of its own
// until it closes, and the screen reader would wait for its answer all
// that time. (Qt's own answer for such a button lists "show menu" and
// does nothing with it.)
class MenuButton : public QToolButton {
  Q_OBJECT
 public:
  explicit MenuButton(QWidget* parent = nullptr);
};

}  // namespace pimble
