/*
 * Pairs the Qt meta-objects of two widget classes with the factories that make their accessible
 * interfaces, returning a new list on each call.
 */
#include "app/accessible_kinds.h"

#include "companion/glimmet_host_view.h"
#include "companion/glimmet_host_view_accessible.h"
#include "settings/tabs/reminder_list.h"
#include "settings/tabs/reminder_list_accessible.h"

namespace pimble {

std::vector<accessibility::Kind> accessibleKinds() {
  return {
      {&GlimmetHostView::staticMetaObject, &GlimmetHostViewAccessible::make},
      {&ReminderRow::staticMetaObject, &ReminderRowAccessible::make},
  };
}

}  // namespace pimble
