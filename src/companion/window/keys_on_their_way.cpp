/*
 * Keeps the keys pressed since the keyboard arrived in a set. arrived resets that set and records
 * the time, and stale judges each later event against both.
 */
#include "companion/window/keys_on_their_way.h"

namespace pimble {

void KeysOnTheirWay::arrived(std::uint32_t time) {
  arrivedAt_ = time;
  pressedHere_.clear();
}

bool KeysOnTheirWay::stale(int key, bool press, bool autoRepeat, std::uint32_t time) {
  if (!arrivedAt_) return false;
  const bool here = pressedHere_.contains(key);
  if (!press) {
    if (!autoRepeat) pressedHere_.erase(key);
    return !here;
  }
  if (autoRepeat) return !here;
  // Server time wraps: what matters is which came first.
  if (time != 0 && std::int32_t(time - *arrivedAt_) <= 0) return true;
  pressedHere_.insert(key);
  return false;
}

}  // namespace pimble
