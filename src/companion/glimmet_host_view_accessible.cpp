/*
 * Exposes the view as a button whose press action, listed ahead of the widget's own actions, runs
 * the view's click callback; every other action goes to the base class.
 */
#include "companion/glimmet_host_view_accessible.h"

#include "companion/glimmet_host_view.h"

namespace pimble {

GlimmetHostViewAccessible::GlimmetHostViewAccessible(GlimmetHostView* view)
    : WidgetAccessible(view, QAccessible::Button) {}

QAccessibleInterface* GlimmetHostViewAccessible::make(QWidget* view) {
  // The cast is unchecked, so callers must pass a GlimmetHostView.
  return new GlimmetHostViewAccessible(static_cast<GlimmetHostView*>(view));
}

QStringList GlimmetHostViewAccessible::actionNames() const {
  return QStringList{pressAction()} + WidgetAccessible::actionNames();
}

void GlimmetHostViewAccessible::doAction(const QString& action) {
  if (action != pressAction()) return WidgetAccessible::doAction(action);
  auto* view = static_cast<GlimmetHostView*>(widget());
  if (view->onClick) view->onClick();
}

}  // namespace pimble
