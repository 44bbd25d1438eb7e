/*
 * Shows one checkbox per group of reminder kinds, plus one for time awareness. Ticking a group box
 * rewrites the model's whole reminder list through switched. The model's remindersChanged signal
 * then comes back into showReminders, which sets every group box from anyEnabled with its signals
 * blocked. The awareness box instead follows OnboardingState both ways and does not touch the
 * reminders. Group boxes must already be in goals_ when showReminders first runs.
 */
#include "settings/tour/pages/goals_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "settings/tour/onboarding_state.h"
#include "settings/tour/tour_look.h"
#include "state/app_model.h"
#include "ui/look.h"
#include "ui/symbol_image.h"

namespace pimble {

namespace {
// The visible text goes through Look::literal, while the accessible name keeps the title as given.
QCheckBox* goalBox(const QString& title, std::string_view symbol, const char* name,
                   QWidget* parent) {
  auto* box = new QCheckBox(Look::literal(title), parent);
  box->setAccessibleName(title);
  box->setObjectName(QString::fromLatin1(name));
  box->setIcon(SymbolImage::icon(symbol, 16, tour::accent()));
  return box;
}
}  // namespace

// Returns true at the first enabled reminder whose kind is in the set. An empty list or an empty
// set gives false.
bool GoalsPage::anyEnabled(const std::vector<Reminder>& reminders,
                           const std::set<ReminderKind>& kinds) {
  for (const Reminder& r : reminders)
    if (r.isEnabled && kinds.contains(r.kind)) return true;
  return false;
}

// Takes the list by value and returns the changed copy, so the model's list is untouched until the
// result reaches setReminders. For example, with kinds {posture, walk, takeBreak} and on false,
// those three are disabled and a water reminder keeps its state.
std::vector<Reminder> GoalsPage::switched(std::vector<Reminder> reminders,
                                          const std::set<ReminderKind>& kinds, bool on) {
  for (Reminder& r : reminders)
    if (kinds.contains(r.kind)) r.isEnabled = on;
  return reminders;
}

GoalsPage::GoalsPage(AppModel& model, OnboardingState& state, QWidget* parent)
    : QWidget(parent), model_(model), state_(state) {
  setObjectName(QStringLiteral("goalsPage"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);

  const auto add = [&](const QString& title, std::string_view symbol, const char* name,
                       std::set<ReminderKind> kinds) {
    QCheckBox* box = goalBox(title, symbol, name, this);
    stack->addWidget(box);
    // The lambda copies kinds here, before the push_back below moves it into goals_. The other way
    // round, the lambda would capture an emptied set.
    connect(box, &QCheckBox::toggled, this, [this, kinds](bool on) {
      model_.setReminders(switched(model_.reminders(), kinds, on));
    });
    goals_.push_back({std::move(kinds), box});
  };
  add(QStringLiteral("Drink water"), "drop.fill", "goalWater", {ReminderKind::water});
  add(QStringLiteral("Stretch"), "figure.flexibility", "goalStretch", {ReminderKind::stretch});
  add(QStringLiteral("Rest my eyes"), "eye", "goalEyes", {ReminderKind::eyeRest});
  // One box covers three kinds: it reads on if any one of them is enabled, and switching it sets
  // all three alike.
  add(QStringLiteral("Posture, walks & proper breaks"), "figure.walk", "goalBreaks",
      {ReminderKind::posture, ReminderKind::walk, ReminderKind::takeBreak});

  awareness_ = goalBox(QStringLiteral("Notice when I lose track of time in apps"), "hourglass",
                       "goalAwareness", this);
  stack->addWidget(awareness_);
  awareness_->setChecked(state_.wantsAwareness());
  connect(awareness_, &QCheckBox::toggled, &state_, &OnboardingState::setWantsAwareness);
  connect(&state_, &OnboardingState::wantsAwarenessChanged, this, [this](bool wants) {
    const QSignalBlocker quiet(awareness_);
    awareness_->setChecked(wants);
  });

  stack->addWidget(
      tour::secondary(QStringLiteral("Change any of this later in Settings."), this, true));

  // Runs after every add, so each group box is already in goals_. Later changes arrive through the
  // connection below.
  showReminders(model_.reminders());
  connect(&model_, &AppModel::remindersChanged, this, &GoalsPage::showReminders);
}

void GoalsPage::showReminders(const std::vector<Reminder>& reminders) {
  for (const Goal& goal : goals_) {
    // Blocked so that showing the model does not emit toggled and write the reminders back.
    // Writing them back would turn a mixed group, such as posture on and walk off, into all on.
    const QSignalBlocker quiet(goal.box);
    goal.box->setChecked(anyEnabled(reminders, goal.kinds));
  }
}

}  // namespace pimble
