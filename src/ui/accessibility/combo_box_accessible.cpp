#include "ui/accessibility/combo_box_accessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QTimer>
#include <algorithm>

namespace pimble::accessibility {
namespace {

// Follows a box's choice for assistive technology, once per box.
class Follower : public QObject {
  Q_OBJECT

 public:
  static void attach(QComboBox* box) {
    if (box->findChild<Follower*>(QString(), Qt::FindDirectChildrenOnly) == nullptr)
      new Follower(box);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && !keyed_) {
      // A change made by this key, while it is handled, and no later one:
      // the list that closes on Return reports its choice afterwards, the
      // keyboard back on the box already.
      keyed_ = true;
      QTimer::singleShot(0, this, [this] { keyed_ = false; });
    }
    return false;
  }

 private:
  explicit Follower(QComboBox* box) : QObject(box), box_(box), list_(box->view()) {
    box->installEventFilter(this);
    connect(box, &QComboBox::currentIndexChanged, this, &Follower::changed);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Follower::takeChoice);
  }

  void changed(int row) {
    if (!keyed_ || row < 0 || !box_->hasFocus() || list_->isVisible()) return;
    // Qt tells of a list's new current row as taking the focus, a hidden
    // list's too: the list follows the choice, and its row is said.
    list_->selectionModel()->setCurrentIndex(
        box_->model()->index(row, box_->modelColumn(), box_->rootModelIndex()),
        QItemSelectionModel::ClearAndSelect);
  }

  void takeChoice() {
    // While the list shows, its selection follows the pointer and the
    // arrow keys, and chooses nothing.
    if (list_->isVisible()) return;
    const QModelIndexList chosen = list_->selectionModel()->selectedIndexes();
    if (chosen.size() != 1 || chosen.front().row() == box_->currentIndex()) return;
    const int row = chosen.front().row();
    box_->setCurrentIndex(row);
    emit box_->activated(row);
    emit box_->textActivated(box_->itemText(row));
  }

  QComboBox* box_;
  QAbstractItemView* list_;
  bool keyed_ = false;
};

}  // namespace

ComboBoxAccessible::ComboBoxAccessible(QComboBox* box)
    : WidgetAccessible(box, QAccessible::ComboBox) {
  Follower::attach(box);
}

QComboBox* ComboBoxAccessible::box() const {
  return static_cast<QComboBox*>(widget());
}

void* ComboBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return WidgetAccessible::interface_cast(type);
}

int ComboBoxAccessible::childCount() const {
  return 1;
}

QAccessibleInterface* ComboBoxAccessible::child(int index) const {
  return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
}

int ComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
  return child != nullptr && child->object() == box()->view() ? 0 : -1;
}

QString ComboBoxAccessible::text(QAccessible::Text t) const {
  switch (t) {
    case QAccessible::Name:
    case QAccessible::Value:
      return box()->currentText();
    case QAccessible::Description:
      // Its tooltip shows its choice, said already as its value.
      return box()->accessibleDescription();
    case QAccessible::Accelerator:
      return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
    default:
      return WidgetAccessible::text(t);
  }
}

QAccessible::State ComboBoxAccessible::state() const {
  QAccessible::State s = WidgetAccessible::state();
  s.expandable = true;
  s.expanded = box()->view()->isVisible();
  return s;
}

QStringList ComboBoxAccessible::actionNames() const {
  return {showMenuAction(), pressAction()};
}

void ComboBoxAccessible::doAction(const QString& action) {
  if (action != showMenuAction() && action != pressAction()) return;
  if (box()->view()->isVisible())
    box()->hidePopup();
  else
    box()->showPopup();
}

void ComboBoxAccessible::selection(int, int* start, int* end) const {
  *start = *end = 0;
}

QString ComboBoxAccessible::text(int start, int end) const {
  const QString shown = box()->currentText();
  start = std::clamp(start, 0, int(shown.size()));
  end = end < 0 ? int(shown.size()) : std::clamp(end, start, int(shown.size()));
  return shown.mid(start, end - start);
}

int ComboBoxAccessible::characterCount() const {
  return int(box()->currentText().size());
}

QString ComboBoxAccessible::attributes(int, int* start, int* end) const {
  *start = 0;
  *end = characterCount();
  return {};
}

}  // namespace pimble::accessibility

#include "combo_box_accessible.moc"
