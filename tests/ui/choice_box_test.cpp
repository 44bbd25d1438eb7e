// A combo box of ours makes its closed list's current row the choice a key
// made, which Qt tells as that row taking the focus; a program's choice it
// leaves alone. (A row selected in the closed list is chosen: the bubbles'
// and the settings' accessibility tests hold that.)
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>

#include "ui/choice_box.h"

namespace pimble {
namespace {

TEST(ChoiceBox, ItsClosedListFollowsTheChoiceOfAKeyOnly) {
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  auto* box = new ChoiceBox(&window);
  box->addItems({QStringLiteral("Video"), QStringLiteral("Any app"), QStringLiteral("Never")});
  window.show();
  QApplication::setActiveWindow(&window);
  box->setFocus();
  ASSERT_TRUE(box->hasFocus());
  const auto listRow = [&] { return box->view()->selectionModel()->currentIndex().row(); };
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_EQ(listRow(), 1);
  box->setCurrentIndex(2);
  EXPECT_EQ(listRow(), 1);
}

}  // namespace
}  // namespace pimble
