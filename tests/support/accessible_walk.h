#pragma once

// The accessibility tree of widgets in this process, read through the
// interfaces Qt hands its bridge to AT-SPI: the sibling of
// accessibility_tree.h, which reads a running program's tree over the
// accessibility bus. Both share the one check of what a screen reader's
// user should never meet among a window's elements.

#include <QAccessible>
#include <QString>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/accessibility_tree.h"

class QWidget;

namespace pimble::testing {

// Where an element stands under the element a walk started from: the
// index of each child taken on the way down.
using ChildPath = std::vector<int>;

// Visits every element under `root`, at any depth, parents before their
// children, each with its path; below an element only where `visit` says
// so. A child Qt does not answer for is left out.
void walk(QAccessibleInterface* root,
          const std::function<bool(QAccessibleInterface*, const ChildPath&)>& visit);
// Every element under `root`, parents before their children.
std::vector<QAccessibleInterface*> below(QAccessibleInterface* root);
// The widget's element, then every element under it.
std::vector<QAccessibleInterface*> elementsOf(QWidget* widget);
// The element at `path` under `root`, looked up anew (a widget made again
// has a new element); null where there is none.
QAccessibleInterface* at(QAccessibleInterface* root, const ChildPath& path);

// A role as Qt names it: "StaticText", "Heading", "CheckBox" ...
QString roleName(QAccessible::Role role);

// The pictures and frames among `elements`: a picture only decorates and
// is drawn, not met, and a frame reads to Orca as another, inactive
// window. One line for each, naming it; empty where there is none. In this
// process a picture is an element of the role Graphic (a QLabel showing a
// pixmap); on the accessibility bus Qt 6.4's bridge answers its role name
// (GetRoleName) with "graphic", though its role number is AT-SPI's image,
// which Orca and pyatspi name "image" from the number. A frame is a Border
// here and a "frame" there.
std::vector<std::string> picturesAndFrames(const std::vector<QAccessibleInterface*>& elements);
std::vector<std::string> picturesAndFrames(const std::vector<AccessibleElement>& elements);

}  // namespace pimble::testing

// A role in a test's message by its name, not its number. QAccessible::Role
// belongs to the global namespace, where GoogleTest looks for its printer.
void PrintTo(QAccessible::Role role, std::ostream* out);
