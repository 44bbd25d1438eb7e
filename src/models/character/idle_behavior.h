/*
 * Lists the character's idle behaviours along with their stored names, an array of every case, a
 * split into six ordinary and five rare ones, and the names the settings show.
 * idleBehaviorFromRawValue turns stored text back into a case, or into nothing.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "models/store/json_coding.h"

namespace pimble {

// The short scripted things the idle character does now and then.
enum class IdleBehavior {
  yawn,
  miniStretch,
  hum,
  wink,
  peek,
  nod,
  twirl,
  sneeze,
  hiccups,
  peekaboo,
  whirlwind,
};

// Pairs each case with its stored name. A new case needs an entry here, in the arrays below and in
// displayName.
PIMBLE_ENUM_NAMES(IdleBehavior, {{IdleBehavior::yawn, "yawn"},
                                 {IdleBehavior::miniStretch, "miniStretch"},
                                 {IdleBehavior::hum, "hum"},
                                 {IdleBehavior::wink, "wink"},
                                 {IdleBehavior::peek, "peek"},
                                 {IdleBehavior::nod, "nod"},
                                 {IdleBehavior::twirl, "twirl"},
                                 {IdleBehavior::sneeze, "sneeze"},
                                 {IdleBehavior::hiccups, "hiccups"},
                                 {IdleBehavior::peekaboo, "peekaboo"},
                                 {IdleBehavior::whirlwind, "whirlwind"}});

// Every case in declaration order. The size 11 has to grow with the enum, and the two lists below
// split these same cases six and five.
inline constexpr std::array<IdleBehavior, 11> allIdleBehaviors = {
    IdleBehavior::yawn,    IdleBehavior::miniStretch, IdleBehavior::hum,      IdleBehavior::wink,
    IdleBehavior::peek,    IdleBehavior::nod,         IdleBehavior::twirl,    IdleBehavior::sneeze,
    IdleBehavior::hiccups, IdleBehavior::peekaboo,    IdleBehavior::whirlwind};
// The ordinary ones, in case order.
inline constexpr std::array<IdleBehavior, 6> occasionalIdleBehaviors = {
    IdleBehavior::yawn, IdleBehavior::miniStretch, IdleBehavior::hum,
    IdleBehavior::wink, IdleBehavior::peek,        IdleBehavior::nod};
// The rare surprises, which the surprises setting allows.
inline constexpr std::array<IdleBehavior, 5> rareIdleBehaviors = {
    IdleBehavior::twirl, IdleBehavior::sneeze, IdleBehavior::hiccups, IdleBehavior::peekaboo,
    IdleBehavior::whirlwind};

// The name the settings' behaviour preview lists.
constexpr std::string_view displayName(IdleBehavior behavior) {
  // Each of the eleven cases returns its own label, and there is no default branch.
  switch (behavior) {
    case IdleBehavior::yawn:
      return "Yawn";
    case IdleBehavior::miniStretch:
      return "Little stretch";
    case IdleBehavior::hum:
      return "Humming";
    case IdleBehavior::wink:
      return "Wink";
    case IdleBehavior::peek:
      return "Curious peek";
    case IdleBehavior::nod:
      return "Sleepy nod";
    case IdleBehavior::twirl:
      return "Twirl";
    case IdleBehavior::sneeze:
      return "Sneeze";
    case IdleBehavior::hiccups:
      return "Hiccups";
    case IdleBehavior::peekaboo:
      return "Peekaboo";
    case IdleBehavior::whirlwind:
      return "Whirlwind";
  }
  // Reached only by a value that is none of the cases, for example one cast from an out-of-range
  // integer.
  return "";
}

// Goes through enumFromName, so it accepts exactly the names paired above. The optional result is
// empty when no name matches.
inline std::optional<IdleBehavior> idleBehaviorFromRawValue(std::string_view text) {
  return enumFromName<IdleBehavior>(text);
}

}  // namespace pimble
