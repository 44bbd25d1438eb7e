#include "ui/accessibility/announcer.h"

#include "ui/accessibility/accessibility.h"

namespace pimble::accessibility {

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(0, 0, 0, 0);
  hide();
  setRole(this, QAccessible::Notification);
}

void Announcer::set(const QString& line, const QString& details) {
  setAccessibleName(line);
  setAccessibleDescription(details);
}

void Announcer::say() {
  // A screen reader speaks a notification as it turns to showing: one that
  // shows already turns so again.
  if (isVisible()) hide();
  show();
}

void Announcer::quiet() {
  hide();
}

}  // namespace pimble::accessibility
