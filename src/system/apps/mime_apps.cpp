/*
 * Finds the default application for a MIME type from the mimeapps.list files across the XDG config
 * and data folders. folders builds the ordered folder list and the candidate file names in each
 * one. associationsIn reads one file and collects the ids for that type, group by group.
 * defaultApplication first scans every [Default Applications] list in all folders, then falls back
 * folder by folder to added associations and, in application folders, to mimeinfo.cache and the
 * caller's declaring function, skipping removals seen so far.
 */
#include "system/apps/mime_apps.h"

#include <QDir>
#include <QFile>
#include <vector>

namespace pimble {

namespace {

// Only an absolute value is used: an empty or relative variable, e.g. XDG_CONFIG_HOME="cfg", gives
// the fallback.
QString absoluteEnv(const char* name, const QString& fallback) {
  const QString value = QString::fromLocal8Bit(qgetenv(name));
  return value.startsWith('/') ? value : fallback;
}

// An empty variable takes the fallback before relative items are dropped, so a variable holding
// only relative items gives an empty list rather than the fallback.
QStringList absoluteList(const char* name, const QString& fallback) {
  QString value = QString::fromLocal8Bit(qgetenv(name));
  if (value.isEmpty()) value = fallback;
  QStringList result;
  for (const QString& item : value.split(':', Qt::SkipEmptyParts)) {
    if (item.startsWith('/')) result << item;
  }
  return result;
}

struct Folder {
  QString path;
  // True for the .../applications data folders, whose mimeinfo.cache and declared types are
  // searched in the fallback pass.
  bool holdsApplications = false;
  QStringList files;  // its mimeapps.list files, most important first
};

// The folders consulted, in order: $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS,
// $XDG_DATA_HOME/applications, $XDG_DATA_DIRS/applications; in each the
// desktop-specific "mimeapps.list" before the plain one.
std::vector<Folder> folders() {
  const QString home = QDir::homePath();
  std::vector<Folder> result;
  result.push_back({absoluteEnv("XDG_CONFIG_HOME", home + "/.config"), false, {}});
  for (const QString& config : absoluteList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
    result.push_back({config, false, {}});
  result.push_back(
      {absoluteEnv("XDG_DATA_HOME", home + "/.local/share") + "/applications", true, {}});
  for (const QString& data : absoluteList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
    result.push_back({data + "/applications", true, {}});
  QStringList desktops;
  for (const QString& desktop :
       QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).split(':', Qt::SkipEmptyParts)) {
    // Names are lowercased, so XDG_CURRENT_DESKTOP=KDE:GNOME gives kde-mimeapps.list,
    // gnome-mimeapps.list and then mimeapps.list in each folder.
    desktops << desktop.toLower();
  }
  for (Folder& folder : result) {
    for (const QString& desktop : desktops)
      folder.files << folder.path + '/' + desktop + "-mimeapps.list";
    folder.files << folder.path + "/mimeapps.list";
  }
  return result;
}

// The ids one file gives for a MIME type, group by group.
struct Associations {
  QStringList defaults;  // [Default Applications]
  QStringList added;     // [Added Associations]
  QStringList removed;   // [Removed Associations]
  QStringList cached;    // [MIME Cache], in a mimeinfo.cache
};

Associations associationsIn(const QString& path, const QString& mimeType) {
  Associations found;
  QFile file(path);
  // A missing, unreadable or over 4 MiB file gives empty lists.
  if (!file.open(QIODevice::ReadOnly) || file.size() > 4 * 1024 * 1024) return found;
  QStringList* group = nullptr;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      // Unknown groups set group to null, so their lines are skipped until the next known header.
      group = line == QLatin1String("[Default Applications]")   ? &found.defaults
              : line == QLatin1String("[Added Associations]")   ? &found.added
              : line == QLatin1String("[Removed Associations]") ? &found.removed
              : line == QLatin1String("[MIME Cache]")           ? &found.cached
                                                                : nullptr;
      continue;
    }
    if (group == nullptr) continue;
    const qsizetype eq = line.indexOf('=');
    // Only lines whose key equals the MIME type exactly are read.
    if (eq <= 0 || line.left(eq).trimmed() != mimeType) continue;
    for (QString id : line.mid(eq + 1).split(';', Qt::SkipEmptyParts)) {
      id = id.trimmed();
      // The ".desktop" suffix is stripped so ids match DesktopEntry ids: "viewer.desktop" becomes
      // "viewer".
      if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
      if (!id.isEmpty()) *group << id;
    }
  }
  return found;
}

}  // namespace

QString MimeApps::defaultApplication(
    const QString& mimeType, const std::function<bool(const QString& id)>& isInstalled,
    const std::function<QStringList(const QString& folder)>& declaring) {
  // Without an isInstalled function every id counts as installed.
  auto installed = [&](const QString& id) { return !isInstalled || isInstalled(id); };
  const std::vector<Folder> all = folders();
  // Each file is read once for the type and kept, grouped by folder, for both passes below.
  std::vector<std::vector<Associations>> read;
  for (const Folder& folder : all) {
    read.emplace_back();
    for (const QString& file : folder.files) read.back().push_back(associationsIn(file, mimeType));
  }
  // A default in any folder wins before any association is considered, and removals never apply to
  // defaults.
  for (const auto& files : read) {
    for (const Associations& file : files) {
      for (const QString& id : file.defaults) {
        if (installed(id)) return id;
      }
    }
  }
  // No default set: the first application associated with the type. What a
  // folder removes counts for it and for the folders after it.
  QStringList removed;
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (const Associations& file : read[i]) {
      for (const QString& id : file.added) {
        if (!removed.contains(id) && installed(id)) return id;
      }
    }
    // Removals are added only after this folder's additions were checked. A folder's own [Removed
    // Associations] therefore do not hide its [Added Associations], but they do hide its cached
    // and declared ids.
    for (const Associations& file : read[i]) removed << file.removed;
    if (!all[i].holdsApplications) continue;
    QStringList declared = associationsIn(all[i].path + "/mimeinfo.cache", mimeType).cached;
    // The ids from declaring come after the cache's; a duplicate does no harm, since the first
    // installed id returns.
    if (declaring) declared << declaring(all[i].path);
    for (const QString& id : declared) {
      if (!removed.contains(id) && installed(id)) return id;
    }
  }
  return {};
}

}  // namespace pimble
