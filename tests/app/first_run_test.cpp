// A first run of the real program on the headless desktop, driven with real
// input: the tour opens a moment after start, every page is walked through
// with the pointer to its last button, and what was chosen is on disk; the
// next start opens no tour and greets instead.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QRegularExpression>
#include <thread>

#include "app/pimble_process.h"
#include "models/character/greeting_director.h"
#include "system/desktop/launch_at_login.h"

namespace pimble::testing {
namespace {

const QString tourTitle = QStringLiteral("^Welcome to Pimble Glimmet$");
// Where the tour's controls stand in its 580 × 440 window (as the pictures
// of tools/tour_shots show them).
const QPoint primaryButton(530, 410);
const QPoint awarenessGoal(175, 274);
const QPoint playfulTone(305, 171);
const QPoint awarenessSwitch(175, 286);
const QPoint largeSize(512, 267);

// The top edge of the character's drawn outline in its window (the window
// is cut to what it draws where no compositor runs).
std::optional<int> outlineTop(const QString& window) {
  const auto out = runTool("xwininfo", {"-shape", "-id", window});
  if (!out) return std::nullopt;
  static const QRegularExpression extents(
      QStringLiteral("Window shape extents:\\s+\\d+x\\d+"
                     "([+-]\\d+)([+-]\\d+)"));
  const auto m = extents.match(*out);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(2).toInt();
}

class FirstRunTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    if (IsSkipped()) return;
    if (auto why = missingProgram("xwininfo")) GTEST_SKIP() << *why;
  }
  // The tour's window once it is shown where the program put it; empty
  // when none came.
  QString tourOf(Pimble& pimble) { return pimble.shown(tourTitle); }
  bool tourDone() {
    const auto saved = FilePersistence(data_.toStdString()).load<AppSettings>("settings");
    return saved && saved->onboardingCompleted;
  }
};

TEST_F(FirstRunTest, TheTourRunsToItsEndAndTheNextStartGreets) {
  const QStringList env{noonZone()};
  QString tour;
  {
    QElapsedTimer clock;
    clock.start();
    Pimble pimble(data_, {}, env);
    ASSERT_TRUE(pimble.started());
    ASSERT_TRUE(waitUntil(
        [&] {
          const QStringList found = pimble.windows(tourTitle);
          if (!found.isEmpty()) tour = found.first();
          return !tour.isEmpty();
        },
        10s));
    const qint64 opened = clock.elapsed();
    std::printf("the tour opened %lld ms after the start\n", static_cast<long long>(opened));
    EXPECT_GE(opened, 550) << "0.6 s after start, not at once";
    // Clicked where it stands once the window manager has put it there.
    ASSERT_TRUE(shownPlace(tour)) << "the tour was not shown where it was put";
    // Taken while it is seen: on a busy machine a later search can come back
    // empty.
    QString character;
    ASSERT_TRUE(waitUntil(
        [&] {
          const QStringList found = pimble.windows(QStringLiteral("^Pimble Glimmet$"));
          if (!found.isEmpty()) character = found.first();
          return !character.isEmpty();
        },
        10s))
        << "the character flew in";

    // Welcome, goals (with time awareness asked for), personality (playful),
    // awareness (on), day (large), try, and the end with opening at login
    // on, as a first run starts it.
    const auto step = [&](std::optional<QPoint> choice) {
      pause(500ms);  // the page fades in
      if (choice) {
        ASSERT_TRUE(click(tour, *choice));
      }
      pause(150ms);
      ASSERT_TRUE(click(tour, primaryButton));
    };
    step(std::nullopt);
    step(awarenessGoal);
    step(playfulTone);
    step(awarenessSwitch);
    step(largeSize);
    step(std::nullopt);
    pause(500ms);

    // The character rests before the last button (floating up and down by
    // some 8 pixels at the large size); its celebration hops it some 20
    // pixels higher.
    std::optional<int> restTop;
    for (int i = 0; i < 10; ++i) {
      if (auto top = outlineTop(character); top && (!restTop || *top < *restTop)) restTop = top;
      pause(60ms);
    }
    ASSERT_TRUE(restTop);
    ASSERT_TRUE(click(tour, primaryButton));
    EXPECT_TRUE(waitUntil(
        [&] {
          const auto top = outlineTop(character);
          return top && *top <= *restTop - 14;
        },
        2500ms))
        << "no hop above the resting top " << *restTop;
    EXPECT_TRUE(waitUntil([&] { return pimble.windows(tourTitle).isEmpty(); }, 5s));

    const auto saved = FilePersistence(data_.toStdString()).load<AppSettings>("settings");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->onboardingCompleted);
    EXPECT_EQ(saved->awareness.tone, CheckInTone::playful);
    EXPECT_TRUE(saved->awareness.isEnabled);
    EXPECT_EQ(saved->companionSize, CompanionSize::large);
    QFile autostart(data_ + QStringLiteral("-config/autostart/pimble-glimmet.desktop"));
    ASSERT_TRUE(autostart.open(QIODevice::ReadOnly));
    EXPECT_TRUE(autostart.readAll().contains("Exec=\"" + pimblePath.toUtf8() + "\" --login-item"));
    EXPECT_FALSE(QFile::exists(data_ + QStringLiteral("/greetings.json")))
        << "no greeting during the tour";
    EXPECT_EQ(pimble.end(), 0);
  }

  // The next start: no tour, the day's greeting about 5 s after start.
  QElapsedTimer clock;
  clock.start();
  Pimble again(data_, {}, env);
  ASSERT_TRUE(again.started());
  EXPECT_TRUE(again.showsWindow());
  EXPECT_FALSE(waitUntil([&] { return !again.windows(tourTitle).isEmpty(); }, 2s));
  const QString greetings = data_ + QStringLiteral("/greetings.json");
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(greetings); }, 15s)) << "no greeting";
  const qint64 greeted = clock.elapsed();
  std::printf("the greeting came %lld ms after the start\n", static_cast<long long>(greeted));
  EXPECT_GE(greeted, 4500);
  const auto memory =
      FilePersistence(data_.toStdString()).load<GreetingDirector::Memory>("greetings");
  ASSERT_TRUE(memory);
  EXPECT_EQ(memory->recent.size(), 1u);
  EXPECT_EQ(again.end(), 0);
}

TEST_F(FirstRunTest, EndingTheProgramIsNoEndOfTheTourAndTheKeyboardStartsOnContinue) {
  // SIGTERM (as a logout sends it), then Ctrl+Q in the tour: each next
  // start opens the tour again.
  for (const bool ctrlQ : {false, true}) {
    SCOPED_TRACE(ctrlQ ? "Ctrl+Q" : "SIGTERM");
    Pimble pimble(data_);
    const QString tour = tourOf(pimble);
    ASSERT_FALSE(tour.isEmpty());
    if (ctrlQ) {
      ASSERT_TRUE(type(tour, "ctrl+q"));
    }
    EXPECT_EQ(ctrlQ ? pimble.finish() : pimble.end(), 0);
    EXPECT_FALSE(tourDone());
  }

  // A Space on the first page goes on; Spaces and keypad Enters (as the X
  // server sends it, with the keypad's mark) alone then walk every page to
  // "Start using Pimble", which finishes the tour (no skip: the login item
  // is registered).
  Pimble pimble(data_);
  const QString tour = tourOf(pimble);
  ASSERT_FALSE(tour.isEmpty());
  ASSERT_TRUE(type(tour, "space"));
  EXPECT_FALSE(waitUntil([&] { return pimble.windows(tourTitle).isEmpty(); }, 1500ms))
      << "the Space skipped the tour";
  for (int page = 1; page < 6; ++page) {
    pause(300ms);
    ASSERT_TRUE(type(tour, page % 2 == 1 ? "KP_Enter" : "space"));
  }
  EXPECT_TRUE(waitUntil([&] { return pimble.windows(tourTitle).isEmpty(); }, 5s));
  // The window goes first, the settings are written right after.
  EXPECT_TRUE(waitUntil([&] { return tourDone(); }));
  EXPECT_TRUE(QFile::exists(data_ + QStringLiteral("-config/autostart/pimble-glimmet.desktop")));
  EXPECT_EQ(pimble.end(), 0);
}

}  // namespace
}  // namespace pimble::testing
