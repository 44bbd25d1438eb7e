// A bubble just given the keyboard leaves alone the keys the user pressed
// for the window they were typing in.
#include <gtest/gtest.h>

#include "companion/window/keys_on_their_way.h"

namespace pimble {
namespace {

constexpr int space = 0x20, ret = 0x01000004, tab = 0x01000001;

TEST(KeysOnTheirWay, AKeyPressedBeforeTheKeyboardCameAnswersNothingAndOnePressedAfterDoes) {
  KeysOnTheirWay keys;
  // Before the keyboard first came, nothing is judged.
  EXPECT_FALSE(keys.stale(space, false, false, 90));
  keys.arrived(1000);
  // Space went down in the terminal: its release and its autorepeat here are not the user's.
  EXPECT_TRUE(keys.stale(space, true, true, 1030));
  EXPECT_TRUE(keys.stale(space, false, false, 1040));
  // A press the server stamped before the keyboard came, delivered after.
  EXPECT_TRUE(keys.stale(ret, true, false, 999));
  EXPECT_TRUE(keys.stale(ret, true, false, 1000));
  EXPECT_TRUE(keys.stale(ret, false, false, 1001));
  // Pressed here: the press, its autorepeat and its release are the user's.
  EXPECT_FALSE(keys.stale(tab, true, false, 1200));
  EXPECT_FALSE(keys.stale(tab, true, true, 1230));
  EXPECT_FALSE(keys.stale(tab, false, true, 1230));
  EXPECT_FALSE(keys.stale(tab, false, false, 1260));
  EXPECT_TRUE(keys.stale(tab, false, false, 1270)) << "released twice";
  // Coming again forgets what was pressed the time before.
  EXPECT_FALSE(keys.stale(space, true, false, 1300));
  keys.arrived(1400);
  EXPECT_TRUE(keys.stale(space, false, false, 1410));
}

TEST(KeysOnTheirWay, TheServersClockWrapsAround) {
  KeysOnTheirWay keys;
  keys.arrived(0xfffffff0u);
  EXPECT_FALSE(keys.stale(ret, true, false, 0x10)) << "pressed after the wrap";
  EXPECT_TRUE(keys.stale(tab, true, false, 0xffffffe0u));
}

}  // namespace
}  // namespace pimble
