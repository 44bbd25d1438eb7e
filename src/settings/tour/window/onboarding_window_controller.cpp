/*
 * Builds one tour run: a top-level window that reports its own closing holds the onboarding view,
 * and three routes end in `finish` (the pages' finish action, closing the window, and Ctrl+W).
 * `finish` hides the window and reports once. Both callbacks capture a guarded pointer, so they do
 * nothing once the controller is gone. The state's awareness and open-at-login wishes are set
 * before the view is built with that state.
 */
#include "settings/tour/window/onboarding_window_controller.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include "settings/form/button_keys.h"
#include "settings/form/settings_form.h"
#include "settings/form/wheel_guard.h"
#include "settings/tour/tour_look.h"
#include "settings/tour/window/onboarding_poses.h"
#include "settings/tour/window/onboarding_view.h"
#include "state/app_model.h"

namespace pimble {

namespace {
// The tour's window: closing it is reported before it hides.
class TourWindow : public QWidget {
 public:
  TourWindow()
      // Only a close button: the window neither minimizes nor resizes.
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {}
  std::function<void()> onClose;

 protected:
  // Accepting keeps the close going; `finish` then reports skipped = true, or does nothing after
  // an earlier finish or `abandon`.
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (onClose) onClose();
  }
};
}  // namespace

OnboardingWindowController::OnboardingWindowController(
    AppModel& model, OnboardingActions actions, std::function<LaunchAtLogin::Status()> loginStatus,
    QObject* parent)
    : QObject(parent) {
  // The pages reach the end of the tour through this controller, and only
  // while it lives.
  QPointer<OnboardingWindowController> self(this);
  // Whatever `finish` the caller put in `actions` is overwritten here before the actions reach the
  // view.
  actions.finish = [self](bool skipped) {
    if (self) self->finish(skipped);
  };

  auto window = std::make_unique<TourWindow>();
  window->setObjectName(QStringLiteral("tourWindow"));
  window->setWindowTitle(QStringLiteral("Welcome to Pimble Glimmet"));
  window->setAttribute(Qt::WA_QuitOnClose, false);
  tour::useAccent(window.get());
  window->onClose = [self] {
    if (self) self->finish(true);
  };

  // On a first tour (`onboardingCompleted` false) open-at-login starts on; on a later one it
  // follows the live login status, and an empty `loginStatus` counts as off.
  state_.setWantsAwareness(model.settings().awareness.isEnabled);
  state_.setOpenAtLogin(!model.settings().onboardingCompleted ||
                        (loginStatus && loginStatus() == LaunchAtLogin::Status::enabled));

  view_ = new OnboardingView(model, state_, std::move(actions), OnboardingPoses::render(),
                             window.get());
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // The view's own size, which it keeps fixed.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  auto* close = new QShortcut(QKeySequence(QStringLiteral("Ctrl+W")), window.get());
  // Ctrl+W goes through `close()`, so `closeEvent` reports the tour as skipped.
  connect(close, &QShortcut::activated, window.get(), &QWidget::close);
  auto* quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), window.get());
  connect(quit, &QShortcut::activated, this, [this] {
    if (onQuit) onQuit();
  });

  WheelGuard::install(window.get());
  ButtonKeys::install(window.get());
  // The window has no Qt parent, so this pointer alone deletes it, together with the view and
  // shortcuts, when the controller goes.
  window_ = std::move(window);
  form::centreOnScreen(window_.get());
}

OnboardingWindowController::~OnboardingWindowController() = default;

void OnboardingWindowController::show() {
  // Clearing only the minimized bit keeps any other window state.
  if (window_->isMinimized())
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void OnboardingWindowController::finish(bool skipped) {
  // Repeated calls, and any after `abandon`, stop here, so `onFinish` runs at most once.
  if (finished_) return;
  finished_ = true;
  window_->hide();
  // Nothing touches the controller after this call, so the handler may let the controller go.
  if (onFinish) onFinish(skipped);
}

}  // namespace pimble
