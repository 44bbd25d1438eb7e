// The real program as a blind user meets it: Debian's screen reader, Orca,
// listening on the test desktop's accessibility bus, and what it says as
// the program's windows, bubbles and greetings come; the accessibility tree
// it reads, and its actions done as Orca's user does them.
#include <QElapsedTimer>

#include "app/pimble_process.h"
#include "models/reminders_file.h"
#include "models/schedule_snapshot.h"
#include "support/accessibility_tree.h"
#include "support/screen_reader.h"

namespace pimble::testing {
namespace {

class ScreenReaderTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    if (IsSkipped()) return;
    bus_ = std::make_unique<AccessibilityBus>();
    if (bus_->missing()) GTEST_SKIP() << *bus_->missing();
  }

  // Orca, listening before the program comes.
  void listen() {
    reader_ = std::make_unique<ScreenReader>(*bus_);
    if (reader_->missing()) GTEST_SKIP() << *reader_->missing();
  }

  // The program, started at noon of a zone of the test's own, as a screen
  // reader's user has it: its widgets on the accessibility bus.
  std::unique_ptr<Pimble> start() {
    return std::make_unique<Pimble>(
        data_, QStringList{}, QStringList{AccessibilityBus::programEnvironment(), noonZone()});
  }

  std::unique_ptr<AccessibilityBus> bus_;
  std::unique_ptr<ScreenReader> reader_;
};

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

}  // namespace
}  // namespace pimble::testing
