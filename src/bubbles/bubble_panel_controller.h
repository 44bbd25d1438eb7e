#pragma once

#include <QRect>
#include <functional>
#include <memory>

#include "bubbles/bubble_content.h"
#include "bubbles/bubble_model.h"
#include "bubbles/companion_anchor.h"

namespace pimble {
namespace accessibility {
class Announcer;
}

class BubblePanel;
class BubbleView;

// Shows the speech bubble beside the character, hides it, and keeps it in
// place while the character moves. One lives for the whole process; its
// model carries the user's answers to the owner.
class BubblePanelController {
 public:
  explicit BubblePanelController(std::shared_ptr<CompanionAnchor> companion);
  ~BubblePanelController();
  BubblePanelController(const BubblePanelController&) = delete;
  BubblePanelController& operator=(const BubblePanelController&) = delete;

  BubbleModel& model() { return *model_; }
  BubblePanel& panel() { return *panel_; }
  BubbleView& view() { return *view_; }
  bool isShown() const { return isShown_; }

  // Called at the start of every show, also of one that refreshes a
  // bubble already on screen.
  std::function<void()> willShow;
  // Whether the desktop asks for reduced motion; empty: it does not.
  std::function<bool()> reduceMotion;
  // Whether a screen reader is on; empty: none is.
  std::function<bool()> screenReader;
  // The user pressed a key in the bubble.
  std::function<void()> onKey;

  // Who takes the keyboard, decided here alone (a click on the bubble
  // always gives it). Content the user asked for takes it as it shows: they
  // are answering in it. Content that comes by itself leaves it where it is,
  // so that it takes no key the user is typing, and is said as it comes to
  // any screen reader listening. With a screen reader on, whose user answers
  // by keys alone, it takes the keyboard at the user's first pause in
  // typing. Only the desktop's word says one is on: under a screen reader
  // started by hand the bubble is heard and the keyboard stays.
  enum class Keyboard { takes, atPause, leaves };
  static Keyboard keyboardFor(const BubbleContent& content, bool screenReader);

  // Shows `content` in `style`, its keyboard as keyboardFor says. A bubble
  // already shown is refreshed in place, without a new pop-in, and keeps
  // the keyboard if it has it.
  void show(BubbleContent content, BubbleStyle style);
  void hide();
  // The user opened the shown bubble, perhaps from another program's window
  // (the intention shortcut, the tray's menu): it takes the keyboard itself
  // once on screen.
  void takeKeyboard();
  // Places the bubble beside the character again; the owner calls this on
  // every geometry change of the character's window.
  void layoutNearCompanion();
  // Floats above other windows as the character does.
  void setAlwaysOnTop(bool on);

 private:
  void unmap(bool giveBack);
  // Says the new content that came without the keyboard.
  void announce();
  // The user paused in typing: the bubble that waited for it takes the keyboard.
  void takeAtPause();

  std::shared_ptr<CompanionAnchor> companion_;
  std::unique_ptr<BubbleModel> model_;
  std::unique_ptr<BubblePanel> panel_;
  BubbleView* view_ = nullptr;                     // owned by the panel
  accessibility::Announcer* announcer_ = nullptr;  // owned by the panel
  bool isShown_ = false;
  // Where the bubble was put, and whether a window manager's move away from
  // there, once after showing, is still to be undone.
  QRect placed_;
  bool keepPlace_ = false;
};

}  // namespace pimble
