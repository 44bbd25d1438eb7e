#pragma once

#include <cstdint>
#include <optional>
#include <set>

namespace pimble {

// Which key events that reach a window just given the keyboard the user
// meant for it. A key pressed before the keyboard came (its press went to
// the window the user was typing in) may still arrive: its release, its
// autorepeat, or a press the X server queued before the focus moved and
// stamped with the earlier time. Such a key answers nothing here. Times
// are the X server's, in milliseconds, wrapping at 2^32.
class KeysOnTheirWay {
 public:
  // The keyboard came in; `time` is the server time of the latest event
  // seen then. Keys pressed until then were meant for another window.
  void arrived(std::uint32_t time);
  // Whether the key event is one of those; a press that is not counts as
  // pressed here, so that its release and autorepeat are the user's too.
  // Nothing is stale before the keyboard first came.
  bool stale(int key, bool press, bool autoRepeat, std::uint32_t time);

 private:
  std::optional<std::uint32_t> arrivedAt_;
  std::set<int> pressedHere_;
};

}  // namespace pimble
