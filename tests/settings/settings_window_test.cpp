// The settings window: one window, kept and hidden when closed, its tabs in
// order, the selection both ways, its place, and its keys.
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "settings/form/cape_swatches.h"
#include "settings/settings_fixture.h"
#include "settings/window/settings_tab_bar.h"
#include "settings/window/settings_window_controller.h"
#include "ui/symbol_image.h"

namespace pimble {
namespace {

using testing::click;
using testing::SettingsFixture;

// The controller is built on first use but not shown, so a test can check the hidden window before
// the first show().
class SettingsWindowTest : public SettingsFixture {
 protected:
  SettingsWindowController& controller() {
    if (!controller_) controller_ = std::make_unique<SettingsWindowController>(model());
    return *controller_;
  }
  QWidget* window() { return controller().window(); }
  std::unique_ptr<SettingsWindowController> controller_;
};

TEST_F(SettingsWindowTest, ShowsOnTheTabAskedForOrTheOneLastInFrontAndKeepsItsPlace) {
  EXPECT_FALSE(window()->isVisible()) << "built hidden";
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(window()->minimumSize(), window()->maximumSize()) << "not resizable";
  EXPECT_EQ(controller().tabBar()->tabs(),
            std::vector<SettingsTab>(allSettingsTabs.begin(), allSettingsTabs.end()));
  controller().show();
  EXPECT_EQ(controller().currentTab(), SettingsTab::general);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The window is centred in the primary screen's available area, with one pixel allowed for
  // rounding. An area at x 0 that is 1920 wide, with a window 701 wide, expects x 609.
  EXPECT_LE(qAbs(window()->x() - (area.x() + (area.width() - window()->width()) / 2)), 1);
  EXPECT_LE(qAbs(window()->y() - (area.y() + (area.height() - window()->height()) / 2)), 1);

  // Showing with a tab switches an already visible window to that tab's page.
  controller().show(SettingsTab::progress);
  EXPECT_TRUE(controller().page(SettingsTab::progress)->isVisible());

  // The user picks a tab, moves the window, closes it, and opens it again
  // without naming a tab.
  click(controller().tabBar()->button(SettingsTab::focus));
  EXPECT_EQ(controller().selection().tab(), SettingsTab::focus);
  window()->move(40, 30);
  // The pointer is kept to prove that closing only hides the window and a later show() reuses the
  // same widget.
  QWidget* before = window();
  window()->close();
  EXPECT_FALSE(window()->isVisible());
  controller().show();
  EXPECT_EQ(window(), before);
  // A show() that names no tab brings back the tab the user last picked, not general.
  EXPECT_EQ(controller().currentTab(), SettingsTab::focus);
  EXPECT_EQ(window()->pos(), QPoint(40, 30));

  // Assigning the selection switches an open window.
  controller().selection().setTab(SettingsTab::appearance);
  EXPECT_EQ(controller().currentTab(), SettingsTab::appearance);
  EXPECT_TRUE(controller().tabBar()->button(SettingsTab::appearance)->isChecked());
  auto* swatches = controller().page(SettingsTab::appearance)->findChild<CapeSwatches*>();
  ASSERT_NE(swatches, nullptr);
  // A swatch click on the appearance page writes capeColor into the model's settings.
  click(swatches->swatch(CapeColor::blue));
  EXPECT_EQ(model().settings().capeColor, CapeColor::blue);
}

TEST_F(SettingsWindowTest, KeysCloseTheWindowQuitAndSwitchTabs) {
  int quits = 0;
  controller().onQuit = [&quits] { ++quits; };
  controller().show();
  // Window shortcuts work in the active window; a window manager may
  // refuse a test's request for focus, so the application hands it out.
  QApplication::setActiveWindow(window());
  ASSERT_TRUE(window()->isActiveWindow());
  // From general, Ctrl+Tab moves forward one tab to reminders.
  QTest::keyClick(window(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(controller().currentTab(), SettingsTab::reminders);
  QTest::keyClick(window(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  // Ctrl+Shift+Backtab goes back one step to general, and Ctrl+PageUp goes back one more, which
  // lands on progress.
  QTest::keyClick(window(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(controller().currentTab(), SettingsTab::progress);
  // Ctrl+Q only calls onQuit and leaves the window open. Ctrl+W is the key that hides it.
  QTest::keyClick(window(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(window()->isVisible());
  QTest::keyClick(window(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(window()->isVisible());
}

// A page that scrolls ends where its content ends, also as it grows while
// it is open, and still scrolls to the very end of what it holds.
TEST_F(SettingsWindowTest, APageThatScrollsEndsWhereItsContentEnds) {
  controller().show();
  for (SettingsTab tab : allSettingsTabs) {
    controller().show(tab);
    // Posted events are flushed first so that deferred layout requests have run before the page is
    // measured.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(testing::emptyPastTheEnd(controller().page(tab)), 0) << rawValue(tab);
  }

  controller().show(SettingsTab::awareness);
  QWidget* awareness = controller().page(SettingsTab::awareness);
  const int before = awareness->height();
  // Watching four applications adds rows, so the awareness page grows while it is open.
  for (const char* name : {"First", "Second", "Third", "Fourth"})
    model().watch({std::string("test.pimble.") + name, name});
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  EXPECT_GT(awareness->height(), before);
  EXPECT_EQ(testing::emptyPastTheEnd(awareness), 0);
  auto* page = controller().window()->findChild<QScrollArea*>(QStringLiteral("awarenessPage"));
  ASSERT_NE(page, nullptr);
  // After scrolling to the maximum, every visible child must end inside the viewport. Otherwise
  // part of the content could never be scrolled into view.
  page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
  QApplication::processEvents();
  for (QWidget* w : awareness->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(awareness)) continue;
    // The child's origin is mapped into viewport coordinates, so the rectangle shows where it
    // appears on screen after scrolling.
    const QRect seen(w->mapTo(page->viewport(), QPoint()), w->size());
    EXPECT_LE(seen.bottom(), page->viewport()->rect().bottom())
        << "cannot scroll to " << w->metaObject()->className() << " "
        << w->objectName().toStdString();
  }

  // A personal reminder added opens in the editor.
  controller().show(SettingsTab::reminders);
  // A new personal reminder grows the reminders page, and that page must still end where its
  // content ends.
  model().addCustomReminder();
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  EXPECT_EQ(testing::emptyPastTheEnd(controller().page(SettingsTab::reminders)), 0);
}

TEST(SettingsTabTest, RawValuesGoBothWaysAndEverySymbolIsDrawn) {
  // A string that is not one of the raw values gives nullopt.
  EXPECT_EQ(settingsTabFromRawValue("Focus"), std::nullopt);
  for (SettingsTab tab : allSettingsTabs) {
    // Every tab must survive the round trip through its raw value, and its symbol must be one
    // SymbolImage can draw.
    EXPECT_EQ(settingsTabFromRawValue(rawValue(tab)), tab);
    EXPECT_TRUE(SymbolImage::isKnown(symbolName(tab))) << rawValue(tab);
  }
}

TEST(CapeSwatchesTest, OnlyClicksReportAndTheRingMarksTheChosenSwatch) {
  CapeSwatches row;
  row.show();
  QSignalSpy picked(&row, &CapeSwatches::colorPicked);
  // Setting the selection from code emits no colorPicked. Only clicks report.
  row.setSelection(CapeColor::red);
  EXPECT_EQ(picked.count(), 0);
  for (CapeColor c : allCases<CapeColor>())
    EXPECT_EQ(row.swatch(c)->isChecked(), c == CapeColor::red) << enumName(c);
  click(row.swatch(CapeColor::midnight));
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picked.at(0).at(0).value<CapeColor>(), CapeColor::midnight);
  // The chosen swatch clicked again reports again.
  row.setSelection(CapeColor::midnight);
  click(row.swatch(CapeColor::midnight));
  EXPECT_EQ(picked.count(), 2);
  const QColor accent = row.palette().color(QPalette::Highlight);
  auto ringed = [&](CapeColor c) {
    // This samples the pixel at (15, 1) near the swatch's top edge, where a ring would be drawn.
    // The swatch counts as ringed when the summed RGB difference from the palette's Highlight is
    // under 60, so a difference of 20 on every channel (60) does not count.
    const QColor top = row.swatch(c)->grab().toImage().pixelColor(15, 1);
    return qAbs(top.red() - accent.red()) + qAbs(top.green() - accent.green()) +
               qAbs(top.blue() - accent.blue()) <
           60;
  };
  EXPECT_TRUE(ringed(CapeColor::midnight));
  EXPECT_FALSE(ringed(CapeColor::red));
}

}  // namespace
}  // namespace pimble
