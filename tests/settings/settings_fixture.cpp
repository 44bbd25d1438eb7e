/*
 * Helpers the settings tests share for driving and checking live widgets: a click placed where a
 * user would press, a wait for buttons still drawn as pressed, the name a label exposes to
 * accessibility, and a measure of empty space below a scrolling page's content. Failed checks are
 * reported through gtest assertions.
 */
#include "settings/settings_fixture.h"

#include <QAccessible>
#include <QLayout>
#include <QScrollArea>
#include <QTest>
#include <algorithm>

#include "support/desktop_peers.h"

namespace pimble::testing {

void click(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  // The x is capped at 8 pixels so the press lands on a check box's indicator. A 100×24 button is
  // pressed at (8, 12) and a 10×24 one at (5, 12).
  const QPoint at(std::min(8, button->width() / 2), button->height() / 2);
  QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

void waitForPressesLetGo(QWidget* window) {
  QStringList down;
  const bool letGo = waitUntil([&] {
    // The list is rebuilt on every poll, so the failure message names only the buttons still down
    // at the last check.
    down.clear();
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
      if (b->isDown()) down << b->objectName() + u' ' + b->text() + u' ' + b->accessibleName();
    return down.isEmpty();
  });
  EXPECT_TRUE(letGo) << "still shown pressed: " << down.join(", ").toStdString();
}

QString shownText(const QString& text, Qt::TextFormat format) {
  QLabel label(text);
  label.setTextFormat(format);
  return QAccessible::queryAccessibleInterface(&label)->text(QAccessible::Name);
}

int emptyPastTheEnd(QWidget* view) {
  QScrollArea* page = nullptr;
  for (QWidget* w = view->parentWidget(); w != nullptr && page == nullptr; w = w->parentWidget())
    page = qobject_cast<QScrollArea*>(w);
  if (page == nullptr || page->widget() == nullptr) {
    ADD_FAILURE() << "not on a page";
    return 0;
  }
  QWidget* held = page->widget();
  // Content that fits inside the viewport does not scroll, so it counts as having no empty space.
  if (held->height() <= page->viewport()->height()) return 0;
  int lowest = 0;
  for (QWidget* w : view->findChildren<QWidget*>())
    if (w->isVisibleTo(view)) lowest = std::max(lowest, w->mapTo(held, QPoint(0, w->height())).y());
  const int margin = view->layout() != nullptr ? view->layout()->contentsMargins().bottom() : 0;
  // For example, content 1200 high, a lowest bottom at 1150 and a bottom margin of 20 give 30
  // empty pixels.
  return held->height() - lowest - margin;
}

}  // namespace pimble::testing
