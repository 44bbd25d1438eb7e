#include "ui/accessibility/decoration.h"

#include <QEvent>

#include "ui/accessibility/registry.h"

namespace pimble::accessibility {

Decoration::Decoration(QWidget* parent) : QLabel(parent) {
  // Nor is it anything for the mouse: a click or a hover on it is one on
  // what it stands on.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  joined();
}

Decoration::Decoration(const QPixmap& picture, QWidget* parent) : Decoration(parent) {
  setPixmap(picture);
}

bool Decoration::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) joined();
  return QLabel::event(event);
}

void Decoration::joined() {
  // A plain widget is read another way once it holds a decoration
  // (registry.h): an answer Qt made for it before is dropped.
  QWidget* parent = parentWidget();
  if (parent != nullptr && parent->metaObject() == &QWidget::staticMetaObject &&
      parent->findChildren<Decoration*>(Qt::FindDirectChildrenOnly).size() == 1)
    refresh(parent);
}

}  // namespace pimble::accessibility
