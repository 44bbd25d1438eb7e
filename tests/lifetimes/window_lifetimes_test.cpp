// Every window opened and closed again and again while Qt's accessibility
// bridge tells a bus of it, with the pointer on the window as it goes: a
// widget's last events ask for its interface as Qt destroys it, and an
// interface made then would outlive the widget. Run under the sanitizers,
// such an interface shows as memory used after it was freed.
#include <QAccessible>
#include <QCursor>

#include "bubbles/bubble_model.h"
#include "bubbles/bubble_samples.h"
#include "bubbles/bubble_view.h"
#include "settings/tour_fixture.h"
#include "support/accessibility_tree.h"
#include "support/desktop_peers.h"

namespace pimble::testing {
namespace {

class WindowLifetimes : public TourFixture {
 protected:
  // Shown, with the pointer on it and its tree read through, as a screen
  // reader finds a window that comes.
  static void meet(QWidget* window) {
    window->show();
    waitUntil([&] { return window->isVisible() && window->windowHandle()->isExposed(); });
    QCursor::setPos(window->mapToGlobal(window->rect().center()));
    waitUntil([&] { return window->underMouse(); }, std::chrono::seconds(1));
    readTree(QAccessible::queryAccessibleInterface(window));
  }
  static void readTree(QAccessibleInterface* e) {
    if (e == nullptr) return;
    for (int i = 0; i < e->childCount(); ++i) readTree(e->child(i));
  }
};

TEST_F(WindowLifetimes, EveryWindowComesAndGoesWithTheBridgeOn) {
  if (!qEnvironmentVariableIsSet("PIMBLE_TEST_BRIDGE_ON")) {
    if (auto why = missingX()) GTEST_SKIP() << *why;
    AccessibilityBus bus;
    if (bus.missing()) GTEST_SKIP() << *bus.missing();
    const CopyRun copy = runThisTestInACopy(
        {AccessibilityBus::programEnvironment(), QStringLiteral("PIMBLE_TEST_BRIDGE_ON=1")},
        std::chrono::seconds(100));
    ASSERT_TRUE(copy.finished) << copy.output.constData();
    EXPECT_FALSE(copy.crashed) << copy.output.constData();
    EXPECT_EQ(copy.exitCode, 0) << copy.output.constData();
    EXPECT_TRUE(copy.output.contains("[  PASSED  ] 1 test")) << copy.output.constData();
    return;
  }
  ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); })) << "the bridge did not come on";
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    {
      SettingsWindowController settings(model());
      settings.show();
      for (SettingsTab tab : allSettingsTabs) {
        settings.selection().setTab(tab);
        meet(settings.window());
      }
    }
    tour();
    for (int page = 0; page < onboardingStepCount && tour_ && !tour_->finished(); ++page) {
      meet(tour_->window());
      view().primaryButton()->click();
    }
    tour_.reset();
    for (const auto& [name, content] : samples::everyContent()) {
      SCOPED_TRACE(name);
      BubbleModel bubble;
      bubble.setContent(content);
      auto view = std::make_unique<BubbleView>(bubble);
      view->finishAppearance();
      meet(view.get());
    }
  }
}

}  // namespace
}  // namespace pimble::testing
