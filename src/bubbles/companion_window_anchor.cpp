/*
 * Adapts the companion window controller to the anchor the bubbles place themselves by: its frame,
 * the visible area of the screen it is on, its visibility and its always-on-top state. The panel
 * is taken once, at construction, and a null panel gives no frame and false for both states. toQt
 * turns a frame from that space into whole Qt pixels.
 */
#include "bubbles/companion_window_anchor.h"

#include <cmath>

#include "companion/companion_window_controller.h"
#include "companion/screen/companion_placement.h"
#include "companion/screen/screen_space.h"
#include "companion/window/companion_panel.h"

namespace pimble {

CompanionWindowAnchor::CompanionWindowAnchor(CompanionWindowController& window)
    : controller_(window), panel_(&window.panel()) {}

std::optional<QRectF> CompanionWindowAnchor::frame() const {
  if (panel_ == nullptr) return std::nullopt;
  return controller_.frame();
}

std::optional<QRectF> CompanionWindowAnchor::visibleFrame() const {
  const ScreenList screens = ScreenSpace::screens();
  // With no screens there is nothing to report; otherwise the screen that holds the frame, falling
  // back to the first screen when there is no frame or no match.
  if (screens.empty()) return std::nullopt;
  if (const std::optional<QRectF> f = frame()) {
    if (const std::optional<ScreenInfo> s = CompanionPlacement::screen(*f, screens)) {
      return s->visibleFrame;
    }
  }
  return screens.front().visibleFrame;
}

bool CompanionWindowAnchor::isVisible() const {
  return panel_ != nullptr && panel_->isVisible();
}

bool CompanionWindowAnchor::alwaysOnTop() const {
  return panel_ != nullptr && panel_->alwaysOnTop();
}

QWidget* CompanionWindowAnchor::window() const {
  return panel_;
}

QRect CompanionWindowAnchor::toQt(const QRectF& up) const {
  const QRectF qt = ScreenSpace::current().toQt(up);
  // Each of x, y, width and height is rounded on its own, halves away from zero: 10.5 becomes 11.
  return {int(std::lround(qt.x())), int(std::lround(qt.y())), int(std::lround(qt.width())),
          int(std::lround(qt.height()))};
}

}  // namespace pimble
