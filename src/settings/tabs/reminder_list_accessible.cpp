#include "settings/tabs/reminder_list_accessible.h"

#include <QCheckBox>
#include <QPointer>

#include "settings/tabs/reminder_list.h"

namespace pimble {
namespace {

// A text the list draws on a row of its own.
class ListTextAccessible : public QAccessibleInterface {
 public:
  ListTextAccessible(ReminderListWidget* list, const QPersistentModelIndex& index)
      : list_(list), index_(index) {}

  bool isValid() const override { return list_ != nullptr && index_.isValid(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return list_ != nullptr ? list_->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return list_ != nullptr ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return isValid() && t == QAccessible::Name ? index_.data().toString() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = list_->visualRect(index_);
    return {list_->viewport()->mapToGlobal(r.topLeft()), r.size()};
  }
  QAccessible::Role role() const override {
    return index_.data(ReminderListWidget::headingRole).toBool() ? QAccessible::Heading
                                                                 : QAccessible::StaticText;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid() || !list_->isVisible())
      s.invisible = true;
    else if (!list_->viewport()->rect().intersects(list_->visualRect(index_)))
      s.offscreen = true;
    return s;
  }

 private:
  QPointer<ReminderListWidget> list_;
  QPersistentModelIndex index_;
};

}  // namespace

ReminderListAccessible::ReminderListAccessible(ReminderListWidget* list)
    : WidgetAccessible(list, QAccessible::List) {}

ReminderListAccessible::~ReminderListAccessible() {
  for (const auto& [index, id] : texts_) QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* ReminderListAccessible::make(QWidget* list) {
  return new ReminderListAccessible(static_cast<ReminderListWidget*>(list));
}

ReminderListWidget* ReminderListAccessible::list() const {
  return static_cast<ReminderListWidget*>(widget());
}

int ReminderListAccessible::childCount() const {
  return list()->count();
}

QAccessibleInterface* ReminderListAccessible::child(int index) const {
  QListWidgetItem* item = list()->item(index);
  if (item == nullptr) return nullptr;
  if (QWidget* row = list()->itemWidget(item)) return QAccessible::queryAccessibleInterface(row);
  return textElement(index);
}

int ReminderListAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (int i = 0; i < childCount(); ++i)
    if (this->child(i) == child) return i;
  return -1;
}

QAccessibleInterface* ReminderListAccessible::childAt(int x, int y) const {
  QListWidgetItem* item = list()->itemAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
  return item != nullptr ? child(list()->row(item)) : nullptr;
}

QAccessibleInterface* ReminderListAccessible::textElement(int row) const {
  // Rows gone (the list filled anew) take their elements with them.
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->first.isValid()) {
      ++it;
    } else {
      QAccessible::deleteAccessibleInterface(it->second);
      it = texts_.erase(it);
    }
  }
  const QPersistentModelIndex index(list()->model()->index(row, 0));
  for (const auto& [known, id] : texts_)
    if (known == index) return QAccessible::accessibleInterface(id);
  auto* made = new ListTextAccessible(list(), index);
  texts_.emplace_back(index, QAccessible::registerAccessibleInterface(made));
  return made;
}

ReminderRowAccessible::ReminderRowAccessible(ReminderRow* row)
    : WidgetAccessible(row, QAccessible::ListItem) {}

QAccessibleInterface* ReminderRowAccessible::make(QWidget* row) {
  return new ReminderRowAccessible(static_cast<ReminderRow*>(row));
}

ReminderRow* ReminderRowAccessible::row() const {
  return static_cast<ReminderRow*>(widget());
}

QAccessibleInterface* ReminderRowAccessible::parent() const {
  ReminderListWidget* l = row()->list();
  return l != nullptr ? QAccessible::queryAccessibleInterface(l) : WidgetAccessible::parent();
}

int ReminderRowAccessible::childCount() const {
  return 1;
}

QAccessibleInterface* ReminderRowAccessible::child(int index) const {
  return index == 0 ? QAccessible::queryAccessibleInterface(row()->switchButton()) : nullptr;
}

int ReminderRowAccessible::indexOfChild(const QAccessibleInterface* child) const {
  return child != nullptr && child->object() == row()->switchButton() ? 0 : -1;
}

QString ReminderRowAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return row()->title();
  if (t == QAccessible::Description) return row()->every();
  return WidgetAccessible::text(t);
}

QAccessible::State ReminderRowAccessible::state() const {
  QAccessible::State s = WidgetAccessible::state();
  QListWidgetItem* i = row()->item();
  if (i == nullptr) return s;
  s.selectable = true;
  s.focusable = true;
  s.selected = i->isSelected();
  s.focused = row()->list()->hasFocus() && row()->list()->currentItem() == i;
  return s;
}

QStringList ReminderRowAccessible::actionNames() const {
  return row()->item() != nullptr ? QStringList{pressAction()} : QStringList{};
}

void ReminderRowAccessible::doAction(const QString& action) {
  if (action == pressAction())
    if (QListWidgetItem* i = row()->item()) row()->list()->setCurrentItem(i);
}

}  // namespace pimble
