/*
 * Holds the fixed list of ready-made session timers, built on the first call and returned by
 * reference to the same vector each time.
 */
#include "models/awareness/session_preset.h"

namespace pimble {

const std::vector<SessionPreset>& SessionPreset::all() {
  static const std::vector<SessionPreset> presets = {
      {"Netflix", 60}, {"YouTube", 30}, {"Social media", 15}, {"News", 15}};
  return presets;
}

}  // namespace pimble
