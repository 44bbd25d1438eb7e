// What assistive technologies are told of widgets whose class says
// otherwise, and pictures they do not meet.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <vector>

#include "support/accessible_walk.h"
#include "support/desktop_peers.h"
#include "ui/accessibility/accessibility.h"
#include "ui/accessibility/decoration.h"

namespace pimble {
namespace {

// A picture for this screen, as the program makes its symbols.
QPixmap dot(QSize size) {
  const qreal ratio = qApp->devicePixelRatio();
  QPixmap p(size * ratio);
  p.setDevicePixelRatio(ratio);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setBrush(QColor(230, 120, 20));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QRect(QPoint(), size).adjusted(1, 1, -1, -1));
  return p;
}

// A row of a picture and a text, the picture added by `add`, in a window
// of its own (which keeps Qt's answer: the row is a plain widget in it).
QImage row(const std::function<void(QWidget*, QHBoxLayout*)>& add, QWidget** host) {
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DontShowOnScreen);
  auto* w = new QWidget(window);
  auto* layout = new QHBoxLayout(w);
  layout->setContentsMargins(3, 5, 3, 5);
  add(w, layout);
  auto* text = new QLabel(QStringLiteral("Stretch it out, up high"), w);
  text->setMinimumHeight(30);
  layout->addWidget(text, 1);
  w->resize(220, 44);
  window->resize(220, 44);
  window->show();
  *host = w;
  return w->grab().toImage();
}

// A decoration drawn where and as a label would show it, in a label of its
// size, of free height, or of a wider room with its picture at the top; the
// odd pixel of an odd size in an even room goes where Qt puts it. Also on
// screens scaled by 1.5, where a picture stretched to its points would be
// resampled and blur, and by 2.
TEST(Decoration, IsDrawnWhereALabelWouldShowItYetIsNoElement) {
  const QPixmap picture = dot(QSize(13, 13));
  // Each set-up is given a plain label, then a decoration.
  std::vector<std::function<void(QLabel*, QHBoxLayout*)>> cases;
  for (Qt::Alignment a :
       {Qt::Alignment(), Qt::Alignment(Qt::AlignTop), Qt::AlignVCenter | Qt::AlignRight}) {
    cases.push_back([=](QLabel* label, QHBoxLayout* l) {
      label->setPixmap(picture);
      label->setFixedSize(13, 13);
      l->addWidget(label, 0, a);
    });
  }
  cases.push_back([=](QLabel* label, QHBoxLayout* l) {
    label->setPixmap(picture);
    label->setFixedWidth(18);
    label->setAlignment(Qt::AlignCenter);
    l->addWidget(label);
  });
  cases.push_back([=](QLabel* label, QHBoxLayout* l) {
    label->setPixmap(picture);
    label->setFixedWidth(17);
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    l->addWidget(label, 0, Qt::AlignTop);
  });
  for (std::size_t i = 0; i < cases.size(); ++i) {
    QWidget* shown = nullptr;
    QWidget* hidden = nullptr;
    const QImage asLabel =
        row([&](QWidget* w, QHBoxLayout* l) { cases[i](new QLabel(w), l); }, &shown);
    const QImage asDecoration =
        row([&](QWidget* w, QHBoxLayout* l) { cases[i](new accessibility::Decoration(w), l); },
            &hidden);
    EXPECT_EQ(asLabel, asDecoration) << "case " << i;
    // The label's picture is an image element; the decoration is none.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(shown)->childCount(), 2);
    QAccessibleInterface* host = QAccessible::queryAccessibleInterface(hidden);
    ASSERT_EQ(host->childCount(), 1);
    EXPECT_EQ(host->child(0)->role(), QAccessible::StaticText);
    delete shown->window();
    delete hidden->window();
  }
  if (qEnvironmentVariableIsSet("PIMBLE_TEST_SCALED")) return;
  for (const char* scale : {"1.5", "2"}) {
    const testing::CopyRun copy =
        testing::runThisTestInACopy({"PIMBLE_TEST_SCALED=1", "QT_QPA_PLATFORM=offscreen",
                                     QStringLiteral("QT_SCALE_FACTOR=") + QLatin1String(scale)},
                                    std::chrono::seconds(60));
    ASSERT_TRUE(copy.finished) << scale;
    EXPECT_EQ(copy.exitCode, 0) << "scaled by " << scale << ":\n" << copy.output.constData();
  }
}

TEST(Decoration, EveryPictureOfAWidgetIsDrawn) {
  QWidget host;
  host.setAttribute(Qt::WA_DontShowOnScreen);
  auto* layout = new QHBoxLayout(&host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int i = 0; i < 3; ++i) {
    auto* picture = new accessibility::Decoration(dot(QSize(14, 14)), &host);
    picture->setFixedSize(14, 14);
    layout->addWidget(picture);
  }
  host.resize(42, 14);
  host.show();
  const QImage shot = host.grab().toImage();
  for (int x : {7, 21, 35}) EXPECT_EQ(shot.pixelColor(x, 7), QColor(230, 120, 20)) << "at " << x;
}

// What keeps a decoration out is its parent's answer: Qt's own answer for
// the same parent lists it, as the image it would be, beside the label.
TEST(Decoration, IsLeftOutByItsParentWhereAPlainLabelBesideItIsAnImage) {
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  auto* parent = new QWidget(&window);
  auto* layout = new QHBoxLayout(parent);
  auto* decoration = new accessibility::Decoration(dot(QSize(13, 13)), parent);
  auto* label = new QLabel(parent);
  label->setPixmap(dot(QSize(13, 13)));
  layout->addWidget(decoration);
  layout->addWidget(label);
  window.show();
  QAccessibleInterface* ours = QAccessible::queryAccessibleInterface(parent);
  QAccessibleInterface* asDecoration = QAccessible::queryAccessibleInterface(decoration);
  ASSERT_EQ(ours->childCount(), 1);
  EXPECT_EQ(ours->child(0)->object(), label);
  EXPECT_EQ(ours->child(0)->role(), QAccessible::Graphic);
  EXPECT_EQ(ours->indexOfChild(asDecoration), -1);
  struct QtsAnswer : QAccessibleWidget {
    using QAccessibleWidget::QAccessibleWidget;
    ~QtsAnswer() override = default;
  } qts(parent);
  ASSERT_EQ(qts.childCount(), 2);
  EXPECT_EQ(qts.child(0)->object(), decoration);
  EXPECT_EQ(qts.child(0)->role(), QAccessible::Graphic);
  EXPECT_EQ(qts.child(1)->object(), label);
}

TEST(Accessibility, ARoleGivenToAButtonKeepsItsNameStateAndAClickForItsPress) {
  QPushButton tab(QStringLiteral("&Progress"));
  tab.setCheckable(true);
  accessibility::setRole(&tab, QAccessible::PageTab);
  int clicks = 0;
  QObject::connect(&tab, &QPushButton::clicked, [&] { ++clicks; });
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&tab);
  EXPECT_EQ(a->role(), QAccessible::PageTab);
  EXPECT_EQ(a->text(QAccessible::Name), "Progress");
  EXPECT_FALSE(a->state().selected);
  // What a screen reader's user can do is listed, and is a click.
  ASSERT_TRUE(
      a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(a->state().selected);
  tab.setEnabled(false);
  EXPECT_FALSE(
      a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

// A screen reader waits for its action's answer, and a menu holds whoever
// opened it until it closes: the menu comes once the action is answered.
TEST(Accessibility, AMenuButtonOpensItsMenuOnceItsActionIsAnswered) {
  QToolButton button;
  button.setText(QStringLiteral("Later"));
  button.setPopupMode(QToolButton::InstantPopup);
  QMenu menu;
  menu.addAction(QStringLiteral("In 10 minutes"));
  button.setMenu(&menu);
  button.setAttribute(Qt::WA_DontShowOnScreen);
  button.show();
  accessibility::setMenuButton(&button);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&button);
  EXPECT_EQ(a->role(), QAccessible::ButtonMenu);
  EXPECT_EQ(a->text(QAccessible::Name), "Later");
  EXPECT_TRUE(a->state().hasPopup);
  int opened = 0;
  bool answered = false;
  QTimer closer;
  closer.setInterval(1);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QApplication::activePopupWidget() == &menu) {
      EXPECT_TRUE(answered) << "the menu came before the action was answered";
      ++opened;
      menu.close();
    }
  });
  closer.start();
  for (const QString& action : a->actionInterface()->actionNames()) {
    if (action == QAccessibleActionInterface::setFocusAction()) continue;
    answered = false;
    a->actionInterface()->doAction(action);
    answered = true;
    const int before = opened;
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened > before; }, 2000)) << action.toStdString();
  }
  EXPECT_EQ(opened, 2) << "its press and its \"show menu\"";
}

TEST(Accessibility, OneElementHidesWhatItIsMadeOf) {
  QWidget tile;
  auto* layout = new QHBoxLayout(&tile);
  layout->addWidget(new QLabel(QStringLiteral("3"), &tile));
  layout->addWidget(new QLabel(QStringLiteral("Water"), &tile));
  tile.setAccessibleName(QStringLiteral("Water: 3 today"));
  accessibility::setSingleElement(&tile, QAccessible::StaticText);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&tile);
  EXPECT_EQ(a->role(), QAccessible::StaticText);
  EXPECT_EQ(a->text(QAccessible::Name), "Water: 3 today");
  EXPECT_EQ(a->childCount(), 0);
}

// A page heard whole, also before it shows: its texts in order, each a
// sentence, in plain words; not a hidden one nor a control's label (the
// control says it), but the label of a value shown as text.
TEST(Accessibility, APageIsHeardByItsOwnTextsInOrder) {
  QWidget page;
  new QLabel(QStringLiteral("Hi! I'm <b>Pimble</b>"), &page);
  (new QLabel(QStringLiteral("Not now"), &page))->hide();
  (new QLabel(QStringLiteral("Goals"), &page))->setBuddy(new QCheckBox(&page));
  (new QLabel(QStringLiteral("Every"), &page))->setBuddy(new QLabel("45 minutes", &page));
  new QLabel(QStringLiteral("It flies!"), new QWidget(&page));
  new QLabel(QStringLiteral(" "), &page);
  EXPECT_EQ(accessibility::pageText(&page).toStdString(),
            "Hi! I'm Pimble. Every. 45 minutes. It flies!");
}

}  // namespace
}  // namespace pimble
