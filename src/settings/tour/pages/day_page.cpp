/*
 * Builds the day page and keeps it in step with two sources: OnboardingState for the rhythm and
 * the AppModel's settings for everything else. Picking a rhythm goes through apply, which records
 * it in the state and rewrites the built-in reminders. The work-hours switch, the time fields, the
 * size picker and the cape swatches write settings through the form helpers; the corner buttons
 * only call the move callback. showFrequency and showSettings push stored values back into the
 * widgets.
 */
#include "settings/tour/pages/day_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "models/settings/companion_size.h"
#include "settings/form/cape_swatches.h"
#include "settings/form/segmented_control.h"
#include "settings/form/settings_form.h"
#include "settings/form/time_of_day_edit.h"
#include "settings/tour/onboarding_state.h"
#include "settings/tour/tour_look.h"
#include "state/app_model.h"
#include "ui/symbol_image.h"

namespace pimble {

namespace {
// The symbol name for each corner's button icon; the empty name after the switch is reached only
// by a value outside the four cases.
std::string_view cornerSymbol(CompanionCorner corner) {
  switch (corner) {
    case CompanionCorner::bottomRight:
      return "arrow.down.right.square";
    case CompanionCorner::bottomLeft:
      return "arrow.down.left.square";
    case CompanionCorner::topRight:
      return "arrow.up.right.square";
    case CompanionCorner::topLeft:
      return "arrow.up.left.square";
  }
  return "";
}
}  // namespace

// One line of text per rhythm; a value outside the three cases gives an empty string.
QString DayPage::frequencyText(ReminderFrequency frequency) {
  switch (frequency) {
    case ReminderFrequency::gentle:
      return QStringLiteral("Fewer nudges: water about every hour.");
    case ReminderFrequency::balanced:
      return QStringLiteral("The defaults: water every 45 minutes.");
    case ReminderFrequency::frequent:
      return QStringLiteral("More nudges: water about every 35 minutes.");
  }
  return {};
}

std::vector<Reminder> DayPage::withFrequency(std::vector<Reminder> reminders,
                                             ReminderFrequency frequency) {
  for (Reminder& r : reminders) {
    // Personal reminders are skipped. A built-in kind for which minutes(frequency, kind) gives no
    // interval keeps the interval it had.
    if (r.kind == ReminderKind::custom) continue;
    if (const auto interval = minutes(frequency, r.kind)) r.intervalMinutes = *interval;
  }
  // The list is taken by value, so the caller's vector is unchanged and the edited copy is
  // returned.
  return reminders;
}

DayPage::DayPage(AppModel& model, OnboardingState& state,
                 std::function<void(CompanionCorner)> moveToCorner, QWidget* parent)
    : QWidget(parent), model_(model), state_(state), moveToCorner_(std::move(moveToCorner)) {
  setObjectName(QStringLiteral("dayPage"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(10);

  // 1, 2: the rhythm of the built-in reminders.
  frequency_ = new SegmentedControl(form::caseNames<ReminderFrequency>(), this);
  frequency_->setObjectName(QStringLiteral("frequency"));
  frequency_->setAccent(tour::accent());
  stack->addLayout(form::labelled(QStringLiteral("Reminders"), frequency_, this));
  connect(frequency_, &SegmentedControl::picked, this, [this](int index) {
    // An index that names no rhythm is ignored.
    if (const auto frequency = form::caseAt<ReminderFrequency>(index)) apply(*frequency);
  });
  frequencyText_ = tour::secondary(QString(), this, true);
  frequencyText_->setObjectName(QStringLiteral("frequencyText"));
  stack->addWidget(frequencyText_);

  // 3, 4: Work mode during work hours.
  workHours_ =
      form::toggle(QStringLiteral("Switch to Work mode during work hours"), "workHours", this);
  stack->addWidget(workHours_);
  // The switch writes only schedule.isEnabled; the hours row is shown or hidden in showSettings,
  // from the stored schedule.
  form::onToggled(workHours_, model_,
                  [](AppSettings& s, bool on) { s.modes.schedule.isEnabled = on; });
  hoursRow_ = new QWidget(this);
  hoursRow_->setObjectName(QStringLiteral("workHoursRow"));
  auto* hours = new QHBoxLayout(hoursRow_);
  hours->setContentsMargins(0, 0, 0, 0);
  workStart_ = new TimeOfDayEdit(hoursRow_);
  workStart_->setObjectName(QStringLiteral("workStart"));
  workStart_->setAccessibleName(QStringLiteral("Work starts"));
  workEnd_ = new TimeOfDayEdit(hoursRow_);
  workEnd_->setObjectName(QStringLiteral("workEnd"));
  workEnd_->setAccessibleName(QStringLiteral("Work ends"));
  hours->addWidget(new QLabel(QStringLiteral("Weekdays"), hoursRow_));
  hours->addWidget(workStart_);
  hours->addWidget(new QLabel(QStringLiteral("to"), hoursRow_));
  hours->addWidget(workEnd_);
  hours->addStretch(1);
  stack->addWidget(hoursRow_);
  // Each time field writes its own end of the schedule on its own; nothing here compares start
  // with end.
  form::onTimePicked(workStart_, model_,
                     [](AppSettings& s, std::int64_t m) { s.modes.schedule.workStartMinutes = m; });
  form::onTimePicked(workEnd_, model_,
                     [](AppSettings& s, std::int64_t m) { s.modes.schedule.workEndMinutes = m; });

  // 5: the corner the character lives in.
  auto* corners = form::row({new QLabel(QStringLiteral("Pimble lives"), this), nullptr});
  for (CompanionCorner corner : allCases<CompanionCorner>()) {
    auto* b = new QPushButton(this);
    b->setObjectName(QStringLiteral("corner-") + form::text(enumName(corner)));
    // The icon is tinted with the palette's button-text colour at the time the page is built.
    b->setIcon(SymbolImage::icon(cornerSymbol(corner), 18, palette().color(QPalette::ButtonText)));
    b->setIconSize(QSize(18, 18));
    b->setToolTip(form::cornerLabel(corner));
    b->setAccessibleName(form::cornerLabel(corner));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, corner] {
      // The corner buttons write no settings themselves: moving is left entirely to the callback,
      // and an empty callback makes the press do nothing.
      if (moveToCorner_) moveToCorner_(corner);
    });
    corners->addWidget(b);
  }
  stack->addLayout(corners);

  // 6: its size.
  size_ = form::sizePicker(model_, this);
  size_->setAccent(tour::accent());
  stack->addLayout(form::labelled(QStringLiteral("Size"), size_, this));

  // 7: the colour of its cape.
  cape_ = new CapeSwatches(this);
  cape_->setObjectName(QStringLiteral("capeSwatches"));
  stack->addLayout(form::labelled(QStringLiteral("Cape"), cape_, this));
  connect(cape_, &CapeSwatches::colorPicked, this, [this](CapeColor color) {
    // A picked colour is written straight into the settings.
    form::editSettings(model_, [color](AppSettings& s) { s.capeColor = color; });
  });

  // Each display is filled once and then connected to its source, so the page starts out matching
  // the tour state and the settings.
  showFrequency(state_.frequency());
  connect(&state_, &OnboardingState::frequencyChanged, this, &DayPage::showFrequency);
  showSettings(model_.settings());
  connect(&model_, &AppModel::settingsChanged, this, &DayPage::showSettings);
}

void DayPage::apply(ReminderFrequency frequency) {
  // The state is set first; its frequencyChanged signal runs showFrequency, which updates the
  // picker and its text. The reminders are read fresh each time, so the rhythm is applied to the
  // current list.
  state_.setFrequency(frequency);
  model_.setReminders(withFrequency(model_.reminders(), frequency));
}

void DayPage::showFrequency(ReminderFrequency frequency) {
  // Blocking the picker keeps setting the index from emitting picked, which would call apply
  // again.
  const QSignalBlocker quiet(frequency_);
  frequency_->setCurrentIndex(form::caseIndex(frequency));
  frequencyText_->setText(frequencyText(frequency));
}

void DayPage::showSettings(const AppSettings& settings) {
  // The switch, the size picker and the swatches are blocked so that showing the stored values
  // does not write them back into the settings.
  const QSignalBlocker a(workHours_), b(size_), c(cape_);
  const ModeSchedule& schedule = settings.modes.schedule;
  workHours_->setChecked(schedule.isEnabled);
  // The hours row is shown only while work-hours switching is on; the times are still loaded while
  // it is hidden.
  hoursRow_->setVisible(schedule.isEnabled);
  workStart_->setMinutes(schedule.workStartMinutes);
  workEnd_->setMinutes(schedule.workEndMinutes);
  size_->setCurrentIndex(form::caseIndex(settings.companionSize));
  cape_->setSelection(settings.capeColor);
}

}  // namespace pimble
