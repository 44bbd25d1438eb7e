// The Awareness tab on the real model: the mode picker that shows the mode
// in force, the schedule with the work days in the calendar's order, the
// watched applications' rows and limit menus, the add-app menu and the
// picker over installed applications (from desktop entries in a private
// data folder), check-ins, today's numbers, the history, and the refresh
// that runs only while the tab is on screen.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTextDocument>
#include <QToolButton>

#include "services/app_catalog.h"
#include "settings/apps/add_app_menu.h"
#include "settings/apps/installed_apps_picker.h"
#include "settings/apps/threshold_menu.h"
#include "settings/apps/watched_app_row.h"
#include "settings/form/segmented_control.h"
#include "settings/form/settings_form.h"
#include "settings/form/time_of_day_edit.h"
#include "settings/form/weekday_picker.h"
#include "settings/settings_fixture.h"
#include "settings/tabs/awareness_settings_view.h"
#include "settings/tabs/check_in_style_section.h"
#include "settings/tabs/mode_section.h"

namespace pimble {
namespace {

using testing::click;
using testing::ScopedEnv;
using testing::SettingsWrites;

// Writes an application's desktop entry into a data folder.
void writeEntry(const QString& dataFolder, const QString& id, const QString& name) {
  // mkpath creates the data folder and its applications subfolder together, so entries can go into
  // a folder that does not exist yet.
  QDir().mkpath(dataFolder + "/applications");
  QFile file(dataFolder + "/applications/" + id + ".desktop");
  // An ASSERT in a void helper returns from this helper only. A failed open skips the write, but
  // the test carries on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The file name without ".desktop" becomes the identifier the tests see, and the icon is named
  // after it too.
  file.write(
      ("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/bin/true\nIcon=" + id + "\n")
          .toUtf8());
}

// Turns a menu into its item texts so a whole menu can be compared in one check.
QStringList actionTexts(const QMenu* menu) {
  QStringList texts;
  // A plain separator shows as "—", a section as its title.
  for (const QAction* a : menu->actions())
    texts << (a->isSeparator() && a->text().isEmpty() ? "—" : a->text());
  return texts;
}

// Finds an item by exact text. With no match it records a test failure and returns null.
QAction* action(const QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  ADD_FAILURE() << "no item " << text.toStdString();
  return nullptr;
}

class AwarenessTabTest : public testing::ViewFixture<AwarenessSettingsView> {
 protected:
  // The overrides point XDG data lookup and the home folder into the temporary folder. The
  // installed-apps picker therefore sees only the entries a test writes.
  void SetUp() override {
    ViewFixture::SetUp();
    ASSERT_TRUE(data_.isValid());
    dataHome_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", data_.filePath("home"));
    dataDirs_ = std::make_unique<ScopedEnv>("XDG_DATA_DIRS", data_.filePath("system"));
    home_ = std::make_unique<ScopedEnv>("HOME", data_.filePath("user"));
  }
  void TearDown() override {
    // The view is destroyed first. The temporary folder and environment overrides are members of
    // this class, so they stay in place until TearDown has returned.
    view_.reset();
    ViewFixture::TearDown();
  }
  // Rows follow the model's apps in order, so row(i) shows app(i).
  void watch(const std::string& id, const std::string& name) { model().watch({id, name}); }
  // The EXPECT records a readable failure before at() throws on an index past the end.
  WatchedAppRow* row(size_t index) {
    EXPECT_GT(view().rows().size(), index);
    return view().rows().at(index);
  }
  const WatchedApp& app(size_t index) { return model().settings().awareness.apps.at(index); }

  QTemporaryDir data_;
  std::unique_ptr<ScopedEnv> dataHome_, dataDirs_, home_;
};

TEST_F(AwarenessTabTest, TheModePickerShowsTheModeInForceAndSnapsBack) {
  SegmentedControl* picker = view().modeSection()->picker();
  auto* footnote = find<QLabel>("modeFootnote");
  EXPECT_EQ(picker->currentIndex(), 0);
  EXPECT_EQ(footnote->text(), form::modeDescription(AwarenessMode::work));
  // Picking relax only asks the program for the mode and writes no setting. The picker therefore
  // stays on the mode the model reports.
  expectEdit([&] { click(picker->segment(1)); }, [](AppSettings&) {}, 0);
  EXPECT_EQ(callCount("setMode relax"), 1) << "the choice goes through the program only";
  EXPECT_EQ(picker->currentIndex(), 0) << "the mode in force is still work";
  EXPECT_EQ(footnote->text(), form::modeDescription(AwarenessMode::work));

  // Once the program publishes the mode (chosen, or by the schedule), the
  // picker and the line follow.
  model().setMode(AwarenessMode::relax);
  // relax is segment 1 and night segment 2, and the footnote follows the published mode.
  EXPECT_EQ(picker->currentIndex(), 1);
  EXPECT_EQ(footnote->text(), form::modeDescription(AwarenessMode::relax));
  model().setMode(AwarenessMode::night);
  EXPECT_EQ(picker->currentIndex(), 2);
}

TEST_F(AwarenessTabTest, TheScheduleShowsWorkDaysInTheCalendarsOrderAndWritesItsFields) {
  using Week = std::array<int, 7>;
  WeekdayPicker* days = view().modeSection()->workDays();
  // The schedule switch starts off, which hides the day buttons.
  EXPECT_FALSE(days->isVisible()) << "the schedule is off";
  click(find<QCheckBox>("modeSchedule"));
  EXPECT_TRUE(model().settings().modes.schedule.isEnabled);
  EXPECT_TRUE(days->isVisible());

  // Day numbers 1 to 7 stay fixed while the locale's first day leads: 1 for the United States, 2
  // for Germany, 7 for Egypt. The remaining days wrap round after it.
  const std::pair<QLocale, Week> calendars[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), {1, 2, 3, 4, 5, 6, 7}},
      {QLocale(QLocale::German, QLocale::Germany), {2, 3, 4, 5, 6, 7, 1}},
      {QLocale(QLocale::Arabic, QLocale::Egypt), {7, 1, 2, 3, 4, 5, 6}}};
  for (const auto& [locale, order] : calendars) {
    days->setLocale(locale);
    EXPECT_EQ(days->shownOrder(), order) << locale.name().toStdString();
    // The buttons stand left to right in that order.
    days->layout()->activate();
    // Activating the layout gives the buttons positions, so each one must lie right of the one
    // before it.
    for (int i = 1; i < 7; ++i)
      EXPECT_LT(days->button(order[i - 1])->x(), days->button(order[i])->x());
  }
  // Days 2 to 6 are on by default.
  for (int day = 1; day <= 7; ++day)
    EXPECT_EQ(days->button(day)->isChecked(), day >= 2 && day <= 6) << day;
  // From {2,3,4,5,6}, clicking 1 adds it and clicking 2 drops it, giving {1,3,4,5,6} in two
  // writes.
  expectEdit(
      [&] {
        click(days->button(1));
        click(days->button(2));
      },
      [](AppSettings& s) {
        s.modes.schedule.workDays = {1, 3, 4, 5, 6};
      },
      2);
  // The last day can go, and days the buttons do not show stay.
  changeSettings([](AppSettings& s) { s.modes.schedule.workDays = {3, 9}; });
  // From {3, 9}, clicking 3 removes the last shown day. 9 has no button and is kept, so the set
  // holds only a day the picker cannot show.
  click(days->button(3));
  EXPECT_EQ(model().settings().modes.schedule.workDays, (std::set<std::int64_t>{9}));

  // Times are stored as minutes after midnight: 8:30 is 8×60+30 = 510, and 23:59 is 1439.
  expectEdit(
      [&] {
        find<TimeOfDayEdit>("workStart")->setTime(QTime(8, 30));
        find<TimeOfDayEdit>("nightStart")->setTime(QTime(23, 59));
      },
      [](AppSettings& s) {
        s.modes.schedule.workStartMinutes = 510;
        s.modes.schedule.nightStartMinutes = 1439;
      },
      2);
  // The bedtime time row stays hidden until its switch is on.
  auto* at = find<TimeOfDayEdit>("bedtimeAt");
  EXPECT_FALSE(at->isVisible());
  click(find<QCheckBox>("bedtimeNudge"));
  EXPECT_TRUE(at->isVisible());
  // 17:30 is 17×60+30 = 1050 minutes.
  expectEdit([&] { at->setTime(QTime(17, 30)); },
             [](AppSettings& s) { s.modes.bedtime.minutes = 1050; });
  // Hiding the rows keeps what they hold.
  click(find<QCheckBox>("modeSchedule"));
  // Switching the schedule off and on only hides and reshows its rows. workStartMinutes still
  // holds 510.
  click(find<QCheckBox>("modeSchedule"));
  EXPECT_EQ(model().settings().modes.schedule.workStartMinutes, 510);
}

TEST_F(AwarenessTabTest, TheLimitMenusWriteNoneOrTheMinutesAndACategoryResetsThem) {
  watch("com.hnc.Discord", "Discord");
  // The Discord identifier files as social, whose work limit shows as 20m.
  ASSERT_EQ(app(0).category, AppCategory::social);
  ThresholdMenu* work = row(0)->limit(AwarenessMode::work);
  EXPECT_EQ(work->button()->text(), "20m");
  // "No check-ins" stores nullopt, which the button shows as "Off".
  expectEdit([&] { action(work->menu(), "No check-ins")->trigger(); },
             [](AppSettings& s) { s.awareness.apps[0].workMinutes = std::nullopt; });
  EXPECT_EQ(work->button()->text(), "Off");
  ThresholdMenu* relax = row(0)->limit(AwarenessMode::relax);
  // "1 h 30 min" stores 90, which the button shortens to "1h30".
  expectEdit([&] { action(relax->menu(), "1 h 30 min")->trigger(); },
             [](AppSettings& s) { s.awareness.apps[0].relaxMinutes = 90; });
  EXPECT_EQ(relax->button()->text(), "1h30");
  // Limits from a hand-edited file: below a minute reads as one, one the
  // menu does not offer shows as it is; neither is written.
  changeSettings([](AppSettings& s) {
    // 0 is under a minute, so the night button reads "1m". 25 is no menu choice and shows as
    // "25m". Neither value is written back.
    s.awareness.apps[0].nightMinutes = 0;
    s.awareness.apps[0].workMinutes = 25;
  });
  EXPECT_EQ(row(0)->limit(AwarenessMode::night)->button()->text(), "1m");
  EXPECT_EQ(row(0)->limit(AwarenessMode::night)->button()->accessibleName(),
            "Night check-in: 1 minute");
  EXPECT_EQ(work->button()->accessibleName(), "Work check-in: 25 minutes");
  EXPECT_EQ(work->button()->text(), "25m");
  EXPECT_EQ(app(0).nightMinutes, 0);

  // A category, even the same one again, gives that category's limits
  // without the intention question; the switch stays as it was.
  changeSettings([](AppSettings& s) {
    // These show what a category choice does to the switches: askIntention is cleared, while
    // isEnabled keeps false as in the expected struct.
    s.awareness.apps[0].askIntention = true;
    s.awareness.apps[0].isEnabled = false;
  });
  QToolButton* category = row(0)->categoryButton();
  // Video's limits are 30 work, 90 relax and 45 night minutes.
  const WatchedApp video{
      "com.hnc.Discord", "Discord", AppCategory::video, false, false, 30, 90, 45};
  // Each pass ends by moving night to 180, so choosing Video again on the second pass must restore
  // 45 even though the category is unchanged.
  for (int i = 0; i < 2; ++i) {
    action(category->menu(), "Video")->trigger();
    EXPECT_EQ(app(0), video);
    changeSettings([](AppSettings& s) { s.awareness.apps[0].nightMinutes = 180; });
  }
  EXPECT_EQ(category->accessibleName(), "Category: Video");
}

TEST_F(AwarenessTabTest, RowsShowTodayAndTheirSwitchesFlagAndRemoveButtonWork) {
  EXPECT_TRUE(find<QLabel>("noWatchedApps")->isVisible());
  watch("org.videolan.VLC", "VLC media player");
  // The markup characters check that the name is shown as given rather than read as rich text.
  watch("steam", "<b>Steam</b> & Co");
  EXPECT_FALSE(find<QLabel>("noWatchedApps")->isVisible());
  ASSERT_EQ(view().rows().size(), 2u);
  // The name shows as given in the tooltips too.
  for (QWidget* w :
       std::initializer_list<QWidget*>{row(1)->intentionFlag(), row(1)->removeButton()})
    EXPECT_TRUE(testing::shownText(w->toolTip()).contains(" <b>Steam</b> & Co"));
  // Usage is in seconds: 3900 s is 65 min, shown as "1 h 5 min". 59 s is under a minute and shows
  // "—".
  DayUsage today;
  today.apps["org.videolan.VLC"] = 3900;
  today.apps["steam"] = 59;
  model().setActivityToday(today);
  EXPECT_EQ(row(0)->todayLabel()->text(), "· today 1 h 5 min");
  EXPECT_EQ(row(1)->todayLabel()->text(), "· today —");

  // The check-in switch turns the row off and the flag turns the intention question on, one write
  // each.
  expectEdit(
      [&] {
        click(row(1)->checkInSwitch());
        row(1)->intentionFlag()->click();
      },
      [](AppSettings& s) {
        s.awareness.apps[1].isEnabled = false;
        s.awareness.apps[1].askIntention = true;
      },
      2);
  // A row with check-ins off is drawn at dimmedOpacity, while the other stays fully opaque.
  EXPECT_DOUBLE_EQ(row(1)->opacity(), WatchedAppRow::dimmedOpacity);
  EXPECT_DOUBLE_EQ(row(0)->opacity(), 1.0);
  // A dimmed row still works.
  action(row(1)->limit(AwarenessMode::work)->menu(), "10 min")->trigger();
  // The "10 min" item from the dimmed row's work menu was still written.
  EXPECT_EQ(app(1).workMinutes, 10);

  // Removing takes every entry with that identifier, and asks nothing.
  changeSettings([](AppSettings& s) { s.awareness.apps.push_back(s.awareness.apps[0]); });
  // The copied VLC entry makes a third row.
  ASSERT_EQ(view().rows().size(), 3u);
  // Removing one VLC row drops both entries with that identifier and shows no confirmation.
  row(0)->removeButton()->click();
  // Processing events lets the row list rebuild before it is counted.
  QApplication::processEvents();
  ASSERT_EQ(model().settings().awareness.apps.size(), 1u);
  EXPECT_EQ(app(0).bundleID, "steam");
  EXPECT_EQ(view().rows().size(), 1u);
}

TEST_F(AwarenessTabTest, TheAddAppMenuOffersRunningAppsNotWatched) {
  // Calculator runs twice, Steam and Discord will be watched, and Krita is the one other
  // candidate.
  running({{"org.gnome.Calculator", "Calculator"},
           {"steam", "Steam"},
           {"org.kde.krita", "Krita"},
           {"org.gnome.Calculator", "Calculator"},
           {"com.hnc.Discord", "Discord"}});
  watch("steam", "Steam");
  watch("com.hnc.Discord", "Discord");
  changeSettings([](AppSettings& s) { s.awareness.apps[1].isEnabled = false; });
  AddAppMenu* add = view().addAppMenu();
  add->fillMenu();
  // Calculator appears once although it runs twice. Steam and Discord are left out because they
  // are watched, Discord even with check-ins off. "Open now" is the section title.
  EXPECT_EQ(actionTexts(add->menu()),
            (QStringList{"Open now", "Calculator", "Krita", "—", "Choose from installed apps…"}));
  action(add->menu(), "Krita")->trigger();
  ASSERT_EQ(model().settings().awareness.apps.size(), 3u);
  // An app added from the menu gets category other, check-ins on, no intention question, 45 work
  // minutes, no relax limit and 45 night minutes.
  EXPECT_EQ(app(2), (WatchedApp{"org.kde.krita", "Krita", AppCategory::other, true, false, 45,
                                std::nullopt, 45}));
  add->fillMenu();
  EXPECT_EQ(actionTexts(add->menu()),
            (QStringList{"Open now", "Calculator", "—", "Choose from installed apps…"}));

  // With nothing left to offer, only the way to the installed apps.
  running({{"steam", "Steam"}});
  // With Steam the only running app and already watched, nothing is offered.
  add->fillMenu();
  // Only items that are not separators count, so the section title is ignored here whether or not
  // it remains.
  QStringList visible;
  for (const QAction* a : add->menu()->actions())
    if (!a->isSeparator()) visible << a->text();
  EXPECT_EQ(visible, QStringList{"Choose from installed apps…"});
}

TEST_F(AwarenessTabTest, ThePickerAddsTheChosenAppsAndSkipsOneAlreadyWatched) {
  const QString home = data_.filePath("home");
  writeEntry(home, "org.kde.krita", "Krita");
  writeEntry(home, "org.gnome.Calculator", "Calculator");
  writeEntry(home, "org.videolan.VLC", "VLC media player");
  // Three entries go into the user folder and Steam into the system one, and the picker lists all
  // four.
  writeEntry(data_.filePath("system"), "steam", "Steam");
  watch("org.videolan.VLC", "VLC");
  // A non-default work limit shows whether the watched VLC entry gets overwritten.
  changeSettings([](AppSettings& s) { s.awareness.apps[0].workMinutes = 5; });
  const WatchedApp before = app(0);

  AddAppMenu* add = view().addAppMenu();
  action(add->menu(), "Choose from installed apps…")->trigger();
  InstalledAppsPicker* picker = add->picker();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(picker->list()->model()->rowCount(), 4);
  EXPECT_FALSE(picker->addButton()->isEnabled()) << "nothing chosen yet";
  // Matching ignores case: "CALC" leaves only Calculator.
  QTest::keyClicks(picker->filter(), "CALC");
  EXPECT_EQ(picker->list()->model()->rowCount(), 1) << "typing narrows the list";
  picker->filter()->clear();

  // VLC is already watched and skipped. Krita lands before Steam although Steam was named first,
  // so additions follow the list's order, not the order passed to choose.
  picker->choose({"steam", "org.videolan.VLC", "org.kde.krita"});
  click(picker->addButton());
  QApplication::processEvents();
  const std::vector<WatchedApp>& apps = model().settings().awareness.apps;
  ASSERT_EQ(apps.size(), 3u);
  EXPECT_EQ(apps[0], before) << "an application already watched keeps its settings";
  EXPECT_EQ(apps[1].bundleID, "org.kde.krita");
  EXPECT_EQ(apps[1].name, "Krita");
  EXPECT_EQ(apps[2].bundleID, "steam");
  EXPECT_EQ(apps[2].category, AppCategory::game);
  // After adding, the menu no longer holds a picker.
  EXPECT_EQ(add->picker(), nullptr) << "the picker is gone";

  // Cancelling adds nothing.
  add->chooseApp();
  // reject closes the picker as Cancel would, and nothing is added.
  add->picker()->choose({"org.gnome.Calculator"});
  add->picker()->reject();
  EXPECT_EQ(model().settings().awareness.apps.size(), 3u);
}

TEST_F(AwarenessTabTest, ReturnInThePickerAddsTheRowTheKeyboardMarks) {
  writeEntry(data_.filePath("home"), "org.kde.krita", "Krita");
  writeEntry(data_.filePath("home"), "org.gnome.Calculator", "Calculator");
  view().addAppMenu()->chooseApp();
  InstalledAppsPicker* picker = view().addAppMenu()->picker();
  QApplication::setActiveWindow(picker);
  // Tab moves focus from the filter to the list's first row, here Calculator. Return then adds
  // just that row.
  QTest::keyClick(picker->filter(), Qt::Key_Tab);  // into the list, on its first row
  QTest::keyClick(picker->list(), Qt::Key_Return);
  ASSERT_EQ(model().settings().awareness.apps.size(), 1u);
  EXPECT_EQ(app(0).name, "Calculator");
}

TEST_F(AwarenessTabTest, APickerRowsTooltipHoldsTheWholeNameTheListCutsShort) {
  // The name holds '&', '_' and markup, and is long enough for the list to cut it short.
  const QString name = QStringLiteral("Back&_<i>x</i> Studio Professional Edition 2026 Long Name");
  writeEntry(data_.filePath("home"), "com.example.Studio", name);
  view().addAppMenu()->chooseApp();
  QTextDocument tip;
  tip.setHtml(
      view().addAppMenu()->picker()->list()->model()->index(0, 0).data(Qt::ToolTipRole).toString());
  // The tooltip is HTML. Read back as plain text it must give the whole name with its markup
  // characters intact, then the identifier on a second line.
  EXPECT_EQ(tip.toPlainText().toStdString(), name.toStdString() + "\ncom.example.Studio");
}

TEST_F(AwarenessTabTest, ThePickerLooksUpIconsOnlyForRowsInView) {
  // Names and identifiers are padded to three digits, App000 to App199.
  for (int i = 0; i < 200; ++i)
    writeEntry(data_.filePath("system"), QString("org.example.App%1").arg(i, 3, 10, QChar('0')),
               QString("App %1").arg(i, 3, 10, QChar('0')));
  view().addAppMenu()->chooseApp();
  InstalledAppsPicker* picker = view().addAppMenu()->picker();
  ASSERT_NE(picker, nullptr);
  // At 420×480 only a screenful of rows is painted, so the loaded icon count must land between 1
  // and 39 out of 200.
  picker->resize(420, 480);
  QApplication::processEvents();
  picker->list()->viewport()->repaint();
  EXPECT_EQ(picker->list()->model()->rowCount(), 200);
  EXPECT_GT(picker->iconsLoaded(), 0);
  EXPECT_LT(picker->iconsLoaded(), 40);
  picker->reject();
}

TEST_F(AwarenessTabTest, RefreshesEveryThirtySecondsOnlyWhileOnScreen) {
  view();
  EXPECT_EQ(callCount("refreshAwareness"), 1) << "once when it comes on screen";
  // At 29 s nothing more has happened. At 60 s the 30 s and 60 s ticks have both fired, making 3
  // calls.
  time_.advance(Seconds(29));
  EXPECT_EQ(callCount("refreshAwareness"), 1);
  time_.advance(Seconds(31));
  EXPECT_EQ(callCount("refreshAwareness"), 3);
  // While hidden no refresh runs, even over 300 s.
  view().hide();
  time_.advance(Seconds(300));
  EXPECT_EQ(callCount("refreshAwareness"), 3) << "never while hidden";
  // Showing the view again refreshes at once and restarts the 30 s count.
  view().show();
  EXPECT_EQ(callCount("refreshAwareness"), 4);
  time_.advance(Seconds(30));
  EXPECT_EQ(callCount("refreshAwareness"), 5);
}

TEST_F(AwarenessTabTest, TodaysNumbersTheHistoryAndTheCheckInsSection) {
  DayUsage today;
  // 7500 s is 125 minutes, shown as "2 h 5 min".
  today.activeSeconds = 7500;
  today.checkIns = 4;
  today.intentionsSet = 3;
  today.intentionsKept = 2;
  model().setActivityToday(today);
  EXPECT_EQ(find<QLabel>("activeTime")->text(), "2 h 5 min");
  EXPECT_EQ(find<QLabel>("checkInCount")->text(), "4");
  EXPECT_EQ(find<QLabel>("intentionsToday")->text(), "3 set · 2 kept");
  // Anything under a minute, even 59.9 s, reads "—".
  EXPECT_EQ(AwarenessSettingsView::activeTimeText(59.9), "—");

  auto* retention = find<QComboBox>("retentionDays");
  // Entry 0 stands for 7 days.
  expectEdit([&] { retention->activated(0); },
             [](AppSettings& s) { s.awareness.retentionDays = 7; });
  changeSettings([](AppSettings& s) { s.awareness.retentionDays = 45; });
  // 45 days is not offered, so no entry is selected and the stored value is left alone.
  EXPECT_EQ(retention->currentIndex(), -1) << "a length from an edited file selects nothing";
  EXPECT_EQ(model().settings().awareness.retentionDays, 45);

  // Delete opens a confirmation box before anything is cleared.
  click(find<QPushButton>("deleteHistory"));
  QMessageBox* box = view().confirmation();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->buttonRole(box->findChild<QPushButton*>("confirmDelete")),
            QMessageBox::AcceptRole);
  // Cancel calls nothing. Processing events lets the closed box go, so confirmation() returns null
  // afterwards.
  click(box->button(QMessageBox::Cancel));
  QApplication::processEvents();
  EXPECT_EQ(callCount("clearActivity"), 0);
  EXPECT_EQ(view().confirmation(), nullptr);
  click(find<QPushButton>("deleteHistory"));
  // Only the confirm button, which has the accept role, clears the activity.
  click(view().confirmation()->findChild<QPushButton*>("confirmDelete"));
  EXPECT_EQ(callCount("clearActivity"), 1);

  // The check-in sample follows the tone and the mode in force.
  CheckInStyleSection* section = view().checkInsSection();
  // The sample names Discord and changes with both the mode in force and the tone. It always
  // matches the section's sampleText.
  auto* sample = find<QLabel>("checkInSample");
  const QString friendly = sample->text();
  EXPECT_TRUE(friendly.contains("Discord"));
  model().setMode(AwarenessMode::relax);
  EXPECT_NE(sample->text(), friendly);
  EXPECT_EQ(sample->text(), section->sampleText());
  const QString relaxed = sample->text();
  expectEdit([&] { click(find<SegmentedControl>("checkInTone")->segment(2)); },
             [](AppSettings& s) { s.awareness.tone = CheckInTone::direct; });
  EXPECT_NE(sample->text(), relaxed);
  EXPECT_EQ(sample->text(), section->sampleText());

  auto* note = find<QLabel>("glimmetOnlyNote");
  EXPECT_FALSE(note->isVisible());
  // The second style entry writes glimmetOnly and reveals its note.
  expectEdit([&] { find<QComboBox>("checkInStyle")->activated(1); },
             [](AppSettings& s) { s.awareness.style = CheckInStyle::glimmetOnly; });
  EXPECT_TRUE(note->isVisible());
  auto* cooldown = find<QComboBox>("keepGoingCooldown");
  // The fourth cooldown entry means no cooldown, stored as nullopt. A value of 45 from an edited
  // file selects nothing.
  expectEdit([&] { cooldown->activated(3); },
             [](AppSettings& s) { s.awareness.keepGoingCooldownMinutes = std::nullopt; });
  changeSettings([](AppSettings& s) { s.awareness.keepGoingCooldownMinutes = 45; });
  EXPECT_EQ(cooldown->currentIndex(), -1);
  // Each switch flips from its default, one write apiece.
  expectEdit(
      [&] {
        click(find<QCheckBox>("checkInOverFullscreen"));
        click(find<QCheckBox>("awarenessEnabled"));
        click(find<QCheckBox>("intentionShortcut"));
      },
      [](AppSettings& s) {
        s.awareness.checkInOverFullscreen = true;
        s.awareness.isEnabled = true;
        s.awareness.intentionShortcut = false;
      },
      3);
  // These two buttons only call the program, once each.
  click(find<QPushButton>("tryCheckIn"));
  click(find<QPushButton>("setIntention"));
  EXPECT_EQ(callCount("previewCheckIn"), 1);
  EXPECT_EQ(callCount("openIntentionForm"), 1);
}

}  // namespace
}  // namespace pimble
