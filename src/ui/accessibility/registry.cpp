#include "ui/accessibility/registry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QWidget>

#include "ui/accessibility/accessibility.h"
#include "ui/accessibility/combo_box_accessible.h"
#include "ui/accessibility/role_accessible.h"

namespace pimble::accessibility {
namespace {

// How a widget marked by setRole and its kin is to be read, whatever its
// class.
const char* const roleMark = "pimbleAccessibleRole";
const char* const singleMark = "pimbleSingleElement";
const char* const menuMark = "pimbleMenuButton";

std::vector<Kind>& kinds() {
  static std::vector<Kind> all;
  return all;
}

QAccessibleInterface* factory(const QString& className, QObject* object) {
  if (!object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  // Qt asks for the widget's own class first, then for each class it is
  // made from: a mark or a kind of ours comes before Qt's answer for any
  // of them.
  if (className == QLatin1String(object->metaObject()->className())) {
    if (const QVariant role = object->property(roleMark); role.isValid())
      return new RoleAccessible(widget, QAccessible::Role(role.toInt()),
                                object->property(singleMark).toBool(),
                                object->property(menuMark).toBool());
    for (const Kind& kind : kinds())
      if (object->metaObject()->inherits(kind.type)) return kind.make(widget);
  }
  if (className == QLatin1String("QComboBox"))
    return new ComboBoxAccessible(static_cast<QComboBox*>(widget));
  // A plain widget, as Qt reads it, less its decorations. Windows keep
  // Qt's own answer.
  if (className == QLatin1String("QWidget") && !widget->isWindow())
    return new WidgetAccessible(widget);
  return nullptr;
}

}  // namespace

void install(std::vector<Kind> more) {
  static bool installed = false;
  if (installed) return;
  installed = true;
  kinds() = std::move(more);
  QAccessible::installFactory(factory);
}

void refresh(QWidget* widget) {
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void setRole(QWidget* widget, QAccessible::Role role) {
  widget->setProperty(roleMark, int(role));
  refresh(widget);
}

void setMenuButton(QAbstractButton* button) {
  button->setProperty(menuMark, true);
  setRole(button, QAccessible::ButtonMenu);
}

void setSingleElement(QWidget* widget, QAccessible::Role role) {
  widget->setProperty(singleMark, true);
  setRole(widget, role);
}

}  // namespace pimble::accessibility
