// The settings window of the real program as a screen reader's user meets
// it: the tree Orca reads, the actions it does, and what it says, also of a
// choice, of "Add app" and of a combo box's value.
#include <tuple>

#include "app/screen_reader_fixture.h"

namespace pimble::testing {
namespace {

class ScreenReaderSettingsTest : public ScreenReaderTest {
 protected:
  // The settings window of the program, opened as a second start of the
  // program opens it.
  QString openSettings(Pimble& pimble) {
    // Once the program is up: a second start before that is a program of
    // its own.
    if (!pimble.started() || !pimble.showsWindow()) return {};
    Pimble reopen(data_);
    if (reopen.finish() != 0) return {};
    return pimble.shown(QStringLiteral("^Pimble Glimmet Settings$"));
  }
  // Presses Tab until Orca says `text`; all it said from that Tab on, one
  // line, or nothing.
  QString tabTo(const QString& window, const QString& text) {
    for (int i = 0; i < 20 && reader_->settles(); ++i) {
      const int from = reader_->mark();
      if (!type(window, "Tab") || !reader_->settles()) break;
      const QString said = reader_->said().mid(from).join(' ');
      if (said.contains(text)) return said;
    }
    return {};
  }
  // The elements of the program's tree that show now, of that role.
  std::vector<AccessibleElement> showing(qint64 pid, const QString& role) {
    std::vector<AccessibleElement> found;
    for (const AccessibleElement& e : bus_->tree(pid))
      if (e.role == role && e.has("showing")) found.push_back(e);
    return found;
  }
};

// Tabs as page tabs whose action shows their page, a segment whose action
// stores its choice, the reminders' switches and the day's values in the
// tree, and each progress tile one text.
TEST_F(ScreenReaderSettingsTest, TheTreeHoldsPageTabsSwitchesValuesAndTilesAndItsActionsApply) {
  seed(true);
  auto pimble = start();
  ASSERT_FALSE(openSettings(*pimble).isEmpty()) << "no settings window";
  const qint64 pid = pimble->pid();
  QStringList tabs;
  for (const AccessibleElement& tab : showing(pid, "page tab")) tabs << tab.name;
  EXPECT_EQ(tabs.join(", ").toStdString(),
            "General, Reminders, Awareness, Appearance, Focus & Quiet Hours, Progress");
  const auto tab = [&](const QString& name) {
    const auto e = bus_->element(pid, "page tab", name);
    EXPECT_TRUE(e.has_value()) << name.toStdString();
    return e.value_or(AccessibleElement{});
  };
  EXPECT_TRUE(tab("General").has("selected"));

  // A tab's action shows its page: its controls turn to showing.
  ASSERT_TRUE(bus_->act(tab("Progress"), "Press"));
  ASSERT_TRUE(waitUntil([&] {
    return !showing(pid, "push button").empty() &&
           showing(pid, "push button").back().name == "Clear history…";
  })) << "the Progress page did not show";
  const std::vector<AccessibleElement> tree = bus_->tree(pid);
  std::vector<AccessibleElement> shownInWindow;
  for (int i = 0; i < int(tree.size()); ++i)
    if (tree[i].name == "Pimble Glimmet Settings" && tree[i].parent >= 0 &&
        tree[size_t(tree[i].parent)].parent < 0)
      for (const AccessibleElement& e : descendants(tree, i))
        if (e.has("showing")) shownInWindow.push_back(e);
  EXPECT_GT(shownInWindow.size(), 10u) << "the window's elements";
  EXPECT_EQ(picturesAndFrames(shownInWindow), std::vector<std::string>{});
  int tiles = 0;
  for (const AccessibleElement& e : tree) {
    if (!e.has("showing")) continue;
    if (e.role == "label" && e.name.endsWith(" today")) {
      ++tiles;
      EXPECT_EQ(e.childCount, 0) << e.name.toStdString();
    }
  }
  EXPECT_EQ(tiles, 6);
  EXPECT_TRUE(bus_->element(pid, "label", "Water: 0 today"));

  // A segment's action stores its choice.
  ASSERT_TRUE(bus_->act(tab("Appearance"), "Press"));
  std::optional<AccessibleElement> large;
  ASSERT_TRUE(waitUntil([&] {
    for (const AccessibleElement& e : showing(pid, "radio button"))
      if (e.name == "Large") large = e;
    return large.has_value();
  })) << "no Large to choose";
  ASSERT_TRUE(bus_->act(*large, large->actions.value(0)));
  EXPECT_TRUE(waitUntil([&] {
    return contents(data_ + "/settings.json").contains("\"companionSize\": \"large\"");
  })) << contents(data_ + "/settings.json").toStdString();

  // The reminders' switches, by name.
  ASSERT_TRUE(bus_->act(tab("Reminders"), "Press"));
  QStringList switches;
  ASSERT_TRUE(waitUntil([&] {
    switches.clear();
    for (const AccessibleElement& e : showing(pid, "check box"))
      if (e.name.endsWith(" enabled")) switches << e.name;
    return switches.size() == 6;
  })) << switches.join(", ").toStdString();
  EXPECT_EQ(switches.first(), "Drink water enabled");

  // The day's values as texts, labelled by their titles.
  ASSERT_TRUE(bus_->act(tab("Awareness"), "Press"));
  std::optional<AccessibleElement> active;
  ASSERT_TRUE(waitUntil([&] {
    for (const AccessibleElement& e : showing(pid, "label"))
      if (e.labelledBy.value(0) == "Active computer time") active = e;
    return active.has_value();
  })) << "no value for Active computer time";
  EXPECT_EQ(active->name, "less than a minute");
}

// Orca says the window as it opens, the rows of the reminders list as the
// arrow keys go through them, and a reminder's switch as Tab comes to it;
// after Remove, the row chosen in the removed one's place, whose editor
// Tab then comes to.
TEST_F(ScreenReaderSettingsTest, OrcaSpeaksTheWindowTheRowsAndAReminderSwitch) {
  seed(true);
  listen();
  if (IsSkipped()) return;
  auto pimble = start();
  const int opened = reader_->mark();
  const QString window = openSettings(*pimble);
  ASSERT_FALSE(window.isEmpty()) << "no settings window";
  EXPECT_TRUE(reader_->says("Pimble Glimmet Settings", opened)) << reader_->transcript(opened);
  ASSERT_TRUE(reader_->settles());

  // To the Reminders tab: the tab is said, not the row the tab shows
  // chosen, which the keyboard is not on.
  const int tab = reader_->mark();
  ASSERT_TRUE(type(window, "ctrl+Tab"));
  EXPECT_TRUE(reader_->says("Reminders page tab", tab)) << reader_->transcript(tab);
  ASSERT_TRUE(reader_->settles());
  EXPECT_FALSE(reader_->said().mid(tab).join('\n').contains("Drink water"))
      << reader_->transcript(tab);
  // Into the list, onto its chosen row, down a row, onto the first switch.
  const int list = reader_->mark();
  ASSERT_TRUE(type(window, "Tab"));
  EXPECT_TRUE(reader_->says("Drink water", list)) << reader_->transcript(list);
  ASSERT_TRUE(reader_->settles());
  const int down = reader_->mark();
  ASSERT_TRUE(type(window, "Down"));
  EXPECT_TRUE(reader_->says("Stretch", down)) << reader_->transcript(down);
  ASSERT_TRUE(reader_->settles());
  const int onSwitch = reader_->mark();
  ASSERT_TRUE(type(window, "Tab"));
  EXPECT_TRUE(reader_->says("Drink water enabled check box checked", onSwitch))
      << reader_->transcript(onSwitch);

  // A reminder added (the keyboard goes to its title), then removed from
  // Remove, three stops back.
  ASSERT_FALSE(tabTo(window, "Add push button").isEmpty()) << reader_->transcript();
  ASSERT_TRUE(type(window, "space") && reader_->settles());
  ASSERT_TRUE(type(window, "shift+Tab shift+Tab shift+Tab") && reader_->settles());
  const int removed = reader_->mark();
  ASSERT_TRUE(type(window, "space"));
  EXPECT_TRUE(reader_->says("Take a break", removed)) << reader_->transcript(removed);
  ASSERT_TRUE(reader_->settles());
  EXPECT_TRUE(tabTo(window, "Title").contains("Take a break")) << reader_->transcript(removed);
}

// A choice is said with what it chooses, "Add app" by its own text, and a
// combo box with its value as Tab comes to it and its new value as Down
// changes it, which is stored.
TEST_F(ScreenReaderSettingsTest, OrcaSaysAChoiceAddAppAndAComboBoxsValues) {
  seed(true);
  listen();
  if (IsSkipped()) return;
  auto pimble = start();
  const QString window = openSettings(*pimble);
  ASSERT_FALSE(window.isEmpty()) << "no settings window";
  EXPECT_TRUE(tabTo(window, "Medium").contains("Size. Medium. selected radio button"))
      << reader_->transcript();
  ASSERT_TRUE(type(window, "ctrl+Tab ctrl+Tab"));
  EXPECT_TRUE(tabTo(window, "push button").contains("Add app push button"))
      << reader_->transcript();
  ASSERT_TRUE(type(window, "ctrl+Tab ctrl+Tab"));
  EXPECT_TRUE(tabTo(window, "fullscreen combo box")
                  .contains("When an app is fullscreen combo box. Video, slides, calls & games"))
      << reader_->transcript();
  const int down = reader_->mark();
  ASSERT_TRUE(type(window, "Down"));
  EXPECT_TRUE(reader_->says("Any fullscreen app", down)) << reader_->transcript(down);
  EXPECT_TRUE(waitUntil(
      [&] { return contents(data_ + "/settings.json").contains("\"fullscreen\": \"anyApp\""); }));
}

// Every number and time of the settings window stepped by a screen
// reader's increase and decrease, which Qt's bridge makes of the field's
// value and step, steps as its Up and Down keys do: the same is stored, and
// the field shows the same. Among them a reminder's interval, whose step
// depends on its value; its snooze, of one step; times, whose step is that
// of the part of the time the keyboard is on. A page to a test: each takes
// a while.
class ScreenReaderStepsTest : public ScreenReaderSettingsTest {
 protected:
  // On `page`, each field that shows, in the tree's order; their names,
  // joined by ", ", are `expected`.
  void stepsEveryField(const char* page, const std::string& expected) {
    // Every field shown: the work and night hours and the bedtime too.
    AppSettings settings;
    settings.onboardingCompleted = true;
    settings.modes.schedule.isEnabled = settings.modes.bedtime.isEnabled = true;
    FilePersistence(data_.toStdString()).save(settings, "settings");
    auto pimble = start();
    const QString window = openSettings(*pimble);
    ASSERT_FALSE(window.isEmpty()) << "no settings window";
    const qint64 pid = pimble->pid();
    const auto stored = [&] {
      return contents(data_ + "/settings.json") + contents(data_ + "/reminders.json");
    };
    // Waits until what is stored is `wanted`, or other than `other`.
    const auto becomes = [&](const QByteArray& wanted) {
      return waitUntil([&] { return stored() == wanted; });
    };
    const auto leaves = [&](const QByteArray& other) {
      QByteArray now;
      waitUntil([&] { return (now = stored()) != other; });
      return now;
    };
    QStringList fields;
    const auto tab = bus_->element(pid, "page tab", page);
    ASSERT_TRUE(tab && bus_->act(*tab, "Press")) << page;
    std::vector<AccessibleElement> shown;
    ASSERT_TRUE(waitUntil([&] { return !(shown = showing(pid, "spin box")).empty(); })) << page;
    for (const AccessibleElement& field : shown) {
      SCOPED_TRACE(field.name.toStdString());
      fields << field.name;
      // The keyboard in the field (which may lie below what the page
      // shows), where it steps the part it is on; the value there stored by
      // a step up and back.
      ASSERT_TRUE(bus_->act(field, "SetFocus"));
      ASSERT_TRUE(waitUntil([&] {
        const auto now = bus_->element(pid, "spin box", field.name);
        return now && now->has("focused");
      })) << "the keyboard did not come to it";
      const QByteArray untouched = stored();
      ASSERT_TRUE(type(window, "Up"));
      const QByteArray up = leaves(untouched);
      ASSERT_TRUE(type(window, "Down"));
      const QByteArray start = leaves(up);
      ASSERT_NE(start, up) << "the keys did not step it";
      for (const auto& [action, key, back] :
           {std::tuple("Increase", "Up", "Down"), std::tuple("Decrease", "Down", "Up")}) {
        ASSERT_TRUE(bus_->act(field, action)) << action;
        const QByteArray acted = leaves(start);
        ASSERT_NE(acted, start) << action << " did not step it";
        const std::optional<QString> actedText = bus_->text(field);
        ASSERT_TRUE(type(window, back));
        ASSERT_TRUE(becomes(start)) << "not back by " << back;
        ASSERT_TRUE(type(window, key));
        EXPECT_TRUE(becomes(acted)) << action << " stored\n"
                                    << acted.toStdString() << "\n"
                                    << key << " stored\n"
                                    << stored().toStdString();
        EXPECT_EQ(bus_->text(field), actedText) << "the field shows another value";
        ASSERT_TRUE(type(window, back));
        ASSERT_TRUE(becomes(start)) << "not back by " << back;
      }
    }
    EXPECT_EQ(fields.join(", ").toStdString(), expected);
  }
};

TEST_F(ScreenReaderStepsTest, IncreaseAndDecreaseStepTheRemindersFieldsAsTheirKeysDo) {
  stepsEveryField("Reminders", "Every, Snooze for");
}

TEST_F(ScreenReaderStepsTest, IncreaseAndDecreaseStepTheAwarenessTimesAsTheirKeysDo) {
  stepsEveryField("Awareness", "Work from, Work until, Night from, Night until, Bedtime at");
}

TEST_F(ScreenReaderStepsTest, IncreaseAndDecreaseStepTheFocusFieldsAsTheirKeysDo) {
  stepsEveryField("Focus & Quiet Hours",
                  "Unanswered bubbles snooze after, From, Until, Counts as away after");
}

}  // namespace
}  // namespace pimble::testing
