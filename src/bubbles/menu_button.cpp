/*
 * Gives MenuButton its own accessibility interface. A factory registered on the first construction
 * answers for MenuButton objects: it reports a menu button with a popup, names it from its text
 * when no name is set, and turns the press and show-menu actions into a deferred showMenu. The
 * constructor also drops any plain interface Qt made earlier and sets instant popup.
 */
#include "bubbles/menu_button.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>

namespace pimble {
namespace {

class MenuButtonAccessible : public QAccessibleWidget {
 public:
  explicit MenuButtonAccessible(MenuButton* button)
      : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

  QString text(QAccessible::Text t) const override {
    QString s = QAccessibleWidget::text(t);
    // Mnemonic markers are removed: "&Menu" is read as "Menu".
    if (t == QAccessible::Name && s.isEmpty())
      s = QString(button()->text()).remove(QLatin1Char('&'));
    return s;
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.hasPopup = true;
    s.pressed = button()->isDown();
    return s;
  }

  QStringList actionNames() const override {
    QStringList names;
    // These two actions are offered only while the button is enabled, ahead of the base actions.
    if (button()->isEnabled()) names << showMenuAction() << pressAction();
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction())
      return QAccessibleWidget::doAction(action);
    if (!button()->isEnabled()) return;
    // A zero-delay timer lets doAction return before the menu's loop starts. The QPointer covers a
    // button deleted meanwhile, and enabled and visible are checked again when the timer fires.
    QTimer::singleShot(0, button(), [b = QPointer<QToolButton>(button())] {
      if (b != nullptr && b->isEnabled() && b->isVisible()) b->showMenu();
    });
  }

 private:
  QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
  // Any other class name gets nullptr, so it falls to Qt's other factories.
  if (className != QLatin1String(MenuButton::staticMetaObject.className())) return nullptr;
  return new MenuButtonAccessible(static_cast<MenuButton*>(object));
}

}  // namespace

MenuButton::MenuButton(QWidget* parent) : QToolButton(parent) {
  // A function-local static, so the factory is installed once per process.
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
  // An answer Qt made while the button was built, as a plain tool button,
  // is dropped: the next question makes this one.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
  // Deleted by its id, so the next query builds the interface through the factory.
  if (made != nullptr && dynamic_cast<MenuButtonAccessible*>(made) == nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  setPopupMode(QToolButton::InstantPopup);
}

}  // namespace pimble
