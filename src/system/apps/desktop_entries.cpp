/*
 * Finds the freedesktop application entries (.desktop files) on the system and answers lookups by
 * identifier, by window, by MIME type within a folder, and by file path. A scan walks every
 * applications folder in XDG priority order, keeping the first entry found for each identifier and
 * recording the modification stamp of every folder it walked. Every lookup except atPath first
 * calls refreshIfChanged(), which compares those stamps and rescans everything when a folder
 * changed, appeared, or was stamped too close to the scan. Programs resolved while matching
 * windows are cached until the next scan.
 */
#include "system/apps/desktop_entries.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace pimble {

namespace {

QString absoluteEnvFolder(const char* name, const QString& fallback) {
  // An unset or empty variable also gives the fallback, since an empty value does not start with
  // '/'.
  const QString value = QString::fromLocal8Bit(qgetenv(name));
  // Relative values are invalid and ignored.
  return value.startsWith('/') ? value : fallback;
}

// Every folder below `root` (itself included), for change detection.
QStringList foldersBelow(const QString& root) {
  // The root is listed first, so its stamp is recorded even when it has no subfolders.
  QStringList folders{root};
  QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) folders << it.next();
  return folders;
}

QString baseName(const QString& path) {
  // The text after the last slash; a path ending in '/' gives an empty string.
  return path.section('/', -1);
}

}  // namespace

DesktopEntries::DesktopEntries() = default;

QStringList DesktopEntries::applicationFolders() {
  const QString home = QDir::homePath();
  QStringList dataFolders;
  // The order sets priority: user data first, then the per-user and system Flatpak exports, then
  // XDG_DATA_DIRS in its listed order, because scan() keeps the first entry it finds for each
  // identifier.
  dataFolders << absoluteEnvFolder("XDG_DATA_HOME", home + "/.local/share");
  dataFolders << home + "/.local/share/flatpak/exports/share";
  dataFolders << QStringLiteral("/var/lib/flatpak/exports/share");
  QString dirs = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS"));
  // An unset or empty XDG_DATA_DIRS falls back to the specification's default folders.
  if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts)) {
    if (dir.startsWith('/')) dataFolders << dir;
  }
  QStringList result;
  for (QString folder : dataFolders) {
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    const QString apps = folder + "/applications";
    if (!result.contains(apps)) result << apps;
  }
  return result;
}

void DesktopEntries::refreshIfChanged() {
  if (scanned_) {
    bool same = true;
    // A folder that was missing at scan time has an invalid stamp, so it compares unequal as soon
    // as it appears.
    for (const auto& [folder, stamp] : folderStamps_) {
      const QFileInfo info(folder);
      const QDateTime now = info.exists() ? info.lastModified() : QDateTime();
      // A folder changed in the same clock tick as the scan keeps its stamp:
      // a stamp that close to the scan is not trusted (a missing top folder
      // has an invalid stamp, so its creation counts as a change too).
      const qint64 settled = stamp.isValid() ? stamp.msecsTo(scannedAt_) : 1000;
      // For example, a folder stamped 300 ms before the scan gives a settled value of 300, so
      // every call rescans; a rescan 2 s later gives 2300 and counts as settled.
      if (now != stamp || (settled >= 0 && settled < 1000)) {
        same = false;
        break;
      }
    }
    if (same) return;
  }
  scan();
}

void DesktopEntries::scan() {
  // Everything is rebuilt from scratch, including the program cache, so a removed or moved entry
  // leaves nothing behind.
  entries_.clear();
  folderStamps_.clear();
  resolvedPrograms_.clear();
  // Taken before any folder is read, so each stamp's settle time is measured from the start of the
  // scan.
  scannedAt_ = QDateTime::currentDateTime();
  const QStringList languages = DesktopEntry::preferredLanguages();
  for (const QString& root : applicationFolders()) {
    if (!QFileInfo(root).isDir()) {
      // A missing folder is still recorded, with an invalid stamp, so creating it later triggers a
      // rescan.
      folderStamps_.emplace_back(root, QDateTime());
      continue;
    }
    for (const QString& folder : foldersBelow(root)) {
      folderStamps_.emplace_back(folder, QFileInfo(folder).lastModified());
    }
    QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
      const QString path = it.next();
      // The identifier is the path relative to the root, with ".desktop" removed and slashes
      // turned into dashes; for example, vendor/app.desktop under a root gives "vendor-app".
      QString id = path.mid(root.size() + 1);
      id.chop(static_cast<qsizetype>(sizeof(".desktop") - 1));
      id.replace('/', '-');
      if (entries_.count(id) != 0) continue;  // an earlier folder wins
      // An entry that fails to load is skipped, which leaves its identifier free for a later
      // folder.
      if (auto entry = DesktopEntry::load(path, id, languages)) entries_.emplace(id, *entry);
    }
  }
  scanned_ = true;
}

std::optional<DesktopEntry> DesktopEntries::byId(const QString& rawId) {
  refreshIfChanged();
  QString id = rawId;
  // Both "app" and "app.desktop" find the same entry; hidden entries and entries that are not
  // applications read as absent.
  if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
  const auto it = entries_.find(id);
  if (it == entries_.end() || !it->second.isApplication || it->second.hidden) return std::nullopt;
  return it->second;
}

std::optional<DesktopEntry> DesktopEntries::forWindow(const WindowIdentity& window) {
  refreshIfChanged();
  auto usable = [](const DesktopEntry& e) { return e.isApplication && !e.hidden; };
  // A listed entry is preferred over a hidden helper entry with the same key.
  auto pick = [&](auto&& matches) -> std::optional<DesktopEntry> {
    // Among several listed matches, the first in entries_ iteration order wins; a NoDisplay entry
    // is returned only when no listed entry matches.
    const DesktopEntry* fallback = nullptr;
    for (const auto& [id, entry] : entries_) {
      if (!usable(entry) || !matches(entry)) continue;
      if (!entry.noDisplay) return entry;
      if (!fallback) fallback = &entry;
    }
    if (fallback) return *fallback;
    return std::nullopt;
  };
  const QStringList classes = {window.wmClass, window.wmInstance};
  // Matching runs from strict to loose: StartupWMClass exactly, then ignoring case, each time
  // trying the class before the instance; then the identifier or its last dotted part, so
  // "org.example.Editor" matches the class "editor"; then the GTK application id; and last the
  // program file.
  for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
    for (const QString& cls : classes) {
      if (cls.isEmpty()) continue;
      if (auto e = pick([&](const DesktopEntry& d) {
            return !d.startupWMClass.isEmpty() && d.startupWMClass.compare(cls, cs) == 0;
          })) {
        return e;
      }
    }
  }
  for (const QString& cls : classes) {
    if (cls.isEmpty()) continue;
    if (auto e = pick([&](const DesktopEntry& d) {
          return d.id.compare(cls, Qt::CaseInsensitive) == 0 ||
                 d.id.section('.', -1).compare(cls, Qt::CaseInsensitive) == 0;
        })) {
      return e;
    }
  }
  if (!window.gtkApplicationId.isEmpty()) {
    if (auto e = byId(window.gtkApplicationId)) return e;
  }
  // Last, the program itself: an entry whose Exec runs the same file.
  const QString exe = window.executable;
  const QString arg0 = window.firstArgument;
  // With neither an executable nor a first argument, there is nothing to compare the entries'
  // programs with.
  if (exe.isEmpty() && arg0.isEmpty()) return std::nullopt;
  return pick([&](const DesktopEntry& d) {
    const auto command = d.commandLine();
    if (!command) return false;
    const QString program = command->first();
    // The Exec program is resolved through PATH and symbolic links before it is compared with the
    // window's executable.
    if (!exe.isEmpty() && resolvedProgram(program) == exe) return true;
    // Scripts and interpreters: compare what the process was started as.
    return !arg0.isEmpty() && (program == arg0 || baseName(program) == baseName(arg0)) &&
           !baseName(program).isEmpty();
  });
}

QString DesktopEntries::resolvedProgram(const QString& program) {
  // Searching PATH for every entry on every lookup would dominate the cost.
  const auto it = resolvedPrograms_.find(program);
  if (it != resolvedPrograms_.end()) return it->second;
  // A program that cannot be resolved caches an empty string, so it is searched for once per scan
  // and never equals a non-empty executable.
  const QString found = program.startsWith('/') ? program : QStandardPaths::findExecutable(program);
  const QString canonical = found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
  resolvedPrograms_.emplace(program, canonical);
  return canonical;
}

QStringList DesktopEntries::declaring(const QString& mimeType, const QString& folder) {
  refreshIfChanged();
  // The trailing slash keeps the folder "/usr/share/app" from matching entries under
  // "/usr/share/applications".
  const QString root = QDir::cleanPath(folder) + '/';
  QStringList ids;
  for (const auto& [id, entry] : entries_) {
    if (entry.isApplication && !entry.hidden && entry.path.startsWith(root) &&
        entry.mimeTypes.contains(mimeType, Qt::CaseInsensitive)) {
      ids << id;
    }
  }
  return ids;
}

std::vector<DesktopEntry> DesktopEntries::installed() {
  refreshIfChanged();
  std::vector<DesktopEntry> result;
  for (const auto& [id, entry] : entries_) {
    // Only listed, runnable entries are kept; the stable sort orders them by case-folded name in
    // the locale's order, so entries with equal names keep their entries_ order.
    if (entry.isListed() && entry.isRunnable()) result.push_back(entry);
  }
  std::stable_sort(result.begin(), result.end(), [](const DesktopEntry& a, const DesktopEntry& b) {
    return QString::localeAwareCompare(a.name.toCaseFolded(), b.name.toCaseFolded()) < 0;
  });
  return result;
}

std::optional<DesktopEntry> DesktopEntries::atPath(const QString& path) {
  const QFileInfo info(path);
  // Reads one file directly, outside the scan and its cache, using the file's base name as the
  // identifier; any file that is not an application entry gives nothing.
  if (!info.isFile() || info.suffix() != QLatin1String("desktop")) return std::nullopt;
  auto entry = DesktopEntry::load(info.absoluteFilePath(), info.completeBaseName(),
                                  DesktopEntry::preferredLanguages());
  if (!entry || !entry->isApplication) return std::nullopt;
  return entry;
}

}  // namespace pimble
