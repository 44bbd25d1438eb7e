/*
 * Builds the "Add app" button and its drop-down menu of running applications that are not watched
 * yet, plus an entry that opens a picker over installed applications. The menu is rebuilt from the
 * model's current awareness settings each time it is about to show. Both a menu item and the
 * picker's acceptance hand ReturnTargets to the model's watch. chooseApp keeps at most one picker
 * alive: the QPointer goes null once the dialog deletes itself on close.
 */
#include "settings/apps/add_app_menu.h"

#include <QMenu>
#include <set>

#include "services/app_catalog.h"
#include "settings/apps/app_directory.h"
#include "settings/apps/installed_apps_picker.h"
#include "settings/form/settings_form.h"
#include "state/app_model.h"
#include "ui/accessibility/accessibility.h"
#include "ui/look.h"
#include "ui/symbol_image.h"

namespace pimble {

AddAppMenu::AddAppMenu(AppModel& model, AppDirectory& apps, QWidget* parent)
    : QPushButton(parent), model_(model), apps_(apps), menu_(new QMenu(this)) {
  setObjectName(QStringLiteral("addApp"));
  setText(QStringLiteral("Add app"));
  setIcon(SymbolImage::icon("plus", 14, palette().color(QPalette::ButtonText)));
  setAutoDefault(false);
  setMenu(menu_);
  accessibility::setMenuButton(this);
  // What runs changes all the time: the list is made as the menu opens.
  connect(menu_, &QMenu::aboutToShow, this, &AddAppMenu::fillMenu);
  // Filled once up front as well, so the menu already holds its items before it first opens.
  fillMenu();
}

// Disabled watched applications are in the set too, so they are never offered again. Running
// applications keep the order the catalogue returns them in.
std::vector<ReturnTarget> AddAppMenu::candidates(const AwarenessSettings& awareness) {
  std::set<std::string> watched;
  for (const WatchedApp& app : awareness.apps) watched.insert(app.bundleID);
  std::vector<ReturnTarget> result;
  for (ReturnTarget& running : AppCatalog::runningApps()) {
    if (!watched.contains(running.bundleID)) result.push_back(std::move(running));
  }
  return result;
}

void AddAppMenu::fillMenu() {
  // Drops the previous build's actions, and their connections with them, before adding fresh ones.
  menu_->clear();
  const std::vector<ReturnTarget> open = candidates(model_.settings().awareness);
  if (!open.empty()) {
    menu_->addSection(QStringLiteral("Open now"));
    for (const ReturnTarget& app : open) {
      QAction* item = menu_->addAction(Look::literal(app.name));
      item->setData(QString::fromStdString(app.bundleID));
      // The target is captured by value, so it stays valid after the local list is gone.
      connect(item, &QAction::triggered, this, [this, app] { model_.watch(app); });
    }
  }
  menu_->addSeparator();
  QAction* choose = menu_->addAction(QStringLiteral("Choose from installed apps…"));
  choose->setObjectName(QStringLiteral("chooseInstalledApp"));
  connect(choose, &QAction::triggered, this, &AddAppMenu::chooseApp);
}

InstalledAppsPicker* AddAppMenu::picker() const {
  return picker_.data();
}

void AddAppMenu::chooseApp() {
  // A second request brings the open picker forward instead of stacking another dialog.
  if (picker_) {
    picker_->raise();
    picker_->activateWindow();
    return;
  }
  // Parented to the settings window so that WindowModal blocks only that window.
  auto* picker = new InstalledAppsPicker(apps_.installed(), window());
  picker->setAttribute(Qt::WA_DeleteOnClose);
  picker->setWindowModality(Qt::WindowModal);
  picker_ = picker;
  connect(picker, &QDialog::accepted, this, [this, picker] {
    for (const ReturnTarget& app : picker->chosen()) model_.watch(app);
  });
  picker->open();
}

}  // namespace pimble
