/*
 * Stores the chosen settings tab and emits `tabChanged` on every call.
 */
#include "settings/window/settings_selection.h"

namespace pimble {

void SettingsSelection::setTab(SettingsTab tab) {
  tab_ = tab;
  emit tabChanged(tab);
}

}  // namespace pimble
