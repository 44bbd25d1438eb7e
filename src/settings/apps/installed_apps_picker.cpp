/*
 * A dialog that lists installed applications through a QSortFilterProxyModel, which narrows the
 * rows as the user types into the search field. Selecting rows enables "Add"; the dialog accepts
 * through that button or a double-click. chosen() maps the selected proxy rows back to source
 * rows. An event filter lets the keyboard drive the list from the search field, and selects a row
 * when focus enters the list without a mouse click.
 */
#include "settings/apps/installed_apps_picker.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "ui/look.h"

namespace pimble {

// The installed applications as list rows. A row's icon is looked up the
// first time the view asks for it, which it does only for rows it draws.
class InstalledAppsModel : public QAbstractListModel {
 public:
  // Name and identifier together, for narrowing the list by typing.
  static constexpr int searchRole = Qt::UserRole + 1;

  // icons_ is declared after apps_, so apps_.size() is already valid here. It gives one empty slot
  // per row.
  explicit InstalledAppsModel(std::vector<AppDirectory::Installed> apps, QObject* parent)
      : QAbstractListModel(parent), apps_(std::move(apps)), icons_(apps_.size()) {}

  // A valid parent asks for children, and this flat list has none.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(apps_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<size_t>(index.row());
    const AppDirectory::Installed& app = apps_[row];
    switch (role) {
      case Qt::DisplayRole:
      case Qt::AccessibleTextRole:
        return QString::fromStdString(app.target.name);
      case Qt::ToolTipRole:
        // The whole name, which a narrow list cuts short, over the entry.
        return Look::plainToolTip(QString::fromStdString(app.target.name) + QLatin1Char('\n') +
                                  app.entry.id);
      case Qt::DecorationRole:
        // Loaded on first request and counted, so iconsLoaded() reports how many rows have
        // actually been drawn.
        if (!icons_[row]) {
          icons_[row] = AppDirectory::icon(app.entry);
          ++loaded_;
        }
        return *icons_[row];
      case searchRole:
        // Both parts are in one string, so the case-insensitive filter matches either. For
        // example, "notes-app" finds a row named "Notes" whose entry is "notes-app".
        return QString::fromStdString(app.target.name) + QLatin1Char(' ') + app.entry.id;
      default:
        return {};
    }
  }

  // Takes a source row, not a proxy row; callers map through the proxy first.
  const ReturnTarget& target(int row) const { return apps_[static_cast<size_t>(row)].target; }
  int loaded() const { return loaded_; }

 private:
  std::vector<AppDirectory::Installed> apps_;
  // Mutable because the cache fills inside the const data().
  mutable std::vector<std::optional<QIcon>> icons_;
  mutable int loaded_ = 0;
};

InstalledAppsPicker::InstalledAppsPicker(std::vector<AppDirectory::Installed> apps, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("installedAppsPicker"));
  setWindowTitle(QStringLiteral("Choose from installed apps"));
  resize(420, 480);
  auto* layout = new QVBoxLayout(this);

  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("appFilter"));
  filter_->setPlaceholderText(QStringLiteral("Search"));
  filter_->setClearButtonEnabled(true);
  filter_->setAccessibleName(QStringLiteral("Search installed apps"));
  filter_->installEventFilter(this);
  layout->addWidget(filter_);

  apps_ = new InstalledAppsModel(std::move(apps), this);
  shown_ = new QSortFilterProxyModel(this);
  shown_->setSourceModel(apps_);
  shown_->setFilterRole(InstalledAppsModel::searchRole);
  shown_->setFilterCaseSensitivity(Qt::CaseInsensitive);

  list_ = new QListView(this);
  list_->setObjectName(QStringLiteral("installedApps"));
  list_->setModel(shown_);
  // Lets Shift and Ctrl pick several applications to add at once.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setIconSize(QSize(iconPoints, iconPoints));
  // Every row alike, so the view measures one row instead of asking every
  // row (and its icon) for its size.
  list_->setUniformItemSizes(true);
  list_->setSpacing(1);
  list_->installEventFilter(this);
  layout->addWidget(list_, 1);

  auto* buttons = new QDialogButtonBox(this);
  add_ = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
  add_->setObjectName(QStringLiteral("addChosenApps"));
  add_->setDefault(true);
  // Starts disabled; the selectionChanged handler below turns it on once a row is selected.
  add_->setEnabled(false);
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);

  // The fixed-string form matches the typed text literally, not as a pattern.
  connect(filter_, &QLineEdit::textChanged, shown_, &QSortFilterProxyModel::setFilterFixedString);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { add_->setEnabled(list_->selectionModel()->hasSelection()); });
  connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) accept();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // Return on the default button also arrives here. The check keeps an empty selection from
    // accepting.
    if (list_->selectionModel()->hasSelection()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Typing filters at once, without clicking into the field first.
  filter_->setFocus();
}

InstalledAppsPicker::~InstalledAppsPicker() = default;

// Rows are sorted and deduplicated, so the result follows the list's order rather than the order
// of clicks, and each application appears once.
std::vector<ReturnTarget> InstalledAppsPicker::chosen() const {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedIndexes())
    rows.push_back(shown_->mapToSource(index).row());
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<ReturnTarget> targets;
  for (int row : rows) targets.push_back(apps_->target(row));
  return targets;
}

// Only rows the current filter shows can be selected. ClearAndSelect replaces any earlier
// selection.
void InstalledAppsPicker::choose(const std::vector<std::string>& bundleIDs) {
  QItemSelection selection;
  for (int row = 0; row < shown_->rowCount(); ++row) {
    const QModelIndex index = shown_->index(row, 0);
    const std::string& id = apps_->target(shown_->mapToSource(index).row()).bundleID;
    if (std::find(bundleIDs.begin(), bundleIDs.end(), id) != bundleIDs.end())
      selection.select(index, index);
  }
  list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

int InstalledAppsPicker::iconsLoaded() const {
  return apps_->loaded();
}

bool InstalledAppsPicker::eventFilter(QObject* watched, QEvent* event) {
  // The keyboard entering the list marks a row as current (the first when
  // none is): that row is chosen too, so Return adds the row it shows.
  if (watched == list_ && event->type() == QEvent::FocusIn &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason &&
      !list_->selectionModel()->hasSelection() && shown_->rowCount() > 0) {
    // Selecting here enables "Add". The event is not consumed, so the list still receives its
    // focus.
    const QModelIndex current = list_->currentIndex();
    list_->selectionModel()->setCurrentIndex(current.isValid() ? current : shown_->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect);
  }
  // Arrow keys in the search field move through the list.
  if (watched == filter_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
        key == Qt::Key_PageDown) {
      // With no current row, the first arrow press only marks row 0, which the view also selects.
      // Later presses go to the list as they are.
      if (!list_->currentIndex().isValid() && shown_->rowCount() > 0)
        list_->setCurrentIndex(shown_->index(0, 0));
      else
        QCoreApplication::sendEvent(list_, event);
      // Consumed, so the search field does not handle the key too.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace pimble
