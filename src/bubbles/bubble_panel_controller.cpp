#include "bubbles/bubble_panel_controller.h"

#include <QWindow>

#include "bubbles/bubble_content_widget.h"
#include "bubbles/bubble_panel.h"
#include "bubbles/bubble_placement.h"
#include "bubbles/bubble_text.h"
#include "bubbles/bubble_view.h"
#include "companion/window/close_request.h"
#include "companion/window/panel_keyboard.h"
#include "ui/accessibility/accessibility.h"
#include "ui/accessibility/announcer.h"

namespace pimble {

BubblePanelController::BubblePanelController(std::shared_ptr<CompanionAnchor> companion)
    : companion_(std::move(companion)),
      model_(std::make_unique<BubbleModel>()),
      panel_(std::make_unique<BubblePanel>()) {
  view_ = new BubbleView(*model_);
  panel_->setView(view_);
  // A window manager that places every new window itself (awesome) does so
  // a moment after it maps it, and honours a move of the window's own after
  // that: the bubble goes back beside the character once. Only once, for a
  // window manager that keeps windows where it puts them (sway).
  panel_->onMoved = [this] {
    // A pixel either way is a scaled screen's rounding.
    if (!keepPlace_ || (panel_->pos() - placed_.topLeft()).manhattanLength() <= 2) return;
    keepPlace_ = false;
    layoutNearCompanion();
  };
  redirectCloseRequests(*panel_, [this] { view_->dismiss(); });
  announcer_ = new accessibility::Announcer(panel_.get());
  panel_->onKey = [this] {
    if (onKey) onKey();
  };
}

BubblePanelController::~BubblePanelController() {
  // The keyboard stays: no bubble waits for the user's pause any more.
  PanelKeyboard::instance().cancelTypingPause();
}

BubblePanelController::Keyboard BubblePanelController::keyboardFor(const BubbleContent& content,
                                                                   bool screenReader) {
  if (content.isUserOpened()) return Keyboard::takes;
  return screenReader ? Keyboard::atPause : Keyboard::leaves;
}

void BubblePanelController::show(BubbleContent content, BubbleStyle style) {
  if (willShow) willShow();
  const Keyboard keyboard = keyboardFor(content, screenReader && screenReader());
  const BubbleContentWidget* before = view_->contentWidget();
  model_->setStyle(style);
  model_->setContent(std::move(content));
  view_->setReduceMotion(reduceMotion && reduceMotion());
  layoutNearCompanion();
  const bool first = !isShown_;
  if (first) {
    isShown_ = true;
    view_->resetAppearance();
    layoutNearCompanion();
    panel_->setWindowOpacity(1);
    if (companion_ != nullptr) panel_->setAlwaysOnTop(companion_->alwaysOnTop());
    // A window manager reads whether the window takes the keyboard as it
    // takes the window in.
    if (keyboard == Keyboard::takes)
      panel_->takeFocus();
    else
      panel_->refuseFocus();
    keepPlace_ = true;
    panel_->show();
    panel_->raise();
  }
  BubbleContentWidget* c = view_->contentWidget();
  // A bubble that has the keyboard keeps it, whatever replaces its content:
  // the user is answering in it.
  if (keyboard == Keyboard::takes || panel_->acceptsFocus()) {
    PanelKeyboard::instance().cancelTypingPause();
    panel_->takeFocus();
    // Only new content moves the keyboard, into it, where a screen reader
    // reads it as new; a refresh leaves it where the user put it.
    if (c != nullptr && c != before) c->focusFirstField();
  } else {
    if (c != before) announce();
    if (keyboard == Keyboard::atPause)
      PanelKeyboard::instance().atTypingPause([this] { takeAtPause(); });
    else
      PanelKeyboard::instance().cancelTypingPause();
  }
  if (first) view_->appear();
}

void BubblePanelController::announce() {
  const BubbleContentWidget* content = view_->contentWidget();
  if (content == nullptr) return;
  // Its texts as they read in the bubble: the title, then the rest.
  QStringList texts;
  for (const BubbleText* text : content->findChildren<BubbleText*>())
    if (text->isVisibleTo(content) && !text->text().isEmpty()) texts << text->text();
  if (texts.isEmpty()) return;
  const QString title = texts.takeFirst();
  announcer_->set(title, texts.join(QLatin1Char(' ')));
  announcer_->say();
}

void BubblePanelController::takeAtPause() {
  if (!isShown_ || panel_->acceptsFocus()) return;
  panel_->takeFocus();
  if (BubbleContentWidget* c = view_->contentWidget()) {
    // Said already as it came: no longer an alert, which a screen reader
    // reads whole as the keyboard enters it, it reads only the control the
    // keyboard comes to.
    accessibility::setRole(c, QAccessible::Client);
    c->focusFirstField();
  }
  // Nothing the user did asked for it: the keyboard is fetched once the
  // window is on screen.
  PanelKeyboard::instance().takeOnceShown(*panel_);
}

void BubblePanelController::hide() {
  if (!isShown_) return;
  isShown_ = false;
  PanelKeyboard::instance().cancelTypingPause();
  announcer_->quiet();
  // The answer being carried out may send the user to another
  // application: asked for before the bubble goes, a window manager goes
  // there straight, not first to the window before, as it does once the
  // active window goes.
  PanelKeyboard::instance().close(*panel_, [this](bool giveBack) {
    if (!isShown_) return unmap(giveBack);
    // Shown again meanwhile, by itself.
    if (giveBack && !panel_->acceptsFocus()) PanelKeyboard::instance().giveBack(*panel_);
  });
}

void BubblePanelController::unmap(bool giveBack) {
  // Back to the window the user was in, before the window manager picks
  // one (i3 and sway pick the character).
  if (giveBack) PanelKeyboard::instance().giveBack(*panel_);
  panel_->hide();
  panel_->refuseFocus();
}

void BubblePanelController::takeKeyboard() {
  if (isShown_) PanelKeyboard::instance().takeOnceShown(*panel_);
}

void BubblePanelController::layoutNearCompanion() {
  if (companion_ == nullptr) return;
  const std::optional<QRectF> frame = companion_->frame();
  if (!frame) return;
  const QRectF visible = companion_->visibleFrame().value_or(
      QRectF(0, 0, BubblePlacement::fallbackScreenWidth, BubblePlacement::fallbackScreenHeight));
  const BubblePlacement placed = BubblePlacement::place(*frame, visible, view_->fittingHeight());
  if (placed.tailOnLeading != model_->tailOnLeading()) {
    model_->setTailOnLeading(placed.tailOnLeading);
  }
  placed_ = companion_->toQt(placed.frame);
  panel_->setGeometry(placed_);
  panel_->update();
}

void BubblePanelController::setAlwaysOnTop(bool on) {
  panel_->setAlwaysOnTop(on);
}

}  // namespace pimble
