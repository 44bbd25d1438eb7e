/*
 * Turns the installed desktop entries into pickable ReturnTargets and answers icon requests by
 * identifier, keeping each answer in a cache.
 */
#include "settings/apps/app_directory.h"

#include <QColor>

#include "ui/symbol_image.h"

namespace pimble {

std::vector<AppDirectory::Installed> AppDirectory::installed() {
  std::vector<Installed> apps;
  for (DesktopEntry& entry : entries_.installed()) {
    // An entry without a name shows its identifier, so no row is blank.
    const QString name = entry.name.isEmpty() ? entry.id : entry.name;
    ReturnTarget target{entry.id.toStdString(), name.toStdString()};
    apps.push_back({std::move(target), std::move(entry)});
  }
  return apps;
}

QIcon AppDirectory::fallbackIcon() {
  return SymbolImage::icon("app.dashed", iconPoints, QColor(128, 128, 128));
}

QIcon AppDirectory::icon(const DesktopEntry& entry) {
  const QIcon own = entry.themeIcon();
  return own.isNull() ? fallbackIcon() : own;
}

// The fallback is cached as well, so an identifier with no entry is looked up only once.
QIcon AppDirectory::icon(const std::string& bundleID) {
  if (const auto it = icons_.find(bundleID); it != icons_.end()) return it->second;
  const auto entry = entries_.byId(QString::fromStdString(bundleID));
  QIcon found = entry ? icon(*entry) : fallbackIcon();
  icons_.emplace(bundleID, found);
  return found;
}

}  // namespace pimble
