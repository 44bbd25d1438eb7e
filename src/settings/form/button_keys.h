#pragma once

class QWidget;

namespace pimble::ButtonKeys {

// Return and Enter press the push button that has the keyboard in
// `window` as Space does (down while held, a click on letting go, a menu
// opened on the press), whatever the style: only some desktops' themes
// make them press keys of their own. A key that reaches no focused push
// button goes on as before, to the window's own Return. For every button
// the window holds now or later.
void install(QWidget* window);

}  // namespace pimble::ButtonKeys
