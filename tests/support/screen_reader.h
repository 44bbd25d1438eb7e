#pragma once

// Debian's screen reader, Orca, run for one test on the accessibility bus
// of the test desktop (AccessibilityBus), its speech off: what it would say
// is read from the lines it logs as it speaks.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "support/accessibility_tree.h"

namespace pimble::testing {

class ScreenReader {
 public:
  // The major version of Orca it runs: Debian 12's. It starts Orca through
  // Orca's own Python modules and reads the speech Orca logs, both as
  // Orca 43 has them.
  static constexpr int neededVersion = 43;

  // Starts Orca on `bus`, which must be up (its missing() empty), and waits
  // until it listens. Start it before the program it is to hear. Another
  // Orca than `version` is not started: missing() says which it found.
  explicit ScreenReader(const AccessibilityBus& bus, int version = neededVersion);
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Why it did not come up, or nothing.
  const std::optional<std::string>& missing() const { return missing_; }

  // Everything it said so far, one utterance a line, in order.
  QStringList said() const;
  // How many utterances so far: where to look from for what comes next.
  int mark() const { return int(said().size()); }
  // Waits until an utterance after `from` holds `text`; true once one does.
  bool says(const QString& text, int from = 0,
            std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
  // Waits until it has had nothing to do for `quiet`: opening a window
  // floods it with events, and a key sent before it has worked through
  // them can overtake what the window says.
  bool settles(std::chrono::milliseconds quiet = std::chrono::milliseconds(800),
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // What it said after `from`, for a failure's message.
  std::string transcript(int from = 0) const;

 private:
  std::optional<std::string> missing_;
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> orca_;
};

}  // namespace pimble::testing
