/*
 * Builds the tour's closing page: a larger opening line, four symbol rows about gestures, the
 * intention shortcut and the tray, a divider, then a question with a checkbox for opening at
 * login. The checkbox and the shared OnboardingState follow each other both ways. A click writes
 * the state through setOpenAtLogin, and a change of the state from elsewhere sets the box again,
 * with its signals blocked.
 */
#include "settings/tour/pages/done_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "settings/form/settings_form.h"
#include "settings/tour/onboarding_state.h"
#include "settings/tour/tour_look.h"
#include "ui/accessibility/accessibility.h"

namespace pimble {

DonePage::DonePage(OnboardingState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("donePage"));
  form::makeSmall(this);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  QLabel* ready = tour::sentence(QStringLiteral("Pimble is ready to look after you."), this);
  ready->setFont(tour::rounded(tour::title3Size));
  stack->addWidget(ready);
  stack->addWidget(tour::symbolLabel(
      "hand.tap", QStringLiteral("Click Pimble to say hi, double-click for quick actions."), this));
  stack->addWidget(
      tour::symbolLabel("wind", QStringLiteral("Drag Pimble anywhere. It flies!"), this));
  stack->addWidget(tour::symbolLabel(
      "flag.checkered", QStringLiteral("Ctrl+Alt+I sets an intention: “YouTube, 15 minutes”."),
      this));
  stack->addWidget(tour::symbolLabel(
      "menubar.rectangle", QStringLiteral("Everything else lives in the tray icon."), this));
  stack->addSpacing(4);
  QFrame* rule = accessibility::divider(this);
  stack->addWidget(rule);
  stack->addSpacing(4);
  QLabel* question =
      tour::sentence(QStringLiteral("See Pimble every time you start your computer?"), this);
  QFont headline = question->font();
  headline.setWeight(QFont::DemiBold);
  question->setFont(headline);
  stack->addWidget(question);
  openAtLogin_ =
      form::toggle(QStringLiteral("Open Pimble automatically when I log in"), "openAtLogin", this);
  // The box starts from the state's current wish. The tour builds each page afresh when it shows a
  // step, so a choice made before is shown again here.
  openAtLogin_->setChecked(state_.openAtLogin());
  connect(openAtLogin_, &QCheckBox::toggled, &state_, &OnboardingState::setOpenAtLogin);
  connect(&state_, &OnboardingState::openAtLoginChanged, this, [this](bool open) {
    // Blocked so that setting the box from the state does not emit toggled and write the same
    // value straight back into the state.
    const QSignalBlocker quiet(openAtLogin_);
    openAtLogin_->setChecked(open);
  });
  stack->addWidget(openAtLogin_);
  stack->addWidget(
      tour::secondary(QStringLiteral("You can change this any time in Settings ▸ General."), this));
}

}  // namespace pimble
