/*
 * Converts between Qt's y-down screen geometry and the y-up space anchored at the primary
 * display's bottom-left corner. screens() lists every display with its id and both frames already
 * converted.
 */
#include "companion/screen/screen_space.h"

#include <QGuiApplication>
#include <QScreen>

#include "companion/screen/display_id.h"

namespace pimble {

ScreenSpace ScreenSpace::current() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return {};
  const QRect g = primary->geometry();
  // The bottom is the Qt row just past the primary display: y plus height. Without a primary
  // screen, both offsets are zero.
  return {double(g.x()), double(g.y()) + g.height()};
}

ScreenList ScreenSpace::screens() {
  const ScreenSpace space = current();
  ScreenList list;
  const QScreen* primary = QGuiApplication::primaryScreen();
  auto add = [&](const QScreen* s) {
    list.push_back({displayID(s->name(), s->serialNumber()), space.fromQt(s->geometry()),
                    space.fromQt(s->availableGeometry())});
  };
  // The primary display is added first and skipped in the loop, so it appears once and always at
  // the front of the list.
  if (primary != nullptr) add(primary);
  for (const QScreen* s : QGuiApplication::screens()) {
    if (s != primary) add(s);
  }
  return list;
}

}  // namespace pimble
