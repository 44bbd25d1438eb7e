#include "ui/accessibility/decoration.h"

namespace pimble::accessibility {

Decoration::Decoration(QWidget* parent) : QLabel(parent) {
  // Nor is it anything for the mouse: a click or a hover on it is one on
  // what it stands on.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

Decoration::Decoration(const QPixmap& picture, QWidget* parent) : Decoration(parent) {
  setPixmap(picture);
}

}  // namespace pimble::accessibility
