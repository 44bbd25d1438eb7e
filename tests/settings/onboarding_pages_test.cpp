// The tour's pages on the real model: every control writes its field at
// once, the awareness page offers the open applications, the day page's
// rhythm and times, and what the try and done pages show and call.

#include "models/store/memory_persistence.h"
#include "services/app_catalog.h"
#include "settings/form/cape_swatches.h"
#include "settings/form/segmented_control.h"
#include "settings/form/time_of_day_edit.h"
#include "settings/tour/flow_buttons.h"
#include "settings/tour/onboarding_state.h"
#include "settings/tour/pages/awareness_page.h"
#include "settings/tour/pages/personality_page.h"
#include "settings/tour_fixture.h"
#include "system/probe_test_support.h"

namespace pimble {
namespace {

using Step = OnboardingStep;
using testing::click;
using testing::ScopedEnv;
using testing::SettingsWrites;

// Builds on the tour fixture with helpers that read the model's reminders and the awareness page's
// offered applications.
class OnboardingPagesTest : public testing::TourFixture {
 protected:
  // Expects the list to hold a reminder of `kind` and returns a reference to the first one, so an
  // edit through it changes `list` itself.
  Reminder& first(std::vector<Reminder>& list, ReminderKind kind) {
    return *std::find_if(list.begin(), list.end(), [kind](auto& r) { return r.kind == kind; });
  }
  // The lengths in the model's own order, so a whole expected list can be compared position by
  // position.
  std::vector<std::int64_t> intervals() {
    std::vector<std::int64_t> out;
    for (const Reminder& r : model().reminders()) out.push_back(r.intervalMinutes);
    return out;
  }
  // Applications "App A" to "App K" running, in the catalogue's order.
  static void running(int count) {
    std::vector<ReturnTarget> apps;
    for (int i = 0; i < count; ++i)
      apps.push_back({"app." + std::to_string(i), "App " + std::string(1, char('A' + i))});
    // With 11 the names run "App A" for app.0 to "App K" for app.10, in the order given.
    SettingsFixture::running(apps);
  }
  // Empty when the open-apps buttons are missing or hidden, so a page with awareness off reads as
  // offering nothing.
  QStringList offered() {
    QStringList names;
    auto* buttons = control<FlowButtons>("openApps");
    if (buttons == nullptr || buttons->isHidden()) return names;
    for (const ReturnTarget& item : buttons->items()) names << QString::fromStdString(item.name);
    return names;
  }
};

TEST_F(OnboardingPagesTest, TheWelcomePageFliesInAndGoalsSwitchWholeGroupsOfBuiltInReminders) {
  std::vector<Reminder> list = Reminder::defaults();
  // A copy of the first default, the water reminder, under a new id, so the water goal must switch
  // two reminders.
  list.push_back(list[0]);  // a second water reminder
  list.back().id = Uuid::generate();
  list.push_back(model().addCustomReminder());
  // Only the walk and the custom reminder start on, so the breaks goal shows checked from a single
  // reminder.
  for (Reminder& r : list)
    r.isEnabled = r.kind == ReminderKind::walk || r.kind == ReminderKind::custom;
  model().setReminders(list);
  // Building the tour shows the welcome page, which calls flyIn exactly once.
  tour();
  EXPECT_EQ(calls, std::vector<std::string>{"flyIn"});
  tour().window()->hide();
  tour().window()->show();
  EXPECT_EQ(calls.size(), 1u) << "the same page showing again";

  next();
  auto* water = control<QCheckBox>("goalWater");
  auto* breaks = control<QCheckBox>("goalBreaks");
  EXPECT_FALSE(water->isChecked());
  EXPECT_TRUE(breaks->isChecked()) << "the walk alone is on";
  click(water);
  click(breaks);
  // The three kinds the breaks goal switches as one group.
  const auto isBreak = [](const Reminder& r) {
    return r.kind == ReminderKind::posture || r.kind == ReminderKind::walk ||
           r.kind == ReminderKind::takeBreak;
  };
  std::vector<Reminder> expected = list;
  for (Reminder& r : expected) {
    if (r.kind == ReminderKind::water) r.isEnabled = true;
    if (isBreak(r)) r.isEnabled = false;
  }
  EXPECT_EQ(model().reminders(), expected) << "both waters on, the custom one untouched";
  // Turning breaks back on also turns on posture and take-a-break, which were off before the tour.
  click(breaks);
  for (Reminder& r : expected)
    if (isBreak(r)) r.isEnabled = true;
  EXPECT_EQ(model().reminders(), expected);
  // The awareness goal only decides the tour's way.
  expectEdit([&] { click(control<QCheckBox>("goalAwareness")); }, [](AppSettings&) {}, 0);
  EXPECT_TRUE(tour().state().wantsAwareness());

  // Going back builds a new welcome page, so flyIn is called a second time.
  back();
  EXPECT_EQ(calls, (std::vector<std::string>{"flyIn", "flyIn"})) << "a new welcome page";
}

TEST_F(OnboardingPagesTest, TheToneIsWrittenAtOnceAndTheSampleFollowsIt) {
  goTo(Step::personality);
  auto* tone = control<SegmentedControl>("tone");
  auto* sample = control<QLabel>("sample");
  EXPECT_EQ(sample->text(), PersonalityPage::sample(CheckInTone::friendly));
  // Segment 2 is the direct tone, and the model holds it as soon as it is clicked.
  expectEdit([&] { click(tone->segment(2)); },
             [](AppSettings& s) { s.awareness.tone = CheckInTone::direct; });
  EXPECT_EQ(sample->text(), PersonalityPage::sample(CheckInTone::direct));
  EXPECT_NE(sample->text(), PersonalityPage::sample(CheckInTone::friendly));
  changeSettings([](AppSettings& s) { s.awareness.tone = CheckInTone::playful; });
  // A change made outside the page moves the picker: playful is segment 1.
  EXPECT_EQ(tone->currentIndex(), 1);
  EXPECT_EQ(sample->text(), PersonalityPage::sample(CheckInTone::playful));
}

TEST_F(OnboardingPagesTest, TheAwarenessPageOffersTheFirstEightOpenAppsToWatch) {
  // Eleven applications, one more than eight offered plus the watched one, so App J is ready to
  // fill a freed place.
  running(11);
  // App B is on the watched list but switched off, which must still keep it out of the offer.
  changeSettings([](AppSettings& s) {
    WatchedApp b;
    b.bundleID = "app.1";
    b.name = "App B";
    b.isEnabled = false;
    s.awareness.apps.push_back(b);
  });
  tour().state().setWantsAwareness(true);
  goTo(Step::awareness);
  EXPECT_TRUE(offered().isEmpty()) << "awareness is off";
  EXPECT_FALSE(control<QLabel>("watching")->isVisible());

  expectEdit([&] { click(control<QCheckBox>("awarenessEnabled")); },
             [](AppSettings& s) { s.awareness.isEnabled = true; });
  // App B is watched (its entry may be off): never offered.
  EXPECT_EQ(offered(),
            (QStringList{"App A", "App C", "App D", "App E", "App F", "App G", "App H", "App I"}));
  EXPECT_EQ(control<QLabel>("watching")->text(), "Watching: App B");

  // Button 2 is App D (A, C, D); it is appended after App B as app.3, and App J moves into the
  // eighth place.
  click(control<FlowButtons>("openApps")->buttons()[2]);
  ASSERT_EQ(model().settings().awareness.apps.size(), 2u);
  EXPECT_EQ(model().settings().awareness.apps[1].bundleID, "app.3");
  EXPECT_EQ(offered(),
            (QStringList{"App A", "App C", "App E", "App F", "App G", "App H", "App I", "App J"}));
  EXPECT_EQ(control<QLabel>("watching")->text(), "Watching: App B, App D");

  // Off again: the rows go, the list stays.
  click(control<QCheckBox>("awarenessEnabled"));
  EXPECT_TRUE(offered().isEmpty());
  EXPECT_EQ(model().settings().awareness.apps.size(), 2u);
}

TEST_F(OnboardingPagesTest, TheDayPagesRhythmRewritesBuiltInIntervalsAndItsControlsTheirFields) {
  std::vector<Reminder> list = model().reminders();
  // A custom reminder at 17 minutes, placed last, which no rhythm may change.
  Reminder custom = model().addCustomReminder();
  custom.intervalMinutes = 17;
  list.push_back(custom);
  // Water set away from the balanced length to 50, so a return to balanced can be told apart from
  // no change.
  first(list, ReminderKind::water).intervalMinutes = 50;
  first(list, ReminderKind::stretch).isEnabled = false;
  model().setReminders(list);
  goTo(Step::day);
  auto* rhythm = control<SegmentedControl>("frequency");
  EXPECT_EQ(rhythm->currentIndex(), 1);
  EXPECT_EQ(intervals(), (std::vector<std::int64_t>{50, 60, 20, 30, 90, 120, 17}))
      << "showing the page changes nothing";
  for (const auto& [segment, expected] :
       {std::pair{2, std::vector<std::int64_t>{35, 45, 15, 25, 70, 90, 17}},
        {0, {70, 90, 30, 45, 135, 180, 17}},
        {1, {45, 60, 20, 30, 90, 120, 17}}}) {
    // Segment 1 gives water 45, not the stored 50, so each segment sets its own lengths instead of
    // scaling the stored ones; the custom 17 stays in all three.
    click(rhythm->segment(segment));
    EXPECT_EQ(intervals(), expected) << segment;
  }
  EXPECT_EQ(tour().state().frequency(), ReminderFrequency::balanced);
  EXPECT_FALSE(model().reminders()[1].isEnabled) << "only lengths change";

  auto* row = control<QWidget>("workHoursRow");
  // The work-hours row is hidden until the switch is on.
  EXPECT_FALSE(row->isVisible());
  expectEdit(
      [&] {
        click(control<QCheckBox>("workHours"));
        control<TimeOfDayEdit>("workStart")->setTime(QTime(8, 30));
        control<TimeOfDayEdit>("workEnd")->setTime(QTime(17, 30));
        click(control<SegmentedControl>("companionSize")->segment(2));
        control<CapeSwatches>("capeSwatches")->swatch(CapeColor::gold)->click();
        // The corner goes to the tour as a call, not to the settings, so six actions make five
        // field changes.
        click(control<QPushButton>("corner-topLeft"));
      },
      [](AppSettings& s) {
        s.modes.schedule.isEnabled = true;
        // 8:30 is 8 × 60 + 30 = 510 minutes, and 17:30 is 1050.
        s.modes.schedule.workStartMinutes = 510;
        s.modes.schedule.workEndMinutes = 1050;
        s.companionSize = CompanionSize::large;
        s.capeColor = CapeColor::gold;
      },
      5);
  EXPECT_TRUE(row->isVisible());
  EXPECT_EQ(calls.back(), "moveToCorner topLeft");
  click(control<QCheckBox>("workHours"));
  EXPECT_FALSE(row->isVisible());
  // Hiding the row leaves the stored start as it was.
  EXPECT_EQ(model().settings().modes.schedule.workStartMinutes, 510) << "kept while hidden";
}

TEST_F(OnboardingPagesTest, WorkHoursKeepTwoThirtyOnTheBerlinSpringDay) {
  ScopedEnv zone("TZ", "Europe/Berlin");
  // 28 March 2027, 10:00 in Berlin: the clocks skipped 02:00–03:00 today.
  time_.jumpTo(*parseISO8601("2027-03-28T08:00:00Z"));
  changeSettings([](AppSettings& s) {
    s.modes.schedule.isEnabled = true;
    // 150 minutes is 2:30, an hour that did not exist locally that day.
    s.modes.schedule.workStartMinutes = 150;
  });
  goTo(Step::day);
  auto* start = control<TimeOfDayEdit>("workStart");
  // Shown as stored rather than pushed past the skipped hour.
  EXPECT_EQ(start->time(), QTime(2, 30));
  expectEdit([&] { control<TimeOfDayEdit>("workEnd")->setTime(QTime(3, 0)); },
             [](AppSettings& s) { s.modes.schedule.workEndMinutes = 180; });
  // Writing the end, 180 minutes for 3:00, leaves the start's shown time untouched.
  EXPECT_EQ(start->time(), QTime(2, 30));
}

TEST_F(OnboardingPagesTest, TheTryAndDonePagesCallTheTourAndKeepTheLoginWish) {
  // A US locale, so the quiet-hours sentence uses 12-hour times; the C locale is put back before
  // the page changes.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  goTo(Step::tryIt);
  click(control<QPushButton>("tryWater"));
  click(control<QPushButton>("tryStretch"));
  // Only the last two calls are compared, since showing the page may have called the tour already.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"tryReminder water", "tryReminder stretch"}));
  auto* quiet = control<QLabel>("quietSentence");
  changeSettings([](AppSettings& s) {
    s.quietHours.isEnabled = false;
    // 1380 minutes is 23:00, shown as 11:00 PM.
    s.quietHours.startMinutes = 1380;
  });
  EXPECT_TRUE(quiet->text().endsWith("(11:00 PM–7:00 AM).")) << "named even when off";
  QLocale::setDefault(QLocale::c());

  next();
  auto* login = control<QCheckBox>("openAtLogin");
  EXPECT_TRUE(login->isChecked());
  // Unticking the login box writes no setting; the wish lives only in the tour's state.
  expectEdit([&] { click(login); }, [](AppSettings&) {}, 0);
  EXPECT_FALSE(tour().state().openAtLogin());
  EXPECT_FALSE(QFile::exists(LaunchAtLogin::autostartPath())) << "nothing registered yet";
}

}  // namespace
}  // namespace pimble
