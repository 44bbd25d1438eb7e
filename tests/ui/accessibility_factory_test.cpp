// Where the program's factory answers in Qt's place, and where it leaves
// Qt to answer: a plain widget is Qt's unless it holds a decoration, and a
// widget being destroyed gets no answer at all.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "ui/accessibility/accessibility.h"
#include "ui/accessibility/decoration.h"
#include "ui/accessibility/widget_accessible.h"

namespace pimble {
namespace {

const accessibility::WidgetAccessible* ours(QWidget* w) {
  return dynamic_cast<const accessibility::WidgetAccessible*>(
      QAccessible::queryAccessibleInterface(w));
}

TEST(AccessibilityFactory, APlainWidgetIsQtsUnlessItHoldsADecoration) {
  QWidget window;
  auto* plain = new QWidget(&window);
  auto* decorated = new QWidget(&window);
  new accessibility::Decoration(decorated);
  auto* text = new QLabel(QStringLiteral("Stretch"), decorated);
  EXPECT_EQ(ours(plain), nullptr);
  EXPECT_EQ(ours(&window), nullptr);
  ASSERT_NE(ours(decorated), nullptr);
  // Its children as they come, move and go, once it has read them.
  QAccessibleInterface* e = QAccessible::queryAccessibleInterface(decorated);
  ASSERT_EQ(e->childCount(), 1);
  auto* more = new QLabel(QStringLiteral("Walk"), decorated);
  more->stackUnder(text);
  ASSERT_EQ(e->childCount(), 2);
  EXPECT_EQ(e->child(0)->object(), more);
  EXPECT_EQ(e->indexOfChild(QAccessible::queryAccessibleInterface(text)), 1);
  delete more;
  EXPECT_EQ(e->childCount(), 1);
}

// Qt's destructor of a widget sends it focus and hover events after the
// widget has become a plain QWidget; an answer made then would outlive it.
TEST(AccessibilityFactory, AWidgetBeingDestroyedGetsNoAnswer) {
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  auto* tab = new QPushButton(QStringLiteral("Progress"), &window);
  accessibility::setRole(tab, QAccessible::PageTab);
  new QPushButton(QStringLiteral("General"), &window);
  window.show();
  QApplication::setActiveWindow(&window);
  tab->setFocus();
  ASSERT_TRUE(tab->hasFocus());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(tab)->role(), QAccessible::PageTab);
  struct AskAsItGoes : QObject {
    int asked = 0;
    int answered = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::FocusOut) {
        ++asked;
        answered += QAccessible::queryAccessibleInterface(o) != nullptr;
      }
      return false;
    }
  } ask;
  tab->installEventFilter(&ask);
  delete tab;
  EXPECT_EQ(ask.asked, 1);
  EXPECT_EQ(ask.answered, 0);
}

}  // namespace
}  // namespace pimble
