#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <map>

#include "models/character/glimmet_state.h"
#include "settings/tour/onboarding_actions.h"
#include "settings/tour/onboarding_step.h"

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;

namespace pimble {

namespace accessibility {
class Announcer;
class Decoration;
}  // namespace accessibility
class AppModel;
class OnboardingState;
class ProgressDots;

// The tour's frame around its pages: the progress dots and "Skip tour" on
// top, the character's still pose beside the page's title and body, and
// "Back" and the orange primary button below. It moves between the steps,
// leaving out the awareness page unless the user asked for it; the page
// body is built afresh for each step.
class OnboardingView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int width = 580;
  static constexpr int height = 440;
  static constexpr int poseWidth = 128;
  static constexpr int poseHeight = 180;
  static constexpr int sideMargin = 22;
  static constexpr int columnSpacing = 18;
  // The width every page is laid out in.
  static constexpr int pageWidth = width - 2 * sideMargin - poseWidth - columnSpacing;
  static constexpr int stepAnimationMs = 200;

  OnboardingView(AppModel& model, OnboardingState& state, OnboardingActions actions,
                 std::map<GlimmetState, QImage> poses, QWidget* parent = nullptr);

  // Another step: +1 forward, -1 back; the awareness page is passed by
  // unless wanted, and nothing happens past either end.
  void go(int delta);

  static QString title(OnboardingStep step);
  static GlimmetState pose(OnboardingStep step);

  QWidget* page() const { return page_; }
  QPushButton* primaryButton() const { return primary_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* skipButton() const { return skip_; }
  ProgressDots* dots() const { return dots_; }
  // The state the pose image shows; none while it shows no picture.
  std::optional<GlimmetState> shownPose() const { return shownPose_; }
  accessibility::Decoration* posePicture() const { return pose_; }
  // What a screen reader says as a page comes: "Your day, Step 5 of 7",
  // then the page's words.
  QWidget* pageNotice() const;

 protected:
  bool event(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void showStep(OnboardingStep step, bool animated);
  QWidget* makePage(OnboardingStep step, QWidget* parent);
  void tellStep(OnboardingStep step, const QWidget* page);

  AppModel& model_;
  OnboardingState& state_;
  OnboardingActions actions_;
  const std::map<GlimmetState, QImage> poses_;

  ProgressDots* dots_;
  QPushButton* skip_;
  QWidget* content_;
  accessibility::Decoration* pose_;
  std::optional<GlimmetState> shownPose_;
  QWidget* column_;
  QLabel* title_;
  QVBoxLayout* pageSlot_;
  QWidget* page_ = nullptr;
  QPushButton* back_;
  QPushButton* primary_;
  QGraphicsOpacityEffect* fade_ = nullptr;
  QVariantAnimation* fadeIn_;
  accessibility::Announcer* notice_;
  // The page is told once the window has the keyboard: a screen reader
  // first says which window came and then, in it, which page.
  bool untold_ = true;
};

}  // namespace pimble
