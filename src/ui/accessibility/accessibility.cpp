#include "ui/accessibility/accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace pimble::accessibility {
namespace {

const char* const roleProperty = "pimbleAccessibleRole";
const char* const singleProperty = "pimbleSingleElement";
const char* const menuProperty = "pimbleMenuButton";
const char* const comboProperty = "pimbleComboBox";
const char* const followedProperty = "pimbleChoiceFollowed";

// Qt's answer for a plain widget, with the role asked for. A button keeps
// its press, which does what a click does, and tells whether it is on.
class RoleAccessible : public QAccessibleWidget {
 public:
  RoleAccessible(QWidget* widget, QAccessible::Role role, bool single)
      : QAccessibleWidget(widget, role), single_(single) {}

  QString text(QAccessible::Text t) const override {
    // A button is named by its own text, as Qt names a button: asked of a
    // plain widget, Qt would name it by the section it sits in.
    if (auto* b = button(); t == QAccessible::Name && b != nullptr &&
                            b->accessibleName().isEmpty() && !b->text().isEmpty())
      return spokenText(b->text());
    return QAccessibleWidget::text(t);
  }

  // One choice among the buttons of a named group is labelled by the
  // group, which is how a screen reader learns what the choice is for: it
  // reads a radio button's group from the button's own label, and a group
  // of no role of its own it does not read.
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto related = QAccessibleWidget::relations(match);
    QWidget* group = widget()->parentWidget();
    if ((match & QAccessible::Label) && role() == QAccessible::RadioButton && group != nullptr &&
        !group->accessibleName().isEmpty())
      related.append({QAccessible::queryAccessibleInterface(group), QAccessible::Label});
    return related;
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (auto* b = menuButton()) {
      s.hasPopup = true;
      s.pressed = b->isDown();
    } else if (auto* b = button(); b != nullptr && b->isCheckable()) {
      if (role() == QAccessible::PageTab) {
        s.selectable = true;
        s.selected = b->isChecked();
      } else {
        s.checkable = true;
        s.checked = b->isChecked();
      }
    }
    return s;
  }

  int childCount() const override { return single_ ? 0 : QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    return single_ ? nullptr : QAccessibleWidget::child(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return single_ ? -1 : QAccessibleWidget::indexOfChild(child);
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (auto* b = button(); b != nullptr && b->isEnabled()) {
      names.prepend(pressAction());
      if (menuButton() != nullptr) names.prepend(showMenuAction());
    }
    return names;
  }
  void doAction(const QString& action) override {
    if (auto* b = menuButton();
        b != nullptr && (action == pressAction() || action == showMenuAction())) {
      QMetaObject::invokeMethod(
          b,
          [b = QPointer<QAbstractButton>(b)] {
            if (b != nullptr && b->isEnabled() && b->isVisible())
              QMetaObject::invokeMethod(b, "showMenu");
          },
          Qt::QueuedConnection);
      return;
    }
    auto* b = button();
    if (b != nullptr && action == pressAction()) {
      if (b->isEnabled()) b->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }
  QAbstractButton* menuButton() const {
    return widget()->property(menuProperty).toBool() ? button() : nullptr;
  }
  bool single_;
};

// A combo box that picks from its list (none here is editable) as Qt reads
// it (its choice as its name and value, its list as its child, its press
// opening the list), and its choice as its text too, where a screen reader
// looks for a closed box's value: Qt's bridge has no selection to offer it
// in the list. A new choice made with the keys is said as the list's row of
// that choice taking the focus, as screen readers follow a box whose list
// tells its selection. A row of the list that assistive technology
// selects, the list closed, is the user's choice, as a click on the row of
// the open list is.
class ComboAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
    Follower::attach(box);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == box()->view() ? 0 : -1;
  }

  QString text(QAccessible::Text t) const override {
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
        return QAccessibleWidget::text(t);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = box()->view()->isVisible();
    return s;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    if (box()->view()->isVisible())
      box()->hidePopup();
    else
      box()->showPopup();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // Its text, read only, without a caret or a selection.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    const QString shown = box()->currentText();
    start = std::clamp(start, 0, int(shown.size()));
    end = end < 0 ? int(shown.size()) : std::clamp(end, start, int(shown.size()));
    return shown.mid(start, end - start);
  }
  int characterCount() const override { return int(box()->currentText().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

  // Follows a box's choice for assistive technology, once per box.
  class Follower : public QObject {
   public:
    static void attach(QComboBox* box) {
      if (box->property(followedProperty).toBool()) return;
      box->setProperty(followedProperty, true);
      new Follower(box);
    }

   protected:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress && !keyed_) {
        // A change made by this key, while it is handled, and no later
        // one: the list that closes on Return reports its choice
        // afterwards, the keyboard back on the box already.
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
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (!object->isWidgetType()) return nullptr;
  if (object->property(comboProperty).toBool()) {
    if (auto* box = qobject_cast<QComboBox*>(object)) return new ComboAccessible(box);
  }
  const QVariant role = object->property(roleProperty);
  if (!role.isValid()) return nullptr;
  return new RoleAccessible(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()),
                            object->property(singleProperty).toBool());
}

}  // namespace

void setRole(QWidget* widget, QAccessible::Role role) {
  useFactory(factory);
  widget->setProperty(roleProperty, int(role));
  answerAnew(widget);
}

void setComboBox(QComboBox* box) {
  useFactory(factory);
  box->setProperty(comboProperty, true);
  answerAnew(box);
}

void setMenuButton(QAbstractButton* button) {
  button->setProperty(menuProperty, true);
  setRole(button, QAccessible::ButtonMenu);
}

void setSingleElement(QWidget* widget, QAccessible::Role role) {
  widget->setProperty(singleProperty, true);
  setRole(widget, role);
}

void announce(QWidget* notification) {
  // A screen reader speaks a notification as it turns to showing: one that
  // shows already turns so again.
  if (notification->isVisible()) notification->hide();
  notification->show();
}

QString pageText(const QWidget* page) {
  QStringList sentences;
  for (const QLabel* label : page->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(page)) continue;
    // A label of a control is said with the control; one of a value shown
    // as text says what the value is.
    if (label->buddy() != nullptr && qobject_cast<QLabel*>(label->buddy()) == nullptr) continue;
    // As the label reads on its own: rich text as plain words.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label));
    QString text = (read != nullptr ? read->text(QAccessible::Name) : label->text()).simplified();
    if (text.isEmpty()) continue;
    // Each its own sentence, so that a voice pauses between them.
    static const QString ends = QStringLiteral(".!?:…");
    if (!ends.contains(text.back())) text += QLatin1Char('.');
    sentences << text;
  }
  return sentences.join(QLatin1Char(' '));
}

void sayFocusAnew(QWidget* focused) {
  if (!focused->hasFocus()) return;
  // A new element to the reader: one the keyboard has not been on.
  answerAnew(focused);
  QAccessibleEvent event(focused, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

QString spokenText(const QString& text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == QLatin1Char('&')) {
      if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) plain += text.at(++i);
      continue;
    }
    plain += text.at(i);
  }
  return plain;
}

void useFactory(QAccessible::InterfaceFactory factory) {
  static QList<QAccessible::InterfaceFactory> installed;
  if (installed.contains(factory)) return;
  installed.append(factory);
  QAccessible::installFactory(factory);
}

void answerAnew(QWidget* widget) {
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace pimble::accessibility
