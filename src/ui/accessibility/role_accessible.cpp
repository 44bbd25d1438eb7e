#include "ui/accessibility/role_accessible.h"

#include <QAbstractButton>
#include <QPointer>

#include "ui/accessibility/accessibility.h"

namespace pimble::accessibility {

RoleAccessible::RoleAccessible(QWidget* widget, QAccessible::Role role, bool single, bool menu)
    : WidgetAccessible(widget, role), single_(single), menu_(menu) {}

QAbstractButton* RoleAccessible::button() const {
  return qobject_cast<QAbstractButton*>(widget());
}

QAbstractButton* RoleAccessible::menuButton() const {
  return menu_ ? button() : nullptr;
}

QString RoleAccessible::text(QAccessible::Text t) const {
  // A button is named by its own text, as Qt names a button: asked of a
  // plain widget, Qt would name it by the section it sits in.
  if (auto* b = button(); t == QAccessible::Name && b != nullptr && b->accessibleName().isEmpty() &&
                          !b->text().isEmpty())
    return spokenText(b->text());
  return WidgetAccessible::text(t);
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> RoleAccessible::relations(
    QAccessible::Relation match) const {
  auto related = WidgetAccessible::relations(match);
  // One choice among the buttons of a named group is labelled by the
  // group, which is how a screen reader learns what the choice is for: it
  // reads a radio button's group from the button's own label, and a group
  // of no role of its own it does not read.
  QWidget* group = widget()->parentWidget();
  if ((match & QAccessible::Label) && role() == QAccessible::RadioButton && group != nullptr &&
      !group->accessibleName().isEmpty())
    related.append({QAccessible::queryAccessibleInterface(group), QAccessible::Label});
  return related;
}

QAccessible::State RoleAccessible::state() const {
  QAccessible::State s = WidgetAccessible::state();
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

int RoleAccessible::childCount() const {
  return single_ ? 0 : WidgetAccessible::childCount();
}

QAccessibleInterface* RoleAccessible::child(int index) const {
  return single_ ? nullptr : WidgetAccessible::child(index);
}

int RoleAccessible::indexOfChild(const QAccessibleInterface* child) const {
  return single_ ? -1 : WidgetAccessible::indexOfChild(child);
}

QStringList RoleAccessible::actionNames() const {
  QStringList names = WidgetAccessible::actionNames();
  if (auto* b = button(); b != nullptr && b->isEnabled()) {
    names.prepend(pressAction());
    if (menuButton() != nullptr) names.prepend(showMenuAction());
  }
  return names;
}

void RoleAccessible::doAction(const QString& action) {
  if (auto* b = menuButton();
      b != nullptr && (action == pressAction() || action == showMenuAction())) {
    // The menu runs a loop of its own until it closes, and the reader would
    // wait for its answer all that time: it opens once the request is
    // answered. (Qt's own answer for an instantly popping tool button lists
    // "show menu" and does nothing with it.)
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
  WidgetAccessible::doAction(action);
}

}  // namespace pimble::accessibility
