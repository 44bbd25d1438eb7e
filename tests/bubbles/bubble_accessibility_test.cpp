// The bubbles as a screen reader reads them, through the accessibility
// interfaces Qt hands its AT-SPI bridge: what elements there are, what
// their names and relations say, what is read as the keyboard comes in, and
// that every action an assistive technology can do does what a click does.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "bubble_samples.h"
#include "bubbles/bubble_model.h"
#include "bubbles/bubble_panel.h"
#include "bubbles/bubble_panel_controller.h"
#include "bubbles/bubble_text.h"
#include "bubbles/bubble_view.h"
#include "fake_anchor.h"
#include "support/accessible_walk.h"
#include "ui/accessibility/decoration.h"
#include "ui/accessibility/label.h"

namespace pimble {
namespace {

using testing::below;

// A bubble view on its own model, every answer written down as text.
struct Bubble {
  BubbleModel model;
  std::unique_ptr<BubbleView> view;
  QStringList answers;

  explicit Bubble(const BubbleContent& content) {
    model.onDone = [this] { answers << "done"; };
    model.onSnooze = [this] { answers << "snooze"; };
    model.onSkip = [this] { answers << "skip"; };
    model.onClose = [this] { answers << "close"; };
    model.onQuickAction = [this](QuickAction a) { answers << QString::fromUtf8(enumName(a)); };
    model.onCheckIn = [this](CheckInResponse r) {
      answers << "checkIn " + QString::fromUtf8(enumName(r.kase)) + " " +
                     QString::number(r.minutes);
    };
    model.onIntentionStart = [this](const ReturnTarget& t, std::int64_t m, const std::string&,
                                    const std::optional<ReturnTarget>& back) {
      answers << QStringLiteral("start %1 %2 back %3")
                     .arg(QString::fromStdString(t.name))
                     .arg(m)
                     .arg(back ? QString::fromStdString(back->name) : QStringLiteral("none"));
    };
    model.onIntentionCancel = [this] { answers << "cancel"; };
    model.onSessionStart = [this](const SessionPreset& s) {
      answers << "session " + QString::fromStdString(s.label);
    };
    model.setContent(content);
    view = std::make_unique<BubbleView>(model);
    view->finishAppearance();
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    view->resize(BubbleView::fixedWidth, std::max(90, view->fittingHeight()));
    QApplication::sendPostedEvents();
  }
  QWidget* root() const { return view->contentWidget(); }
  template <class W = QWidget>
  W* get(const QString& name) const {
    return root()->findChild<W*>(name);
  }
};

std::vector<std::pair<std::string, BubbleContent>> contents() {
  return samples::everyContent();
}

// A picture the bubble hides is drawn, yet no element; a divider reads as
// one, and no part of a bubble as a frame (a window of its own, to a screen
// reader). Every text is a label that tells of no control.
TEST(BubbleAccessibility, PicturesAreNoElementsAndTextsAreLabels) {
  const std::map<std::string, QString> symbols = {
      {"reminder", "drop.fill"},
      {"checkin", QString::fromStdString(samples::appCheckIn().symbolName())},
      {"form", "flag.checkered"},
      {"form-prompt", "flag.checkered"}};
  for (const auto& [name, content] : contents()) {
    SCOPED_TRACE(name);
    Bubble b(content);
    const auto elements = below(QAccessible::queryAccessibleInterface(b.view.get()));
    EXPECT_EQ(testing::picturesAndFrames(elements), std::vector<std::string>{});
    const auto separators = std::count_if(elements.begin(), elements.end(), [](auto* a) {
      return a->role() == QAccessible::Separator;
    });
    EXPECT_EQ(separators, name == "form" ? 1 : 0);
    for (BubbleText* text : b.root()->findChildren<BubbleText*>()) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(text);
      EXPECT_EQ(a->role(), QAccessible::StaticText);
      EXPECT_EQ(a->text(QAccessible::Name).toStdString(), text->text().toStdString());
      // A row's title tells of its picker; every other text of none.
      QWidget* titled = accessibility::labelledControl(text);
      EXPECT_EQ(titled != nullptr, text->objectName().endsWith("Row")) << qPrintable(text->text());
      const auto related = a->relations();
      EXPECT_EQ(related.size(), titled != nullptr ? 1 : 0) << qPrintable(text->text());
      if (titled != nullptr && related.size() == 1) {
        EXPECT_EQ(related[0].first->object(), titled);
        EXPECT_EQ(related[0].second, QAccessible::Labelled);
      }
    }
    // The header's symbol still shows, beside the title.
    const QList<accessibility::Decoration*> pictures =
        b.root()->findChildren<accessibility::Decoration*>(QStringLiteral("symbol"));
    if (symbols.count(name) == 0) continue;
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0]->property("symbol").toString().toStdString(),
              symbols.at(name).toStdString());
    EXPECT_EQ(pictures[0]->geometry().size(), QSize(16, 16));
    auto* title = b.get<BubbleText>(QStringLiteral("title"));
    EXPECT_EQ(pictures[0]->geometry().right() + 1 + 8, title->geometry().left());
  }
  // Each row of the progress keeps its symbol, out of a reader's way.
  Bubble progress(BubbleContent::progress(samples::progress({{"water", 3}, {"custom", 2}})));
  const QList<accessibility::Decoration*> rows =
      progress.root()->findChildren<accessibility::Decoration*>(QStringLiteral("symbol"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1]->property("symbol").toString().toStdString(), "bell.fill");
  EXPECT_EQ(rows[1]->geometry().size(), QSize(13, 13));
}

// What a bubble's window holds: its name, and each alert that shows with
// the texts in it that title no control, in the tree's order. What Orca
// says of them as the keyboard comes in is heard in the screen reader's
// tests (app/screen_reader_bubbles_test).
struct Presented {
  QString window;
  QStringList alerts;  // the texts of each, joined by " | "
};
Presented presented(QWidget* window) {
  QAccessibleInterface* w = QAccessible::queryAccessibleInterface(window);
  Presented p{w->text(QAccessible::Name), {}};
  for (QAccessibleInterface* alert : below(w)) {
    if (alert->role() != QAccessible::AlertMessage || alert->state().invisible) continue;
    QStringList texts;
    for (QAccessibleInterface* a : below(alert))
      if (a->role() == QAccessible::StaticText && !a->state().invisible && a->relations().isEmpty())
        texts << a->text(QAccessible::Name);
    p.alerts << alert->text(QAccessible::Name) + ": " + texts.join(" | ");
  }
  return p;
}

// Each content is one alert holding all of its text, which a screen reader
// reads as the keyboard comes in; the buttons it reads as the keyboard
// reaches them.
TEST(BubbleAccessibility, EachContentIsOneAlertHoldingItsTitleAndMessage) {
  auto anchor = std::make_shared<FakeAnchor>();
  BubblePanelController controller(anchor);
  controller.reduceMotion = [] { return true; };
  controller.panel().setAttribute(Qt::WA_DontShowOnScreen);
  const CheckIn checkIn = samples::appCheckIn();
  const std::vector<std::pair<BubbleContent, QStringList>> cases = {
      {BubbleContent::reminder(samples::water()),
       {"Time for some water", "A few sips keep the focus & the mood up."}},
      {BubbleContent::checkIn(checkIn),
       {QString::fromStdString(checkIn.title), QString::fromStdString(checkIn.message)}},
      {BubbleContent::quickActions(), {"Quick actions"}},
      {BubbleContent::message("Paused for 30 minutes", "Enjoy the focus!"),
       {"Paused for 30 minutes", "Enjoy the focus!"}},
      {BubbleContent::intentionForm(samples::form(true)),
       {"Opening Firefox. What's the plan?", "minutes of active use",
        "Stays on your computer, and is forgotten when it ends."}},
  };
  for (const auto& [content, texts] : cases) {
    controller.show(content, BubbleStyle::soft);
    const Presented p = presented(&controller.panel());
    EXPECT_EQ(p.window.toStdString(), "Pimble Glimmet message");
    EXPECT_EQ(p.alerts.join(" / ").toStdString(), ": " + texts.join(" | ").toStdString());
    controller.hide();
  }
}

// What a control did: the answers it gave, the popup or menu it opened,
// and for the form what Start then reports.
QString outcome(const BubbleContent& content, const QString& control,
                const std::function<void(QWidget*)>& act) {
  Bubble b(content);
  QWidget* w = b.get(control);
  if (w == nullptr) return QStringLiteral("no ") + control;
  QStringList opened;
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      const QWidget* owner = qobject_cast<QMenu*>(popup) ? popup : popup->parentWidget();
      opened << "opened " + owner->objectName();
      popup->close();
    }
  });
  closer.start();
  auto checked = [&b] {
    QStringList on;
    for (QAbstractButton* button : b.root()->findChildren<QAbstractButton*>())
      if (button->isChecked()) on << button->objectName();
    return on;
  };
  const QStringList before = checked();
  act(w);
  // A press shows itself pressed a moment before it clicks; a menu opens
  // once the request is answered. On a busy machine either can come late,
  // and a click and an action that differ only in that would read as two
  // outcomes.
  [[maybe_unused]] const bool changed = QTest::qWaitFor(
      [&] { return !b.answers.isEmpty() || !opened.isEmpty() || checked() != before; }, 2000);
  if (auto* start = b.get<QPushButton>(QStringLiteral("start"))) start->click();
  return (b.answers + opened).join(", ");
}

// Every action an assistive technology can do on a bubble's control does
// what a click on it does: the same answer, the same choice, the same list
// or menu; "SetFocus" puts the keyboard on it.
TEST(BubbleAccessibility, EveryActionOnAControlDoesWhatAClickDoes) {
  IntentionForm noTarget = samples::form(true);
  noTarget.target = ReturnTarget{"com.example.unlisted", "Unlisted"};
  std::vector<std::pair<std::string, BubbleContent>> all = contents();
  all.emplace_back("form without a target", BubbleContent::intentionForm(noTarget));
  for (const auto& [name, content] : all) {
    Bubble b(content);
    int controls = 0;
    std::vector<std::pair<QString, QStringList>> listed;
    for (QAccessibleInterface* a : below(QAccessible::queryAccessibleInterface(b.view.get()))) {
      auto* w = qobject_cast<QWidget*>(a->object());
      if (w == nullptr || a->actionInterface() == nullptr) continue;
      const QStringList actions = a->actionInterface()->actionNames();
      if (w->focusPolicy() != Qt::NoFocus && w->isEnabled()) {
        ++controls;
        EXPECT_FALSE(actions.isEmpty()) << name << ": " << qPrintable(w->objectName());
      }
      if (!actions.isEmpty()) listed.emplace_back(w->objectName(), actions);
    }
    EXPECT_GT(controls, 0) << name;
    for (const auto& [control, actions] : listed) {
      for (const QString& action : actions) {
        SCOPED_TRACE(name + ": " + control.toStdString() + " " + action.toStdString());
        auto doAction = [action](QWidget* w) {
          QAccessible::queryAccessibleInterface(w)->actionInterface()->doAction(action);
        };
        if (action == QAccessibleActionInterface::setFocusAction()) {
          Bubble focus(content);
          QApplication::setActiveWindow(focus.view.get());
          QWidget* w = focus.get(control);
          doAction(w);
          EXPECT_EQ(QApplication::focusWidget(), w);
          continue;
        }
        const QString clicked = outcome(content, control, [](QWidget* w) {
          QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        });
        EXPECT_EQ(outcome(content, control, doAction).toStdString(), clicked.toStdString());
      }
    }
  }
}

// A choice from a picker's list, as an assistive technology makes it
// (toggling the name's row, the list closed), is the user's choice: Start
// reports it, and the way back follows it. The program's own choice is no
// answer.
TEST(BubbleAccessibility, AChoiceFromAPickersListIsTheUsersChoice) {
  Bubble b(BubbleContent::intentionForm(samples::form(false)));
  auto choose = [](QComboBox* box, const QString& name) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box)->child(0);
    for (int i = 0; list != nullptr && i < list->childCount(); ++i) {
      QAccessibleInterface* row = list->child(i);
      if (row->text(QAccessible::Name) != name || row->actionInterface() == nullptr) continue;
      const QStringList actions = row->actionInterface()->actionNames();
      if (actions.isEmpty()) return false;
      row->actionInterface()->doAction(actions.front());
      return true;
    }
    return false;
  };
  auto* target = b.get<QComboBox>(QStringLiteral("target"));
  auto* back = b.get<QComboBox>(QStringLiteral("returnTo"));
  QSignalSpy chosen(target, &QComboBox::activated);
  ASSERT_TRUE(choose(target, "VLC"));
  EXPECT_EQ(target->currentText().toStdString(), "VLC");
  EXPECT_EQ(chosen.count(), 1);
  // VLC is no longer offered to go back to; Firefox is again.
  ASSERT_TRUE(choose(back, "Firefox"));
  b.get<QPushButton>(QStringLiteral("start"))->click();
  ASSERT_TRUE(choose(back, "Nothing"));
  b.get<QPushButton>(QStringLiteral("start"))->click();
  EXPECT_EQ(b.answers.join(", ").toStdString(),
            "start VLC 15 back Firefox, start VLC 15 back none");

  target->setCurrentIndex(2);
  EXPECT_EQ(chosen.count(), 1);
}

}  // namespace
}  // namespace pimble
