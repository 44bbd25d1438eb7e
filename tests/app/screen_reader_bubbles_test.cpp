// The speech bubbles as a screen reader's user meets them: said as they
// come, read as the keyboard comes into them, with their title and message,
// their pickers by their titles, and no picture met on the way.
#include "app/screen_reader_fixture.h"
#include "bubbles/bubble_placement.h"
#include "models/reminders/reminder.h"
#include "models/reminders/reminders_file.h"
#include "models/reminders/schedule_snapshot.h"
#include "models/store/file_persistence.h"

namespace pimble::testing {
namespace {

class ScreenReaderBubblesTest : public ScreenReaderTest {
 protected:
  // A user who did the tour, with the stretch reminder due a few seconds
  // after the start (`seconds`): its bubble comes by itself.
  void seedStretchSoon(double seconds = 9, std::int64_t snoozeMinutes = 5) {
    AppSettings settings;
    settings.onboardingCompleted = true;
    // Whatever the hour of the run, and however long the desktop sat idle.
    settings.quietHours.isEnabled = false;
    settings.idleDetectionEnabled = false;
    FilePersistence store(data_.toStdString());
    store.save(settings, "settings");
    Reminder stretch;
    for (const Reminder& r : Reminder::defaults())
      if (r.kind == ReminderKind::stretch) stretch = r;
    stretch.soundEnabled = false;
    stretch.snoozeMinutes = snoozeMinutes;
    ScheduleSnapshot schedule;
    schedule.runtime[stretch.id.string()].nextDue = systemNow() + Seconds(seconds);
    store.save(RemindersFile{{stretch}}, "reminders");
    store.save(schedule, "schedule");
  }

  // The bubble's elements, once it shows: its window, then what is in it.
  // Empty when it does not show.
  std::vector<AccessibleElement> bubble(qint64 pid) const {
    const std::vector<AccessibleElement> tree = bus_->tree(pid);
    for (int i = 0; i < int(tree.size()); ++i) {
      if (tree[i].name != "Pimble Glimmet message" || !tree[i].has("showing")) continue;
      std::vector<AccessibleElement> out{tree[i]};
      for (const AccessibleElement& e : descendants(tree, i)) out.push_back(e);
      return out;
    }
    return {};
  }

  // Whether it said, after `from`, utterances holding each of `parts`, in
  // this order.
  bool saidInOrder(const QStringList& parts, int from) const {
    const QStringList lines = reader_->said().mid(from);
    qsizetype at = 0;
    for (const QString& part : parts) {
      while (at < lines.size() && !lines[at].contains(part)) ++at;
      if (at++ == lines.size()) return false;
    }
    return true;
  }

  int times(const QString& text, int from) const {
    int n = 0;
    for (const QString& line : reader_->said().mid(from)) n += line.contains(text) ? 1 : 0;
    return n;
  }

  // A terminal in front, as the user's application; what is typed into it
  // goes to typed_. Its window.
  QString startTerminal() {
    typed_ = dir_.path() + QStringLiteral("/typed");
    terminal_ = std::make_unique<ScopedProcess>(
        "xterm", QStringList{"-geometry", "80x20+40+40", "-e", "sh", "-c", "cat > \"$0\"", typed_});
    QString window;
    waitUntil([&] {
      window = runTool("xdotool", {"search", "--onlyvisible", "--pid",
                                   QString::number(terminal_->process().processId())})
                   .value_or("")
                   .section('\n', 0, 0);
      return !window.isEmpty();
    });
    if (!window.isEmpty()) runTool("xdotool", {"windowactivate", "--sync", window});
    return window;
  }
  static QString keyboardWindow() {
    return runTool("xdotool", {"getwindowfocus"}).value_or("").trimmed();
  }
  // The speech bubble's window, as wide as ever (the greeting's is narrower).
  static QString bubbleWindow(const Pimble& pimble) {
    const QString width = QStringLiteral("Geometry: %1x").arg(int(BubblePlacement::panelWidth));
    for (const QString& w : pimble.windows(".*"))
      if (runTool("xdotool", {"getwindowgeometry", w}).value_or("").contains(width)) return w;
    return {};
  }
  // Keys typed now reach the terminal.
  void expectTypingReachesTheTerminal(const QString& terminal, const QString& word) {
    EXPECT_TRUE(waitUntil([&] { return keyboardWindow() == terminal; }))
        << "the keyboard is in " << keyboardWindow().toStdString() << ", not the terminal";
    runTool("xdotool", {"type", word});
    runTool("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return contents(typed_).contains(word.toUtf8()); }))
        << "typed: " << contents(typed_).toStdString();
  }
  bool doneRecorded() const {
    return contents(data_ + "/progress.json").contains("\"stretch\": 1");
  }

  QString typed_;
  std::unique_ptr<ScopedProcess> terminal_;
};

// The desktop says its screen reader is on, as GNOME's switch does.
class ScreenReaderOnBubblesTest : public ScreenReaderBubblesTest {
 protected:
  ScreenReaderOnBubblesTest() { screenReaderOn_ = true; }
};

// A reminder that came by itself is said as it comes, though the desktop
// does not say a screen reader is on; a click gives it the keyboard, and
// the screen reader reads its title and message once more, then the button
// the keyboard is on.
TEST_F(ScreenReaderBubblesTest, AClickedReminderIsReadWithItsTitleAndMessage) {
  seedStretchSoon();
  listen();
  if (IsSkipped()) return;
  auto pimble = start();
  ASSERT_TRUE(pimble->started());
  const QString message = QStringLiteral("Reach up high and stretch it out.");
  std::vector<AccessibleElement> shown;
  ASSERT_TRUE(waitUntil([&] { return !(shown = bubble(pimble->pid())).empty(); }, 30s))
      << "no reminder came";
  // Its content an alert, read with all of its text as the keyboard comes in.
  int alerts = 0;
  QStringList texts;
  for (const AccessibleElement& e : shown) {
    alerts += e.role == "alert message" ? 1 : 0;
    if (e.role == "label") texts << e.name;
  }
  EXPECT_EQ(alerts, 1);
  EXPECT_EQ(texts.join(" | ").toStdString(), "Stretch | " + message.toStdString());
  EXPECT_EQ(picturesAndFrames(shown), std::vector<std::string>{});

  ASSERT_TRUE(reader_->says(message)) << "not said as it came:" << reader_->transcript();
  ASSERT_TRUE(reader_->settles());
  EXPECT_EQ(times(message, 0), 1) << reader_->transcript();
  const int from = reader_->mark();
  ASSERT_TRUE(bus_->press(pimble->pid(), "label", "Stretch"));
  ASSERT_TRUE(reader_->says("Done: Stretch push button", from)) << reader_->transcript(from);
  ASSERT_TRUE(reader_->settles());
  EXPECT_TRUE(saidInOrder({"alert", "Stretch " + message, "Done: Stretch push button"}, from))
      << reader_->transcript(from);
  EXPECT_EQ(times(message, from), 1) << reader_->transcript(from);
}

// Ctrl+Alt+I's form is read with its title; Tab reaches its pickers, read
// by their titles and their choices, and the minutes with their unit.
TEST_F(ScreenReaderBubblesTest, TheIntentionFormIsReadWithItsPickersByTheirTitles) {
  if (auto why = missingProgram("xterm")) GTEST_SKIP() << *why;
  seed(true);
  listen();
  if (IsSkipped()) return;
  // The application the form is about.
  ScopedProcess xterm("xterm", {"-geometry", "80x20+40+40"});
  const QString window = runTool("xdotool", {"search", "--sync", "--onlyvisible", "--pid",
                                             QString::number(xterm.pid())})
                             .value_or("")
                             .section('\n', 0, 0);
  ASSERT_TRUE(runTool("xdotool", {"windowactivate", "--sync", window}));
  auto pimble = start();
  ASSERT_TRUE(pimble->showsWindow(20s));
  ASSERT_TRUE(reader_->settles());

  int from = reader_->mark();
  ASSERT_TRUE(runTool("xdotool", {"key", "ctrl+alt+i"}));
  ASSERT_TRUE(reader_->says("Purpose, optional", from)) << reader_->transcript(from);
  EXPECT_TRUE(saidInOrder({"alert", "Set an intention", "Purpose, optional"}, from))
      << reader_->transcript(from);
  const std::vector<AccessibleElement> form = bubble(pimble->pid());
  EXPECT_EQ(picturesAndFrames(form), std::vector<std::string>{});
  int boxes = 0;
  for (const AccessibleElement& e : form) {
    if (e.role != "combo box") continue;
    EXPECT_EQ(e.labelledBy.join(" | ").toStdString(), ++boxes == 1 ? "App" : "Then back to");
  }
  EXPECT_EQ(boxes, 2);
  // The rows' own titles title the pickers: not read among the form's texts.
  EXPECT_EQ(times("Going to", from), 0) << reader_->transcript(from);
  EXPECT_EQ(times("Then back to", from), 0) << reader_->transcript(from);

  auto key = [&](const char* name, const QString& heard) {
    ASSERT_TRUE(reader_->settles());
    from = reader_->mark();
    ASSERT_TRUE(runTool("xdotool", {"key", name}));
    EXPECT_TRUE(reader_->says(heard, from, 5s)) << name << ":" << reader_->transcript(from);
  };
  key("Tab", "Then back to combo box");
  key("shift+Tab", "Purpose, optional");
  key("shift+Tab", "15 minutes");
  key("Right", "20 minutes");
  key("shift+Tab", "App combo box");
  EXPECT_TRUE(reader_->says("XTerm", from, 5s)) << reader_->transcript(from);
}

// With the screen reader on, a reminder that comes by itself while the user
// types in a terminal is read as it comes, title and message once, and has
// the keyboard: Tab reaches Snooze, read with its minute; Return answers
// it; the keyboard goes back to the terminal.
TEST_F(ScreenReaderOnBubblesTest, AReminderThatComesByItselfIsReadAndAnsweredByKeys) {
  if (auto why = missingProgram("xterm")) GTEST_SKIP() << *why;
  seedStretchSoon(9, 1);
  listen();
  if (IsSkipped()) return;
  const QString terminal = startTerminal();
  ASSERT_FALSE(terminal.isEmpty()) << "the terminal did not show";
  ASSERT_TRUE(waitUntil([&] { return keyboardWindow() == terminal; })) << "the terminal has none";
  const int from = reader_->mark();
  auto pimble = start();
  ASSERT_TRUE(pimble->showsWindow(20s));
  const QString message = QStringLiteral("Reach up high and stretch it out.");
  QString bubble;
  ASSERT_TRUE(waitUntil([&] { return !(bubble = bubbleWindow(*pimble)).isEmpty(); }, 30s))
      << "no reminder came";
  // Said as it comes; then the keyboard comes to its Done.
  ASSERT_TRUE(reader_->says(message, from, 6s)) << reader_->transcript(from);
  EXPECT_TRUE(waitUntil([&] { return keyboardWindow() == bubble; }))
      << "the keyboard is in " << keyboardWindow().toStdString();
  EXPECT_TRUE(reader_->says("Done: Stretch push button", from)) << reader_->transcript(from);
  ASSERT_TRUE(reader_->settles());
  EXPECT_TRUE(saidInOrder({"Stretch", message, "Done: Stretch push button"}, from))
      << reader_->transcript(from);
  EXPECT_EQ(times(message, from), 1) << reader_->transcript(from);

  int at = reader_->mark();
  runTool("xdotool", {"key", "Tab"});
  EXPECT_TRUE(reader_->says("Snooze 1 minute push button", at)) << reader_->transcript(at);
  ASSERT_TRUE(reader_->settles());
  runTool("xdotool", {"key", "Return"});
  EXPECT_TRUE(waitUntil([&] { return doneRecorded(); })) << "Return did not answer it";
  expectTypingReachesTheTerminal(terminal, QStringLiteral("afterwards"));
}

// With the screen reader on, a user typing steadily in a terminal as a
// reminder comes hears it whole as it comes, and loses no key to it: the
// keyboard moves into the bubble only once they stop typing, and nothing
// they typed (spaces and Returns among it) answers it. Then Return does.
TEST_F(ScreenReaderOnBubblesTest, TypingThroughAReminderLosesNoKeyAndAnswersNothing) {
  if (auto why = missingProgram("xterm")) GTEST_SKIP() << *why;
  seedStretchSoon(20);
  listen();
  if (IsSkipped()) return;
  const QString terminal = startTerminal();
  ASSERT_FALSE(terminal.isEmpty()) << "the terminal did not show";
  auto pimble = start();
  ASSERT_TRUE(pimble->showsWindow(20s));
  // The program counts the countdown from its start, just before its
  // window shows: the time Orca and the terminal took counts for none.
  const Date due = systemNow() + Seconds(20);
  ASSERT_TRUE(waitUntil([&] { return keyboardWindow() == terminal; })) << "the terminal has none";
  while (due - systemNow() > Seconds(3)) pause(100ms);
  const int from = reader_->mark();
  // About 13 s at a typist's pace, from 3 s before the reminder is due.
  QString text;
  for (int line = 0; line < 6; ++line) text += QStringLiteral("as i type on it goes\n");
  runTool("xdotool", {"type", "--delay", "120", text}, 60s);
  EXPECT_TRUE(waitUntil([&] { return contents(typed_).size() >= text.size(); }));
  EXPECT_EQ(QString::fromUtf8(contents(typed_)).toStdString(), text.toStdString());
  RecordProperty("typed", int(text.size()));
  RecordProperty("arrived", int(contents(typed_).size()));
  EXPECT_FALSE(doneRecorded()) << "answered by a typed key";
  const QString message = QStringLiteral("Reach up high and stretch it out.");
  QString bubble;
  ASSERT_TRUE(waitUntil([&] { return !(bubble = bubbleWindow(*pimble)).isEmpty(); }))
      << "no reminder on screen";
  EXPECT_TRUE(waitUntil([&] { return keyboardWindow() == bubble; }))
      << "the keyboard is in " << keyboardWindow().toStdString();
  ASSERT_TRUE(reader_->settles());
  EXPECT_TRUE(saidInOrder({"Stretch", message, "Done: Stretch push button"}, from))
      << reader_->transcript(from);
  EXPECT_EQ(times(message, from), 1) << reader_->transcript(from);
  runTool("xdotool", {"key", "Return"});
  EXPECT_TRUE(waitUntil([&] { return doneRecorded(); })) << "Return did not answer it";
  expectTypingReachesTheTerminal(terminal, QStringLiteral("afterwards"));
}

// Orca runs, but the desktop does not say so (started by hand): a reminder
// is said as it comes and leaves the keyboard with the user's application.
TEST_F(ScreenReaderBubblesTest, AReminderIsSaidWhereTheDesktopDoesNotSayAScreenReaderIsOn) {
  if (auto why = missingProgram("xterm")) GTEST_SKIP() << *why;
  seedStretchSoon();
  listen();
  if (IsSkipped()) return;
  const QString terminal = startTerminal();
  ASSERT_FALSE(terminal.isEmpty()) << "the terminal did not show";
  const int from = reader_->mark();
  auto pimble = start();
  const QString message = QStringLiteral("Reach up high and stretch it out.");
  ASSERT_TRUE(reader_->says(message, from, 30s)) << reader_->transcript(from);
  EXPECT_TRUE(saidInOrder({"Stretch", message}, from)) << reader_->transcript(from);
  ASSERT_TRUE(reader_->settles());
  EXPECT_FALSE(bubbleWindow(*pimble).isEmpty()) << "said, but not shown";
  expectTypingReachesTheTerminal(terminal, QStringLiteral("kept"));
  EXPECT_FALSE(doneRecorded());
}

// The quick actions, opened by a double click on the character, take the
// keyboard and are read as they come: an alert with their title, then the
// button the keyboard is on.
TEST_F(ScreenReaderBubblesTest, TheQuickActionsAreReadAsTheyTakeTheKeyboard) {
  seed(true);
  listen();
  if (IsSkipped()) return;
  auto pimble = start();
  const QString character = pimble->shownCharacter(20s);
  ASSERT_FALSE(character.isEmpty()) << "the character was not shown where it was put";
  ASSERT_TRUE(reader_->settles());
  const int from = reader_->mark();
  runTool("xdotool",
          {"mousemove", "--window", character, "84", "90", "click", "--repeat", "2", "1"});
  ASSERT_TRUE(reader_->says("push button", from)) << reader_->transcript(from);
  ASSERT_TRUE(reader_->settles());
  EXPECT_TRUE(saidInOrder({"alert", "Quick actions", "push button"}, from))
      << reader_->transcript(from);
  EXPECT_EQ(times("Quick actions", from), 1) << reader_->transcript(from);
}

// The quick actions have the keyboard, which Tab has moved on, when a
// reminder falls due: the keyboard stays in the bubble, on the reminder,
// which is read. No screen reader needs to be on for that.
TEST_F(ScreenReaderBubblesTest, AReminderOverTheQuickActionsKeepsTheKeyboardAndIsRead) {
  if (auto why = missingProgram("xterm")) GTEST_SKIP() << *why;
  constexpr double lead = 25;
  seedStretchSoon(lead);
  listen();
  if (IsSkipped()) return;
  const QString terminal = startTerminal();
  ASSERT_FALSE(terminal.isEmpty()) << "the terminal did not show";
  auto pimble = start();
  const QString character = pimble->shownCharacter(20s);
  ASSERT_FALSE(character.isEmpty()) << "the character was not shown where it was put";
  // The program counted the countdown from its start, just before the
  // character came, the time before it ran counting for none: however long
  // Orca and the terminal took, the reminder falls due about then.
  const Date due = systemNow() + Seconds(lead);
  ASSERT_TRUE(reader_->settles());
  const QString message = QStringLiteral("Reach up high and stretch it out.");
  const int from = reader_->mark();
  // A double click opens the quick actions, or opens them anew with their
  // close counted again; over the reminder it offers nothing, and the
  // reminder keeps the keyboard.
  QString bubble;
  auto open = [&] {
    runTool("xdotool",
            {"mousemove", "--window", character, "84", "90", "click", "--repeat", "2", "1"});
    return waitUntil([&] {
      bubble = bubbleWindow(*pimble);
      return !bubble.isEmpty() && keyboardWindow() == bubble;
    });
  };
  // Opened about half their time before the reminder is due, and opened
  // anew while they wait for it: however late a busy machine starts the
  // program or wakes it, the reminder comes over them.
  while (due - systemNow() > Seconds(6)) pause(100ms);
  ASSERT_TRUE(open()) << "the quick actions did not take the keyboard";
  runTool("xdotool", {"key", "Tab", "Tab"});
  bool heard = false;
  const Date giveUp = systemNow() + Seconds(90);
  while (!(heard = reader_->says(message, from, 9s)) && systemNow() < giveUp)
    ASSERT_TRUE(open()) << "the reminder came while the quick actions were closed:"
                        << reader_->transcript(from);
  ASSERT_TRUE(heard) << reader_->transcript(from);
  EXPECT_TRUE(saidInOrder({"alert", "Stretch " + message, "Done: Stretch push button"}, from))
      << reader_->transcript(from);
  EXPECT_EQ(keyboardWindow(), bubble) << "the keyboard left the bubble";
  ASSERT_TRUE(reader_->settles());
  EXPECT_EQ(keyboardWindow(), bubble) << "the keyboard left the bubble";
  EXPECT_EQ(times(message, from), 1) << reader_->transcript(from);
  runTool("xdotool", {"key", "Return"});
  EXPECT_TRUE(waitUntil([&] { return doneRecorded(); })) << "Return did not answer it";
  expectTypingReachesTheTerminal(terminal, QStringLiteral("afterwards"));
}

}  // namespace
}  // namespace pimble::testing
