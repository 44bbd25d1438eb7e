/*
 * Opens a second XCB connection to the display, walks the server's list of root screens to the
 * screen number xcb_connect reports, and hands back that connection and root, or an empty
 * XcbScreen on any failure; answers opens one and disconnects it at once.
 */
#include "system/x11/xcb_screen.h"

#include <QByteArray>

namespace pimble {

XcbScreen XcbScreen::open(const QString& display) {
  XcbScreen screen;
  if (display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY")) return screen;
  const QByteArray name = display.toLocal8Bit();
  xcb_connection_t* c =
      xcb_connect(display.isEmpty() ? nullptr : name.constData(), &screen.screenNumber);
  // xcb_connect hands back a connection object even when it fails, so it is still disconnected
  // here.
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return {};
  }
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen.screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) {
    xcb_disconnect(c);
    return {};
  }
  screen.connection = c;
  screen.root = screens.data->root;
  return screen;
}

bool XcbScreen::answers(const QString& display) {
  const XcbScreen screen = open(display);
  if (screen.connection == nullptr) return false;
  xcb_disconnect(screen.connection);
  return true;
}

}  // namespace pimble
