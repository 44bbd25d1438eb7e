#include "system/accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace pimble::accessibility {
namespace {

const char* const roleProperty = "pimbleAccessibleRole";
const char* const singleProperty = "pimbleSingleElement";

// Qt's answer for a plain widget, with the role asked for. A button keeps
// its press, which does what a click does, and tells whether it is on.
class RoleAccessible : public QAccessibleWidget {
 public:
  RoleAccessible(QWidget* widget, QAccessible::Role role, bool single)
      : QAccessibleWidget(widget, role), single_(single) {}

  QString text(QAccessible::Text t) const override {
    QString s = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && s.isEmpty()) {
      if (auto* b = button()) s = QString(b->text()).remove(QLatin1Char('&'));
    }
    return s;
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (auto* b = button(); b != nullptr && b->isCheckable()) {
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
    if (auto* b = button(); b != nullptr && b->isEnabled()) names.prepend(pressAction());
    return names;
  }
  void doAction(const QString& action) override {
    auto* b = button();
    if (b != nullptr && action == pressAction()) {
      if (b->isEnabled()) b->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }
  bool single_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (!object->isWidgetType()) return nullptr;
  const QVariant role = object->property(roleProperty);
  if (!role.isValid()) return nullptr;
  return new RoleAccessible(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()),
                            object->property(singleProperty).toBool());
}

void installFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

}  // namespace

void setRole(QWidget* widget, QAccessible::Role role) {
  installFactory();
  widget->setProperty(roleProperty, int(role));
  // Qt makes a widget's answer as soon as the widget tells of a change
  // (a button of its text, in its constructor) and keeps it: one made
  // before the role was given is dropped, and made again on demand.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
  if (made != nullptr && dynamic_cast<RoleAccessible*>(made) == nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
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

}  // namespace pimble::accessibility
