#include "system/accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

namespace pimble::accessibility {
namespace {

const char* const roleProperty = "pimbleAccessibleRole";
const char* const singleProperty = "pimbleSingleElement";
const char* const menuProperty = "pimbleMenuButton";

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

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (!object->isWidgetType()) return nullptr;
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
