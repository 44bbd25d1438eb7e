// The check that no window holds a picture or a frame for a screen reader
// to meet, against a page that holds one of each: found in this process,
// and on the accessibility bus by the names Qt's bridge gives them there.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "support/accessibility_tree.h"
#include "support/accessible_walk.h"
#include "support/desktop_peers.h"
#include "ui/accessibility/accessibility.h"

namespace pimble::testing {
namespace {

const QString pageTitle = QStringLiteral("A page with a picture");

// A page as the program builds one, with a plain label showing a picture
// among its texts, a boxed frame, and a divider, which is neither.
std::unique_ptr<QWidget> page() {
  auto w = std::make_unique<QWidget>();
  w->setWindowTitle(pageTitle);
  auto* layout = new QVBoxLayout(w.get());
  layout->addWidget(new QLabel(QStringLiteral("Time for some water"), w.get()));
  QPixmap drop(16, 16);
  drop.fill(Qt::transparent);
  QPainter(&drop).fillRect(4, 4, 8, 8, QColor(40, 120, 230));
  auto* picture = new QLabel(w.get());
  picture->setObjectName(QStringLiteral("picture"));
  picture->setPixmap(drop);
  layout->addWidget(picture);
  layout->addWidget(accessibility::divider(w.get()));
  auto* box = new QFrame(w.get());
  box->setObjectName(QStringLiteral("box"));
  box->setFrameShape(QFrame::Box);
  box->setMinimumSize(40, 20);
  layout->addWidget(box);
  layout->addWidget(new QPushButton(QStringLiteral("Done"), w.get()));
  return w;
}

TEST(PicturesAndFrames, AreFoundInThisProcessAndOnTheBusByTheNamesQtGivesThem) {
  // The copy of this test that shows the page to the bus, until it is ended.
  if (qEnvironmentVariableIsSet("PIMBLE_TEST_SHOW_PAGE")) {
    const auto shown = page();
    shown->show();
    waitUntil([] { return false; }, std::chrono::seconds(60));
    return;
  }
  {
    const auto here = page();
    EXPECT_EQ(picturesAndFrames(elementsOf(here.get())),
              (std::vector<std::string>{"a picture named \"\" (picture)",
                                        "a frame, read as a window of its own named \"\" (box)"}));
  }

  if (auto why = missingX()) GTEST_SKIP() << *why;
  AccessibilityBus bus;
  if (bus.missing()) GTEST_SKIP() << *bus.missing();
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  ScopedProcess copy(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())},
      {AccessibilityBus::programEnvironment(), QStringLiteral("PIMBLE_TEST_SHOW_PAGE=1")});
  ASSERT_TRUE(copy.started());
  std::vector<AccessibleElement> onTheBus;
  ASSERT_TRUE(waitUntil(
      [&] {
        const std::vector<AccessibleElement> tree = bus.tree(copy.pid());
        for (int i = 0; i < int(tree.size()); ++i) {
          if (tree[i].name != pageTitle || !tree[i].has("showing")) continue;
          onTheBus = descendants(tree, i);
          return true;
        }
        return false;
      },
      std::chrono::seconds(20)))
      << "the page did not show on the bus";
  QStringList roles;
  for (const AccessibleElement& e : onTheBus) roles << e.role;
  // The label showing a picture is an "image" there, nothing else.
  std::vector<std::string> found = picturesAndFrames(onTheBus);
  ASSERT_EQ(found.size(), 2u) << roles.join(", ").toStdString();
  EXPECT_EQ(found[0].substr(0, found[0].find(" (")), "a picture named \"\"");
  EXPECT_EQ(found[1].substr(0, found[1].find(" (")),
            "a frame, read as a window of its own named \"\"");
  EXPECT_TRUE(roles.contains("separator")) << roles.join(", ").toStdString();
}

TEST(PicturesAndFrames, RolesAreToldByTheirNames) {
  EXPECT_EQ(roleName(QAccessible::Heading), "Heading");
  EXPECT_EQ(roleName(QAccessible::ListItem), "ListItem");
  EXPECT_EQ(::testing::PrintToString(QAccessible::CheckBox), "CheckBox");
}

}  // namespace
}  // namespace pimble::testing
