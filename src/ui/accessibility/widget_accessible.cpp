#include "ui/accessibility/widget_accessible.h"

#include <QFocusFrame>
#include <QMenu>

#include "ui/accessibility/decoration.h"
#include "ui/accessibility/label.h"

namespace pimble::accessibility {

WidgetAccessible::WidgetAccessible(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

const QList<QWidget*>& WidgetAccessible::elements() const {
  // The widget's list of children is shared with the copy kept here until
  // a child comes, goes or moves, which makes the widget a list of its own.
  const QObjectList& children = widget()->children();
  if (children_.isSharedWith(children) && !children.isEmpty()) return elements_;
  children_ = children;
  elements_.clear();
  for (QObject* o : children) {
    auto* w = qobject_cast<QWidget*>(o);
    // The children Qt counts for a widget (no windows, menus or its own
    // helpers), and none that only decorates.
    if (w == nullptr || w->isWindow() || qobject_cast<QFocusFrame*>(w) != nullptr ||
        qobject_cast<QMenu*>(w) != nullptr || qobject_cast<Decoration*>(w) != nullptr)
      continue;
    const QString name = w->objectName();
    if (name == QLatin1String("qt_rubberband") || name == QLatin1String("qt_spinbox_lineedit"))
      continue;
    elements_.append(w);
  }
  return elements_;
}

int WidgetAccessible::childCount() const {
  return int(elements().size());
}

QAccessibleInterface* WidgetAccessible::child(int index) const {
  const QList<QWidget*>& all = elements();
  return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all.at(index))
                                          : nullptr;
}

int WidgetAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (child == nullptr || !child->object() || !child->object()->isWidgetType()) return -1;
  return int(elements().indexOf(static_cast<QWidget*>(child->object())));
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> WidgetAccessible::relations(
    QAccessible::Relation match) const {
  auto related = QAccessibleWidget::relations(match);
  if (match & QAccessible::Label)
    for (QWidget* title : titlesOf(widget()))
      related.append({QAccessible::queryAccessibleInterface(title), QAccessible::Label});
  if (match & QAccessible::Labelled) {
    if (QWidget* control = labelledControl(widget()))
      related.append({QAccessible::queryAccessibleInterface(control), QAccessible::Labelled});
  }
  return related;
}

}  // namespace pimble::accessibility
