#include "ui/accessibility/registry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QWidget>

#include "ui/accessibility/accessibility.h"
#include "ui/accessibility/combo_box_accessible.h"
#include "ui/accessibility/decoration.h"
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

// A widget that Qt's factory has been asked about: one whose answer Qt may
// hold.
const char* const askedMark = "pimbleAccessibleAsked";

bool holdsDecoration(const QWidget* widget) {
  return widget->findChild<Decoration*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

QAccessibleInterface* factory(const QString& className, QObject* object) {
  if (!object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  // Qt takes a widget out of its focus chain first thing as it destroys it
  // (only a window without children, alone in its chain, stays in; such a
  // window gets an answer here only if marked). From then on the widget
  // reads as a plain QWidget, and an answer made for it (its leave and
  // focus events ask for one) would outlive it in Qt's cache.
  if (widget->nextInFocusChain() == nullptr) return nullptr;
  // Qt asks for the widget's own class first, then for each class it is
  // made from: a mark or a kind of ours comes before Qt's answer for any
  // of them.
  if (className == QLatin1String(object->metaObject()->className())) {
    object->setProperty(askedMark, true);
    if (const QVariant role = object->property(roleMark); role.isValid())
      return new RoleAccessible(widget, QAccessible::Role(role.toInt()),
                                object->property(singleMark).toBool(),
                                object->property(menuMark).toBool());
    for (const Kind& kind : kinds())
      if (object->metaObject()->inherits(kind.type)) return kind.make(widget);
  }
  if (className == QLatin1String("QComboBox"))
    return new ComboBoxAccessible(static_cast<QComboBox*>(widget));
  // A plain widget that holds a decoration, as Qt reads it less the
  // decoration; any other plain widget, and every window, is Qt's.
  if (className == QLatin1String("QWidget") && !widget->isWindow() && holdsDecoration(widget))
    return new WidgetAccessible(widget);
  return nullptr;
}

}  // namespace

void install(std::vector<Kind> more) {
  kinds() = std::move(more);
  // Qt keeps a factory once, however often it is installed.
  QAccessible::installFactory(factory);
}

void refresh(QWidget* widget) {
  // Only an answer Qt holds is dropped: none is made here just to go.
  // (Qt makes answers without a bridge too: a widget that tells of a change
  // as it is built has one.)
  if (widget == nullptr || !widget->property(askedMark).toBool()) return;
  widget->setProperty(askedMark, QVariant());
  QAccessible::deleteAccessibleInterface(
      QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget)));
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
