/*
 * Maps each settings tab to its on-screen label and to the name of the symbol drawn beside it. The
 * two switches cover the same six cases, in the enum's order.
 */
#include "settings/window/settings_tab.h"

namespace pimble {

std::string_view label(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::general:
      return "General";
    case SettingsTab::reminders:
      return "Reminders";
    case SettingsTab::awareness:
      return "Awareness";
    case SettingsTab::appearance:
      return "Appearance";
    case SettingsTab::focus:
      return "Focus & Quiet Hours";
    case SettingsTab::progress:
      return "Progress";
  }
  // Reached only for a value outside the enum's cases, which gets empty text; `symbolName` below
  // does the same.
  return "";
}

std::string_view symbolName(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::general:
      return "gearshape";
    case SettingsTab::reminders:
      return "bell";
    case SettingsTab::awareness:
      return "hourglass";
    case SettingsTab::appearance:
      return "paintbrush";
    case SettingsTab::focus:
      return "moon";
    case SettingsTab::progress:
      return "chart.bar";
  }
  return "";
}

}  // namespace pimble
