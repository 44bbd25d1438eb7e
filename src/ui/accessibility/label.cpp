#include "ui/accessibility/label.h"

#include <QLabel>
#include <QPointer>

#include "ui/accessibility/accessibility.h"
#include "ui/accessibility/registry.h"

namespace pimble::accessibility {
namespace {

// The tie of a title that is no QLabel to its control: a child of the
// title, gone with it, that forgets a control gone first. A title that
// only shows (another label names the control) names it not.
class Tie : public QObject {
  Q_OBJECT

 public:
  Tie(QWidget* title, QWidget* control, bool names)
      : QObject(title), control(control), names(names) {}
  QPointer<QWidget> control;
  bool names;
};

const Tie* tieOf(const QWidget* title) {
  return title->findChild<Tie*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

void setLabel(QWidget* control, QWidget* title, const QString& spoken) {
  if (!spoken.isEmpty()) {
    auto* name = new QLabel(spoken, control->parentWidget());
    name->setObjectName(control->objectName() + QStringLiteral("Title"));
    name->hide();
    name->setBuddy(control);
  }
  if (auto* label = qobject_cast<QLabel*>(title); label != nullptr && spoken.isEmpty()) {
    label->setBuddy(control);
  } else {
    delete tieOf(title);
    new Tie(title, control, spoken.isEmpty());
  }
  refresh(title);
  refresh(control);
}

QWidget* labelledControl(const QWidget* title) {
  if (const Tie* tie = tieOf(title)) return tie->control;
  if (auto* label = qobject_cast<const QLabel*>(title)) return label->buddy();
  return nullptr;
}

QList<QWidget*> titlesOf(const QWidget* control) {
  QList<QWidget*> titles;
  const QWidget* parent = control->parentWidget();
  if (parent == nullptr) return titles;
  // Among its siblings, as Qt looks for a control's buddy labels.
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w == nullptr) continue;
    const Tie* tie = tieOf(w);
    if (tie != nullptr && tie->names && tie->control == control) titles.append(w);
  }
  return titles;
}

}  // namespace pimble::accessibility

#include "label.moc"
