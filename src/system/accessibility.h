#pragma once

// What assistive technologies (a screen reader over AT-SPI) are told of a
// widget where Qt's own answer for its class is not what the widget is.

#include <QAccessible>
#include <QString>

class QWidget;

namespace pimble::accessibility {

// The widget reads as `role` (a page tab, a notification, an alert ...)
// in place of the role its class gives it. Set before the widget is first
// looked at: its answer is kept from then on.
void setRole(QWidget* widget, QAccessible::Role role);

// The widget reads as one element of that role, named by its accessible
// name: the pictures and texts it is made of are not elements of their own.
void setSingleElement(QWidget* widget, QAccessible::Role role);

// What the screen reader says of its own accord: a widget set to the
// notification role is spoken, with its name, each time it comes on
// screen. Shown anew here, also where it shows already; the keyboard stays
// where it is.
void announce(QWidget* notification);

}  // namespace pimble::accessibility
