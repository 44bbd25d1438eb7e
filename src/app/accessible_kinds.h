#pragma once

#include <vector>

#include "ui/accessibility/registry.h"

namespace pimble {

// The classes of the character, the bubbles and the settings that tell
// assistive technology of themselves through interfaces of their own, for
// the one factory the program installs at start-up.
std::vector<accessibility::Kind> accessibleKinds();

}  // namespace pimble
