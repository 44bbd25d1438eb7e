// The settings window as assistive technology reads it, through the answers
// Qt's bridge to AT-SPI asks for: no frame to take for a window and no
// unnamed picture on any page, each progress tile one text, the day's
// values as texts in words labelled by their titles, menus that open after
// the answer, the reminders list read row by row with each row's switch,
// as the keyboard goes through it, every combo box with its choice as its
// text, buttons by their own texts and choices by what they choose.
#include <QAccessible>
#include <QComboBox>
#include <QTimer>
#include <QToolButton>

#include "settings/apps/add_app_menu.h"
#include "settings/apps/threshold_menu.h"
#include "settings/apps/watched_app_row.h"
#include "settings/form/segmented_control.h"
#include "settings/settings_fixture.h"
#include "settings/tabs/awareness_settings_view.h"
#include "settings/tabs/reminder_list.h"
#include "settings/tabs/reminders_settings_view.h"
#include "settings/window/settings_window_controller.h"
#include "support/accessible_walk.h"

namespace pimble {
namespace {

QString name(QAccessibleInterface* e) {
  return e->text(QAccessible::Name);
}

using testing::below;
using testing::roleName;

class AccessibleTreeTest : public testing::SettingsWindowFixture {
 protected:
  QAccessibleInterface* of(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
  QAccessibleInterface* of(SettingsTab tab, const char* objectName) {
    return of(controller().page(tab)->findChild<QWidget*>(QString::fromLatin1(objectName)));
  }
  // Its name, and the name of what labels it first.
  QString read(QAccessibleInterface* e) {
    const auto labels = e->relations(QAccessible::Label);
    return name(e) + QStringLiteral(" / ") + (labels.empty() ? QString() : name(labels[0].first));
  }
};

TEST_F(AccessibleTreeTest, NoPageHoldsAFrameOrAnUnnamedPictureAndEachTileIsOneText) {
  // Something on every row that can show a picture, and the placeholder.
  model().watch(ReturnTarget{"test.pimble.first", "First"});
  model().record(ReminderAction::done, ReminderKind::water, model().now());
  model().record(ReminderAction::done, ReminderKind::water, model().now());
  controller().page(SettingsTab::awareness)->findChild<QToolButton*>("whatPimbleLooksAt")->click();
  static_cast<RemindersSettingsView*>(controller().page(SettingsTab::reminders))
      ->select(std::nullopt);
  for (SettingsTab tab : allSettingsTabs) {
    const ::testing::ScopedTrace trace(__FILE__, __LINE__, rawValue(tab).data());
    controller().show(tab);
    const std::vector<QAccessibleInterface*> elements = below(of(controller().window()));
    EXPECT_EQ(testing::picturesAndFrames(elements), std::vector<std::string>{});
    int separators = 0;
    for (QAccessibleInterface* e : elements) separators += e->role() == QAccessible::Separator;
    EXPECT_GE(separators, tab == SettingsTab::reminders ? 2 : 1) << "the dividers";
  }
  for (const char* tile : {"tile-water", "tile-walk"}) {
    QAccessibleInterface* e = of(SettingsTab::progress, tile);
    EXPECT_EQ(e->role(), QAccessible::StaticText);
    EXPECT_EQ(e->childCount(), 0);
  }
  EXPECT_EQ(name(of(SettingsTab::progress, "tile-water")), "Water: 2 today");
  EXPECT_EQ(name(of(SettingsTab::progress, "tile-walk")), "Walks: 0 today");
}

TEST_F(AccessibleTreeTest, TodaysValuesAreTextsInWordsLabelledByTheirTitles) {
  model().watch(ReturnTarget{"org.videolan.VLC", "VLC"});
  model().watch(ReturnTarget{"steam", "Steam"});
  const auto today = [&] {
    QStringList values;
    for (const char* value : {"activeTime", "checkInCount", "intentionsToday"})
      values << read(of(SettingsTab::awareness, value));
    for (WatchedAppRow* row :
         static_cast<AwarenessSettingsView*>(controller().page(SettingsTab::awareness))->rows())
      values << name(of(row->todayLabel()));
    return values;
  };
  EXPECT_EQ(today(), (QStringList{"less than a minute / Active computer time", "0 / Check-ins",
                                  "none / Intentions", "today less than a minute",
                                  "today less than a minute"}));
  DayUsage usage;
  usage.activeSeconds = 7500;
  usage.checkIns = 4;
  usage.intentionsSet = 3;
  usage.intentionsKept = 2;
  usage.apps["org.videolan.VLC"] = 3900;
  model().setActivityToday(usage);
  EXPECT_EQ(today(), (QStringList{"2 h 5 min / Active computer time", "4 / Check-ins",
                                  "3 set, 2 kept / Intentions", "today 1 h 5 min",
                                  "today less than a minute"}));
  // The picture in a sentence read as its word.
  QStringList texts;
  for (QAccessibleInterface* e : below(of(controller().page(SettingsTab::awareness))))
    texts << name(e);
  EXPECT_TRUE(texts.contains(
      "Use the flag next to an app above to be asked each time you switch to it (Work mode only, "
      "at most every 30 minutes)."));
  // A control keeps its title for its name.
  EXPECT_EQ(read(of(SettingsTab::awareness, "checkInTone")), "Personality / Personality");
  model().record(ReminderAction::done, ReminderKind::custom, model().now());
  EXPECT_EQ(read(of(SettingsTab::progress, "personalCount")), "1 / Personal reminders");
}

TEST_F(AccessibleTreeTest, TheRemindersListReadsEachRowWithItsSwitchAsTheKeyboardGoesThrough) {
  model().addCustomReminder();
  std::vector<Reminder> edited = model().reminders();
  edited[1].isEnabled = false;
  model().setReminders(edited);
  controller().show(SettingsTab::reminders);
  auto* view = static_cast<RemindersSettingsView*>(controller().page(SettingsTab::reminders));
  QAccessibleInterface* list = of(view->list());
  ASSERT_EQ(list->role(), QAccessible::List);
  // Each row with its parent, its place, and for a reminder its switch.
  QStringList rows;
  for (int i = 0; i < list->childCount(); ++i) {
    QAccessibleInterface* row = list->child(i);
    ASSERT_TRUE(row != nullptr && row->parent() == list && list->indexOfChild(row) == i) << i;
    QString line = roleName(row->role()) + QLatin1Char(' ') + name(row);
    if (row->role() == QAccessible::ListItem) {
      ASSERT_EQ(row->childCount(), 1);
      QAccessibleInterface* toggle = row->child(0);
      EXPECT_TRUE(toggle->parent() == row && toggle->role() == QAccessible::CheckBox);
      line += QStringLiteral(" (%1) [%2 %3]")
                  .arg(row->text(QAccessible::Description), name(toggle),
                       toggle->state().checked ? "on" : "off");
    }
    rows << line;
  }
  EXPECT_EQ(
      rows,
      (QStringList{
          "Heading Wellness", "ListItem Drink water (Every 45 min) [Drink water enabled on]",
          "ListItem Stretch (Every hour) [Stretch enabled off]",
          "ListItem Rest your eyes (Every 20 min) [Rest your eyes enabled on]",
          "ListItem Fix your posture (Every 30 min) [Fix your posture enabled on]",
          "ListItem Walk around (Every 90 min) [Walk around enabled on]",
          "ListItem Take a break (Every 2 hours) [Take a break enabled on]", "Heading Personal",
          "ListItem New reminder (Every hour) [New reminder enabled on]"}));
  edited.pop_back();
  model().setReminders(edited);  // without the personal one: its section's hint
  EXPECT_EQ(list->child(list->childCount() - 1)->role(), QAccessible::StaticText);
  EXPECT_EQ(name(list->child(list->childCount() - 1)), "Add your own below");

  // The row the keyboard comes to is the one focused.
  view->list()->setFocus(Qt::TabFocusReason);
  view->select(model().reminders().front().id);
  const auto focused = [&] {
    QStringList names;
    for (QAccessibleInterface* e : below(list))
      if (e->state().focused) names << name(e);
    return names;
  };
  for (const char* next : {"Stretch", "Rest your eyes"}) {
    QTest::keyClick(view->list(), Qt::Key_Down);
    QAccessibleInterface* current = of(view->list()->current());
    EXPECT_EQ(focused(), QStringList{next});
    EXPECT_TRUE(name(current) == next && current->state().selected);
  }
  QTest::keyClick(view->list(), Qt::Key_Tab);
  EXPECT_EQ(focused(), QStringList{"Drink water enabled"});
  // Up from the switch: its row, the list, and no frame up to the window.
  QStringList way;
  for (QAccessibleInterface* e = of(QApplication::focusWidget());
       e != nullptr && e->role() != QAccessible::Window; e = e->parent())
    way << roleName(e->role());
  EXPECT_EQ(way.mid(0, 3), (QStringList{"CheckBox", "ListItem", "List"}));
  EXPECT_FALSE(way.contains("Border"));

  // A row's press chooses it, as a click does.
  list->child(5)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(view->selection(), model().reminders()[4].id);
}

// Every combo box reads its title and, as its text, its choice (a screen
// reader's value); a row of its list that assistive technology chooses,
// the list closed, is stored as the user's pick.
TEST_F(AccessibleTreeTest, EveryComboBoxReadsItsChoiceAndStoresAChoiceFromItsList) {
  QStringList heard;
  for (QComboBox* box : controller().window()->findChildren<QComboBox*>()) {
    QAccessibleInterface* e = of(box);
    QAccessibleTextInterface* text = e->textInterface();
    ASSERT_NE(text, nullptr) << qPrintable(box->objectName());
    heard << name(e->relations(QAccessible::Label).value(0).first) + ": " +
                 text->text(0, text->characterCount());
    const AppSettings before = model().settings();
    QAccessibleInterface* last = e->child(0)->child(box->count() - 1);
    last->actionInterface()->doAction(last->actionInterface()->actionNames().value(0));
    EXPECT_FALSE(model().settings() == before) << qPrintable(box->objectName());
    EXPECT_EQ(box->currentIndex(), box->count() - 1) << qPrintable(box->objectName());
  }
  heard.sort();
  EXPECT_EQ(heard, (QStringList{"After \u201CKeep going\u201D: Check again in 1 hour",
                                "Keep history for: 30 days", "Show as: Speech bubble",
                                "When an app is fullscreen: Video, slides, calls & games"}));
}

// A button reads its own text, also in a titled section; a choice of a
// segmented picker is labelled by the picker, named by its title.
TEST_F(AccessibleTreeTest, AButtonReadsItsTextAndAChoiceWhatItChooses) {
  EXPECT_EQ(name(of(controller().page(SettingsTab::awareness)->findChild<AddAppMenu*>())),
            "Add app");
  QStringList choices;
  for (SegmentedControl* picker : controller().window()->findChildren<SegmentedControl*>())
    choices << read(of(picker->segment(1)));
  choices.sort();
  EXPECT_EQ(choices.join(", "),
            "Glass / Style, Greetings / Above Pimble's head, Lively / Liveliness, Medium / Size, "
            "Medium / Size, Playful / Personality, Reduced / Animation, Relax / Mode");
}

}  // namespace
}  // namespace pimble
