/*
 * Runs Orca for one test through a Python starter script in a QProcess, with its logs in a
 * temporary directory, and turns the speech log into lines. The constructor stores the reason for
 * the first thing that fails in missing_ and returns, so callers check missing() before using the
 * reader. said reads the whole log again on every call. says and mark build on said, and settles
 * polls the debug log's size; both says and settles poll through waitUntil.
 */
#include "support/screen_reader.h"

#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "support/desktop_peers.h"

namespace pimble::testing {
namespace {

const QString orcaProgram = QStringLiteral("/usr/bin/orca");
const QString python = QStringLiteral("/usr/bin/python3");
const QString starter = QStringLiteral(PIMBLE_SOURCE_DIR "/tests/support/screen_reader.py");
const QString ready = QStringLiteral("READY");
const QString otherOrca = QStringLiteral("OTHER ORCA ");

QStringList linesOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // A file that cannot be opened reads as no lines, so said returns empty until Orca has written
  // something.
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

ScreenReader::ScreenReader(const AccessibilityBus& bus, int version) {
  const std::string needed = "the screen reader's tests need Orca " + std::to_string(version) +
                             " (Debian 12's package orca)";
  if (bus.missing()) {
    missing_ = "no accessibility bus: " + *bus.missing();
    return;
  }
  // Both the Orca binary and python3 must exist; the first one missing ends the check with its
  // reason.
  for (const QString& program : {orcaProgram, python}) {
    if (auto why = missingProgram(program)) {
      missing_ = needed + ": " + *why;
      return;
    }
  }
  if (!dir_.isValid()) {
    missing_ = "no folder for Orca's logs";
    return;
  }
  orca_ = std::make_unique<QProcess>();
  orca_->setProcessChannelMode(QProcess::MergedChannels);
  orca_->setStandardOutputFile(dir_.filePath("orca.out"));
  // Its settings in memory: GSettings would otherwise ask the session bus
  // for dconf, which the test desktop's bus does not start.
  orca_->setProcessEnvironment(environmentWith({QStringLiteral("GSETTINGS_BACKEND=memory")}));
  // The starter receives the speech log, debug log and preferences paths and then the version, in
  // that order.
  orca_->start(python, {starter, dir_.filePath("speech.log"), dir_.filePath("debug.log"),
                        dir_.filePath("preferences"), QString::number(version)});
  if (!orca_->waitForStarted(5000)) {
    missing_ = "Orca did not start";
    return;
  }
  // Waits up to 30 seconds for READY or for the process to end; the second said() check catches an
  // exit that never logged READY.
  if (!waitUntil([&] { return said().contains(ready) || orca_->state() == QProcess::NotRunning; },
                 std::chrono::seconds(30)) ||
      !said().contains(ready)) {
    // The starter logs OTHER ORCA followed by the version it found, and the rest of that line goes
    // into the reason.
    for (const QString& line : said()) {
      if (!line.startsWith(otherOrca)) continue;
      missing_ = needed + ", and found Orca " + line.mid(otherOrca.size()).toStdString();
      return;
    }
    QFile out(dir_.filePath("orca.out"));
    out.open(QIODevice::ReadOnly);
    // Only the last 2000 bytes of Orca's merged output go into the reason.
    missing_ = "Orca did not come up: " + out.readAll().right(2000).toStdString();
  }
}

ScreenReader::~ScreenReader() {
  if (orca_ == nullptr || orca_->state() == QProcess::NotRunning) return;
  // While it waits for events it does not end on SIGTERM; nothing of it
  // is kept.
  ::kill(pid_t(orca_->processId()), SIGKILL);
  orca_->waitForFinished(2000);
}

QStringList ScreenReader::said() const {
  QStringList out;
  for (QString line : linesOf(dir_.filePath("speech.log"))) {
    // SPEECH OUTPUT: 'text' and what voice it took, if not the default.
    static const QString head = QStringLiteral("SPEECH OUTPUT: '");
    // The READY and OTHER ORCA marker lines pass through unchanged, so mark and says count them
    // like utterances.
    if (line == ready || line.startsWith(otherOrca)) {
      out << line;
      continue;
    }
    if (!line.startsWith(head)) continue;
    line = line.mid(head.size());
    // The last quote ends the text, so quotes inside an utterance stay: SPEECH OUTPUT: 'it's here'
    // voice gives it's here.
    const qsizetype end = line.lastIndexOf('\'');
    out << (end >= 0 ? line.left(end) : line);
  }
  return out;
}

bool ScreenReader::says(const QString& text, int from, std::chrono::milliseconds timeout) const {
  return waitUntil(
      [&] {
        const QStringList lines = said();
        for (qsizetype i = from; i < lines.size(); ++i)
          if (lines[i].contains(text)) return true;
        return false;
      },
      timeout);
}

bool ScreenReader::settles(std::chrono::milliseconds quiet,
                           std::chrono::milliseconds timeout) const {
  const QString log = dir_.filePath("debug.log");
  // A size of -1 never equals a real size, so the first poll restarts the timer.
  qint64 size = -1;
  QElapsedTimer still;
  still.start();
  return waitUntil(
      [&] {
        const qint64 now = QFileInfo(log).size();
        if (now != size) {
          size = now;
          still.restart();
        }
        // Any growth of the debug log restarts the quiet period; the wait succeeds once the size
        // has stayed the same for quiet.
        return still.elapsed() >= quiet.count();
      },
      timeout);
}

std::string ScreenReader::transcript(int from) const {
  const QStringList lines = said();
  std::string out;
  // A negative from counts as zero.
  for (qsizetype i = std::max<qsizetype>(0, from); i < lines.size(); ++i)
    out += "\n  \"" + lines[i].toStdString() + "\"";
  return out.empty() ? std::string(" (nothing)") : out;
}

}  // namespace pimble::testing
