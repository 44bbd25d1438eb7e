#pragma once

// The real program as a blind user meets it: Debian's screen reader, Orca,
// listening on the test desktop's accessibility bus (ScreenReader), and the
// accessibility tree it reads (AccessibilityBus), with its actions done as
// Orca's user does them.

#include <memory>

#include "app/pimble_process.h"
#include "support/accessibility_tree.h"
#include "support/accessible_walk.h"
#include "support/screen_reader.h"

namespace pimble::testing {

class ScreenReaderTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    if (IsSkipped()) return;
    bus_ = std::make_unique<AccessibilityBus>(screenReaderOn_);
    if (bus_->missing()) GTEST_SKIP() << *bus_->missing();
  }

  // Orca, listening before the program comes.
  void listen() {
    reader_ = std::make_unique<ScreenReader>(*bus_);
    if (reader_->missing()) GTEST_SKIP() << *reader_->missing();
  }

  // The program, started at noon of a zone of the test's own, as a screen
  // reader's user has it: its widgets on the accessibility bus. `extraEnv`
  // as Pimble takes it.
  std::unique_ptr<Pimble> start(const QStringList& extraEnv = {}) {
    return std::make_unique<Pimble>(
        data_, QStringList{},
        QStringList{AccessibilityBus::programEnvironment(), noonZone()} + extraEnv);
  }

  // The desktop tells programs that its screen reader is on (set before SetUp).
  bool screenReaderOn_ = false;
  std::unique_ptr<AccessibilityBus> bus_;
  std::unique_ptr<ScreenReader> reader_;
};

}  // namespace pimble::testing
