// Every action assistive technology can do on a control of the settings
// window, done through Qt's own interfaces, does what a click on the
// control (for an increase or a decrease it lists, its Up or Down key)
// does: the same settings, reminders and commands, the same tab, the same
// menu or dialog, and the window showing the same afterwards. The increase
// and decrease Qt's bridge makes of every value are done through the bridge
// itself, on every field, in the screen reader's tests
// (app/screen_reader_settings_test).
#include <QAccessible>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "settings/settings_fixture.h"
#include "settings/tabs/reminder_editor.h"
#include "settings/tabs/reminders_settings_view.h"
#include "settings/window/settings_window_controller.h"
#include "support/accessible_walk.h"
#include "system/desktop/launch_at_login.h"

namespace pimble {
namespace {

// What the element lists that it can do. Taking the focus is left out: it
// changes nothing.
QStringList actions(QAccessibleInterface* e) {
  QStringList names = e->actionInterface() ? e->actionInterface()->actionNames() : QStringList{};
  names.removeAll(QAccessibleActionInterface::setFocusAction());
  return names;
}

bool isStep(const QString& name) {
  return name == QAccessibleActionInterface::increaseAction() ||
         name == QAccessibleActionInterface::decreaseAction();
}

class AccessibleActionsTest : public testing::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    running({{"org.mozilla.firefox", "Firefox"}});
    // Every optional row shown: a personal reminder (chosen, so Remove can
    // be pressed), watched applications, the schedule, the bedtime, the
    // cape's colours, the greeting's preview, the pause's Resume.
    model().addCustomReminder();
    model().watch(ReturnTarget{"org.videolan.VLC", "VLC"});
    model().watch(ReturnTarget{"com.discordapp.Discord", "Discord"});
    changeSettings([](AppSettings& s) {
      s.modes.schedule.isEnabled = s.modes.bedtime.isEnabled = true;
      s.showCape = true;
      s.tinyMessages = TinyMessages::greetings;
    });
    model().setPausedUntil(model().now() + Seconds(1800));
    controller_ = std::make_unique<SettingsWindowController>(model());
    controller_->show(SettingsTab::reminders);
    reminders()->select(model().reminders().back().id);
    // Menus and dialogs that come up are noted and closed, also from
    // within a menu's own loop.
    closer_.setInterval(1);
    QObject::connect(&closer_, &QTimer::timeout, [this] { noteWhatCameUp(); });
  }

  void noteWhatCameUp() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      shown_ << QString::fromLatin1(popup->metaObject()->className());
      if (auto* menu = qobject_cast<QMenu*>(popup))
        for (QAction* a : menu->actions()) shown_ << a->text();
      popup->close();
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown_ << modal->objectName();
      modal->close();
    }
  }

  QWidget* window() { return controller_->window(); }
  RemindersSettingsView* reminders() {
    return static_cast<RemindersSettingsView*>(controller_->page(SettingsTab::reminders));
  }
  QToolButton* disclosure() {
    return controller_->page(SettingsTab::awareness)->findChild<QToolButton*>("whatPimbleLooksAt");
  }
  static bool loginItem() { return LaunchAtLogin::status() == LaunchAtLogin::Status::enabled; }

  // Runs `act`, lets what it started finish (a press shown pressed first,
  // a menu opened once the caller has its answer), and says what came of
  // it: what was stored, called and shown, and what the window shows now.
  // Reminders made anew have identifiers of their own, left out.
  std::string after(const std::function<void()>& act) {
    QApplication::setActiveWindow(window());
    calls.clear();
    shown_.clear();
    closer_.start();
    act();
    QCoreApplication::processEvents();
    testing::waitForPressesLetGo(window());
    QCoreApplication::processEvents();
    // What came up at once (a combo box's list) is noted here too: on a
    // busy machine the closer need not have run since.
    noteWhatCameUp();
    closer_.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<Reminder> listed = model().reminders();
    QStringList seen = shown_;
    seen << QString::fromLatin1(rawValue(controller_->currentTab()).data())
         << QString::number(loginItem())
         << QString::number(reminders()->detail() == static_cast<QWidget*>(reminders()->editor()));
    for (size_t i = 0; i < listed.size(); ++i) {
      if (reminders()->selection() == listed[i].id) seen << QStringLiteral("selected %1").arg(i);
      listed[i].id = Uuid{};
    }
    for (const std::string& call : calls) seen << QString::fromStdString(call);
    for (QWidget* w : window()->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(window())) continue;
      if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
        seen << w->objectName() + w->accessibleName() + QString::number(b->isChecked());
      else if (auto* c = qobject_cast<QComboBox*>(w))
        seen << w->objectName() + QString::number(c->currentIndex());
      else if (auto* f = qobject_cast<QAbstractSpinBox*>(w))
        seen << w->objectName() + f->text();
    }
    return model().settings().toJson().dump() + "\n" + encodeValue(listed).dump() + "\n" +
           seen.join(QLatin1Char('\n')).toStdString();
  }

  // The click on the element (on a button near its leading edge, where a
  // check box has its box), or the key of a step.
  void byHand(QAccessibleInterface* e, const QString& action) {
    auto* w = qobject_cast<QWidget*>(e->object());
    QPoint at;
    if (w == nullptr) {
      at = window()->mapFromGlobal(e->rect().center());
      w = window()->childAt(at);
      at = w->mapFrom(window(), at);
    } else if (isStep(action)) {
      return QTest::keyClick(
          w, action == QAccessibleActionInterface::increaseAction() ? Qt::Key_Up : Qt::Key_Down);
    } else {
      at = qobject_cast<QAbstractButton*>(w) ? QPoint(std::min(8, w->width() / 2), w->height() / 2)
                                             : w->rect().center();
    }
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
  }

  // Each action of each element of the window's tree as it stands, against
  // its click or key; the page tabs, met on every page, only `withTabs`.
  int compareAll(bool withTabs) {
    // Elements by their children's indices from the window down: looked up
    // anew after every change, which may make their widgets again.
    using testing::ChildPath;
    const auto element = [&](const ChildPath& path) {
      return testing::at(QAccessible::queryAccessibleInterface(window()), path);
    };
    std::vector<ChildPath> paths;
    testing::walk(QAccessible::queryAccessibleInterface(window()),
                  [&](QAccessibleInterface* c, const ChildPath& path) {
                    if (c->state().invisible || c->role() == QAccessible::ScrollBar) return false;
                    if (!actions(c).isEmpty()) paths.push_back(path);
                    return withTabs || c->role() != QAccessible::PageTabList;
                  });
    int compared = 0;
    for (const ChildPath& path : paths) {
      const AppSettings settings = model().settings();
      const std::vector<Reminder> listed = model().reminders();
      const std::optional<Uuid> selected = reminders()->selection();
      const bool login = loginItem(), disclosed = disclosure()->isChecked();
      const SettingsTab tab = controller_->currentTab();
      const auto restore = [&] {
        model().setSettings(settings);
        model().setReminders(listed);
        if (loginItem() != login) {
          LaunchAtLogin::set(login);
          controller_->loginItemChanged();
        }
        disclosure()->setChecked(disclosed);
        controller_->selection().setTab(tab);
        reminders()->select(selected);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      };
      QAccessibleInterface* e = element(path);
      const QString what =
          e->text(QAccessible::Name) + QStringLiteral(" (%1) ").arg(testing::roleName(e->role()));
      for (const QString& action : actions(e)) {
        const ::testing::ScopedTrace trace(__FILE__, __LINE__, (what + action).toStdString());
        // A step goes to the field with the keyboard in it, as Tab leaves it.
        const auto act = [&](const std::function<void(QAccessibleInterface*)>& how) {
          return after([&] {
            QAccessibleInterface* on = element(path);
            if (isStep(action) && on->object() != nullptr)
              static_cast<QWidget*>(on->object())->setFocus(Qt::TabFocusReason);
            how(on);
          });
        };
        const std::string acted =
            act([&](QAccessibleInterface* on) { on->actionInterface()->doAction(action); });
        restore();
        const std::string clicked = act([&](QAccessibleInterface* on) { byHand(on, action); });
        restore();
        EXPECT_EQ(acted, clicked);
        ++compared;
      }
    }
    return compared;
  }

  std::unique_ptr<SettingsWindowController> controller_;
  QTimer closer_;
  QStringList shown_;
};

TEST_F(AccessibleActionsTest, EveryActionOfEveryControlDoesWhatItsClickOrKeyDoes) {
  int compared = 0;
  for (SettingsTab tab : allSettingsTabs) {
    const ::testing::ScopedTrace trace(__FILE__, __LINE__, rawValue(tab).data());
    controller_->selection().setTab(tab);
    compared += compareAll(tab == allSettingsTabs.front());
  }
  // Tabs, switches, segments, swatches, days, menus, lists, fields, rows
  // and buttons: well over a hundred.
  EXPECT_GT(compared, 150);
}

}  // namespace
}  // namespace pimble
