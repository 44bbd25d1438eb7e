#pragma once

// What assistive technologies (a screen reader over AT-SPI) are told of a
// widget where Qt's own answer for its class is not what the widget is.

#include <QAccessible>
#include <QString>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace pimble::accessibility {

// The widget reads as `role` (a page tab, a notification, an alert ...)
// in place of the role its class gives it. A button keeps its text for a
// name, tells whether it is on (a page tab whether it is chosen), and its
// press is a click.
void setRole(QWidget* widget, QAccessible::Role role);

// A button that opens a menu: its press and "show menu" open the menu as a
// click does, once the screen reader's request has been answered (the menu
// runs a loop of its own until it closes, and the reader would wait for
// its answer all that time; Qt's own answer for an instantly popping tool
// button lists "show menu" and does nothing with it).
void setMenuButton(QAbstractButton* button);

// The box reads with its label (the relation a buddy gives it), its role
// and its choice, on coming into it and as the keys change it; a row its
// list offers that assistive technology chooses, the list closed, is the
// user's choice, as a click on the row is.
void setComboBox(QComboBox* box);

// The widget reads as one element of that role, named by its accessible
// name: the pictures and texts it is made of are not elements of their own.
void setSingleElement(QWidget* widget, QAccessible::Role role);

// What the screen reader says of its own accord: a widget set to the
// notification role is spoken, with its name, each time it comes on
// screen. Shown anew here, also where it shows already; the keyboard stays
// where it is.
void announce(QWidget* notification);

// What a page says to one who hears it whole: its texts in reading order,
// each a sentence, leaving out those hidden and those that name a control
// (the control says its name when the keyboard comes to it).
QString pageText(const QWidget* page);

// The control that has the keyboard is said anew, as if the keyboard had
// just come to it (nothing happens to one without the keyboard): for a
// control whose name changed under the keyboard. A screen reader says a
// control as the keyboard comes to it, not as its name changes: Qt 6.4's
// bridge tells such a change with a reference where the reader looks for
// the new name, and Orca says nothing.
void sayFocusAnew(QWidget* focused);

// A button's text as it is said: without the mark of its shortcut's
// letter ("&&" stands for "&").
QString spokenText(const QString& text);

// For a widget class that answers through a factory of its own: Qt asks
// `factory` too, from now on (once, however often asked).
void useFactory(QAccessible::InterfaceFactory factory);
// Qt makes a widget's answer as soon as the widget tells of a change (a
// button of its text, in its constructor), before the widget is what a
// factory of ours answers for, and keeps it: that answer is dropped here,
// to be made again when next asked. Call it once the widget is ours.
void answerAnew(QWidget* widget);

}  // namespace pimble::accessibility
