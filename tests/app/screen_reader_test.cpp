// The character and its greeting as a screen reader's user meets them.
#include <QElapsedTimer>

#include "app/screen_reader_fixture.h"

namespace pimble::testing {
namespace {

// The greeting is announced as it shows, and the character's accessible
// press is its click: the greeting it says goes at once.
TEST_F(ScreenReaderTest, TheGreetingIsSpokenAndTheCharactersPressIsItsClick) {
  seed(true);
  listen();
  if (IsSkipped()) return;
  auto pimble = start();
  ASSERT_TRUE(pimble->started());
  const auto character = bus_->element(pimble->pid(), "push button", "Pimble Glimmet", 20s);
  ASSERT_TRUE(character) << "the character is no button on the bus";
  EXPECT_TRUE(character->actions.contains("Press")) << character->actions.join(',').toStdString();

  // The launch greeting: its line, spoken as it comes.
  std::optional<AccessibleElement> greeting;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const AccessibleElement& e : bus_->tree(pimble->pid()))
          if (e.role == "notification" && e.has("showing")) greeting = e;
        return greeting.has_value();
      },
      30s))
      << "no greeting showed";
  QElapsedTimer shown;
  shown.start();
  ASSERT_TRUE(bus_->act(*character, "Press"));
  const qint64 pressed = shown.elapsed();
  EXPECT_TRUE(reader_->says("notification " + greeting->name))
      << "Orca said:" << reader_->transcript();
  // It would hide by itself 3.5 s after it came, and fades for 0.5 s.
  ASSERT_LT(pressed, 1500) << "too slow to tell the press from the greeting's own end";
  EXPECT_TRUE(waitUntil(
      [&] {
        for (const AccessibleElement& e : bus_->tree(pimble->pid()))
          if (e.role == "notification" && e.has("showing")) return false;
        return true;
      },
      3s))
      << "the greeting stayed after the press";
  EXPECT_LT(shown.elapsed(), 3000);
}

// The runner starts only the Orca it knows, and says which one that is.
TEST_F(ScreenReaderTest, TheRunnerSaysWhichOrcaItNeeds) {
  listen();
  if (IsSkipped()) return;
  const ScreenReader other(*bus_, ScreenReader::neededVersion - 1);
  ASSERT_TRUE(other.missing());
  // The one found is the one the other tests run.
  EXPECT_EQ(other.missing()->substr(0, other.missing()->rfind('.')),
            "the screen reader's tests need Orca 42 (Debian 12's package orca), and found Orca 43");
}

}  // namespace
}  // namespace pimble::testing
