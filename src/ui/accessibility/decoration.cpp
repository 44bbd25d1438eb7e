#include "ui/accessibility/decoration.h"

namespace pimble::accessibility {

Decoration::Decoration(QWidget* parent) : QLabel(parent) {}

Decoration::Decoration(const QPixmap& picture, QWidget* parent) : QLabel(parent) {
  setPixmap(picture);
}

}  // namespace pimble::accessibility
