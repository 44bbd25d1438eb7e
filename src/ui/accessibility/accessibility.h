#pragma once

// How a widget of ours is made accessible: what assistive technologies (a
// screen reader over AT-SPI) are told of it where Qt's own answer for its
// class is not what the widget is. Each need has one way here; the
// interfaces behind them answer through the one factory (registry.h).

#include <QAccessible>
#include <QString>

class QAbstractButton;
class QFrame;
class QWidget;

namespace pimble::accessibility {

// The widget reads as `role` (a page tab, a radio button, an alert ...)
// in place of the role its class gives it. A button keeps its text for a
// name, tells whether it is on (a page tab whether it is chosen), and its
// press is a click.
void setRole(QWidget* widget, QAccessible::Role role);

// A button that opens a menu: its press and "show menu" open the menu as a
// click does, once the screen reader's request has been answered.
void setMenuButton(QAbstractButton* button);

// The widget reads as one element of that role, named by its accessible
// name: the pictures and texts it is made of are not elements of their own.
void setSingleElement(QWidget* widget, QAccessible::Role role);

// `title` names `control` for assistive technology: the control is read
// with the title, and the title is not read on its own. A QLabel becomes
// the control's buddy, as Qt ties them; any other text widget of ours is
// tied the same way here (a control of Qt's own class then finds no title
// but a QLabel). Where the control is to be read by another name than the
// title shows (`spoken`), a label of that name that nothing shows names it
// instead, and the title still is not read on its own.
void setLabel(QWidget* control, QWidget* title, const QString& spoken = {});

// A line between parts of a window, read as a divider (a frame alone reads
// to a screen reader as a window of its own).
QFrame* divider(QWidget* parent);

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

}  // namespace pimble::accessibility
