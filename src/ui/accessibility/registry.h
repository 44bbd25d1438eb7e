#pragma once

// The program's one accessibility factory: what assistive technologies (a
// screen reader over AT-SPI) are told of a widget, where Qt's own answer
// for its class is not what the widget is.

#include <vector>

class QAccessibleInterface;
class QWidget;
struct QMetaObject;

namespace pimble::accessibility {

// What assistive technology is told of every widget of one class of the
// layers above the kit (and of the classes made from it), made for one
// widget.
struct Kind {
  const QMetaObject* type;
  QAccessibleInterface* (*make)(QWidget* widget);
};

// Installs the factory Qt asks before its own. It answers for widgets
// marked with a role (setRole and its kin), for every combo box, for plain
// widgets that hold a decoration (which leave it out), and for the classes
// of `kinds`; never for a widget being destroyed. At start-up, before any
// window exists; a later call gives it other kinds.
void install(std::vector<Kind> kinds = {});

// Qt keeps the answer it made for a widget; one made before the widget was
// marked (a button tells of its text in its constructor) is dropped, to be
// made anew when next asked; none is made to be dropped.
void refresh(QWidget* widget);

}  // namespace pimble::accessibility
