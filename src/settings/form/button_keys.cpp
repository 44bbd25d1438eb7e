#include "settings/form/button_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include "settings/form/window_filter.h"

namespace pimble::ButtonKeys {
namespace {

constexpr const char* keyedProperty = "pimbleReturnPresses";

// A button read as a push button: a check box, a radio button or a
// segment that stays chosen is toggled by Space alone.
QAbstractButton* pushButton(QObject* watched) {
  auto* b = qobject_cast<QAbstractButton*>(watched);
  if (b == nullptr || b->isCheckable() || !b->isEnabled()) return nullptr;
  if (qobject_cast<QPushButton*>(b) == nullptr && qobject_cast<QToolButton*>(b) == nullptr)
    return nullptr;
  return b->window()->property(keyedProperty).toBool() ? b : nullptr;
}

// The buttons of every window that asked, wherever they were created: the
// application sees their keys before they do.
class Filter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
      return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    QAbstractButton* button = pushButton(watched);
    if (button == nullptr) return false;
    // The button takes the key before a shortcut of the window does.
    if (type == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    QKeyEvent space(type, Qt::Key_Space, key->modifiers(), QStringLiteral(" "), key->isAutoRepeat(),
                    key->count());
    QCoreApplication::sendEvent(button, &space);
    event->accept();
    return true;
  }
};

}  // namespace

void install(QWidget* window) {
  form::serveWindow<Filter>(window, keyedProperty);
}

}  // namespace pimble::ButtonKeys
