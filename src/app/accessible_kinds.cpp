#include "app/accessible_kinds.h"

#include "companion/glimmet_host_view.h"
#include "companion/glimmet_host_view_accessible.h"
#include "settings/form/number_field.h"
#include "settings/form/time_of_day_edit.h"
#include "settings/tabs/reminder_list.h"
#include "settings/tabs/reminder_list_accessible.h"
#include "ui/accessibility/spin_field_accessible.h"

namespace pimble {

std::vector<accessibility::Kind> accessibleKinds() {
  using accessibility::SpinFieldAccessible;
  return {
      {&GlimmetHostView::staticMetaObject, &GlimmetHostViewAccessible::make},
      {&ReminderRow::staticMetaObject, &ReminderRowAccessible::make},
      {&NumberField::staticMetaObject, &SpinFieldAccessible::make<NumberField>},
      {&TimeOfDayEdit::staticMetaObject, &SpinFieldAccessible::make<TimeOfDayEdit>},
  };
}

}  // namespace pimble
