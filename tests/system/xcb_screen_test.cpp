/*
 * Checks XcbScreen::open and answers against a live X server. An unreachable display or a missing
 * screen gives a null connection and a zero root. The default display, named or given explicitly
 * with screen 0, gives the same root that an independent xcb connection reports.
 */
#include "system/x11/xcb_screen.h"

#include <gtest/gtest.h>

#include "support/desktop_peers.h"

namespace pimble {
namespace {

TEST(XcbScreen, WithoutAServerOrScreenNothingIsOpen) {
  // No server listens on this display number.
  EXPECT_EQ(XcbScreen::open(QStringLiteral(":64999")).connection, nullptr);
  EXPECT_FALSE(XcbScreen::answers(QStringLiteral(":64999")));
  if (auto why = testing::missingX()) GTEST_SKIP() << *why;
  // The server is there, the screen is not: the connection is not kept.
  const QString display = qEnvironmentVariable("DISPLAY");
  // Screen 7 of the running display is expected not to exist.
  const XcbScreen absent = XcbScreen::open(display + QStringLiteral(".7"));
  EXPECT_EQ(absent.connection, nullptr);
  EXPECT_EQ(absent.root, 0u);
  EXPECT_FALSE(XcbScreen::answers(display + QStringLiteral(".7")));
}

TEST(XcbScreen, FindsTheRootOfTheDisplaysScreen) {
  if (auto why = testing::missingX()) GTEST_SKIP() << *why;
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(other));
  // The root from a separate connection is the value that open must match.
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
  xcb_disconnect(other);

  // An empty display name and an explicit ".0" must both resolve to screen 0. answers is checked
  // after that connection is closed.
  for (const QString& display : {QString(), qEnvironmentVariable("DISPLAY") + ".0"}) {
    const XcbScreen screen = XcbScreen::open(display);
    ASSERT_NE(screen.connection, nullptr) << display.toStdString();
    EXPECT_FALSE(xcb_connection_has_error(screen.connection));
    EXPECT_EQ(screen.root, root);
    EXPECT_EQ(screen.screenNumber, 0);
    xcb_disconnect(screen.connection);
    EXPECT_TRUE(XcbScreen::answers(display)) << display.toStdString();
  }
}

}  // namespace
}  // namespace pimble
