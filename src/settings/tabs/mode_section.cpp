/*
 * Builds the Awareness tab's mode group box and keeps it in step with the model both ways. The
 * constructor lays out the mode picker with its footnote, the schedule toggle with a group of
 * work-day and hour rows, and the bedtime toggle with its time field. It then wires each control
 * to request a mode or edit the settings through the form helpers. Values come back only through
 * showMode and showSettings, which run once at the end of construction and again on every
 * modeChanged and settingsChanged from the model.
 */
#include "settings/tabs/mode_section.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "settings/form/segmented_control.h"
#include "settings/form/settings_form.h"
#include "settings/form/time_of_day_edit.h"
#include "settings/form/weekday_picker.h"
#include "state/app_model.h"
#include "ui/symbol_image.h"

namespace pimble {

namespace {

// Each time field gets its own object name and accessible name, because on screen it shares one
// row label, such as "Work", with a second field.
TimeOfDayEdit* timeField(const char* name, const QString& accessible, QWidget* parent) {
  auto* field = new TimeOfDayEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setAccessibleName(accessible);
  return field;
}

// "Work  ·········  09:00  to  18:00"
QHBoxLayout* hoursRow(const QString& title, TimeOfDayEdit* from, TimeOfDayEdit* to,
                      QWidget* parent) {
  return form::row(
      {new QLabel(title, parent), nullptr, from, new QLabel(QStringLiteral("to"), parent), to});
}

}  // namespace

ModeSection::ModeSection(AppModel& model, QWidget* parent)
    : QGroupBox(QStringLiteral("Mode"), parent), model_(model) {
  setObjectName(QStringLiteral("modeSection"));
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(8);

  // Segments follow the order of allCases, and form::caseIndex maps a mode to its segment, so the
  // loop below and showMode reach the same segment for a given mode.
  picker_ = new SegmentedControl(form::caseLabels<AwarenessMode>(form::modeLabel), this);
  picker_->setObjectName(QStringLiteral("awarenessMode"));
  const QColor text = palette().color(QPalette::ButtonText);
  const QColor chosen = palette().color(QPalette::HighlightedText);
  for (AwarenessMode mode : allCases<AwarenessMode>()) {
    QAbstractButton* segment = picker_->segment(form::caseIndex(mode));
    // The two colours are read from this widget's palette once, here, so each segment's symbol is
    // drawn in the button text colour and the highlighted text colour.
    segment->setIcon(SymbolImage::icon(form::modeSymbol(mode), 14, text, chosen));
  }
  layout->addLayout(form::labelled(QStringLiteral("Mode"), picker_, this));
  footnote_ = form::footnote(QString(), this);
  footnote_->setObjectName(QStringLiteral("modeFootnote"));
  layout->addWidget(footnote_);

  schedule_ = form::toggle(QStringLiteral("Switch modes on a schedule"), "modeSchedule", this);
  layout->addWidget(schedule_);
  // form::group hands the group's inner layout back through s; everything added to s lives inside
  // scheduleRows_, so hiding that one widget hides all the schedule rows.
  QVBoxLayout* s = nullptr;
  scheduleRows_ = form::group(this, s);
  workDays_ = new WeekdayPicker(scheduleRows_);
  s->addWidget(workDays_);
  workStart_ = timeField("workStart", QStringLiteral("Work from"), scheduleRows_);
  workEnd_ = timeField("workEnd", QStringLiteral("Work until"), scheduleRows_);
  s->addLayout(hoursRow(QStringLiteral("Work"), workStart_, workEnd_, scheduleRows_));
  nightStart_ = timeField("nightStart", QStringLiteral("Night from"), scheduleRows_);
  nightEnd_ = timeField("nightEnd", QStringLiteral("Night until"), scheduleRows_);
  s->addLayout(hoursRow(QStringLiteral("Night"), nightStart_, nightEnd_, scheduleRows_));
  s->addWidget(form::footnote(QStringLiteral("Relax the rest of the time. Picking a mode by hand "
                                             "lasts until the schedule next changes."),
                              scheduleRows_));
  layout->addWidget(scheduleRows_);

  bedtime_ = form::toggle(QStringLiteral("Bedtime nudge"), "bedtimeNudge", this);
  layout->addWidget(bedtime_);
  QVBoxLayout* b = nullptr;
  bedtimeRows_ = form::group(this, b);
  bedtimeAt_ = timeField("bedtimeAt", QStringLiteral("Bedtime at"), bedtimeRows_);
  b->addLayout(form::row({new QLabel(QStringLiteral("At"), bedtimeRows_), nullptr, bedtimeAt_}));
  b->addWidget(form::footnote(
      QStringLiteral("If you're still at your computer, Pimble asks once whether you'd like to "
                     "wrap up. It never locks or closes anything."),
      bedtimeRows_));
  layout->addWidget(bedtimeRows_);

  // A pick asks the program for that mode and writes nothing itself; the
  // picker shows the mode in force again at once, and moves when the
  // program publishes the new one.
  connect(picker_, &SegmentedControl::picked, this, [this](int index) {
    // An index that caseAt maps to no mode sends no request, and showMode still puts the picker
    // back on the mode the model holds.
    if (const auto mode = form::caseAt<AwarenessMode>(index)) model_.actions.setMode(*mode);
    showMode();
  });
  // Checking a toggle only edits the settings; the rows under it appear or hide when the resulting
  // settingsChanged reaches showSettings.
  form::onToggled(schedule_, model_,
                  [](AppSettings& s, bool on) { s.modes.schedule.isEnabled = on; });
  form::onToggled(bedtime_, model_,
                  [](AppSettings& s, bool on) { s.modes.bedtime.isEnabled = on; });
  // Each tick adds or removes just that one day and leaves the other work days as they are.
  workDays_->onToggle = [this](int day, bool on) {
    form::editSettings(model_, [day, on](AppSettings& s) {
      if (on)
        s.modes.schedule.workDays.insert(day);
      else
        s.modes.schedule.workDays.erase(day);
    });
  };
  form::onTimePicked(workStart_, model_,
                     [](AppSettings& s, std::int64_t m) { s.modes.schedule.workStartMinutes = m; });
  form::onTimePicked(workEnd_, model_,
                     [](AppSettings& s, std::int64_t m) { s.modes.schedule.workEndMinutes = m; });
  form::onTimePicked(nightStart_, model_, [](AppSettings& s, std::int64_t m) {
    s.modes.schedule.nightStartMinutes = m;
  });
  form::onTimePicked(nightEnd_, model_,
                     [](AppSettings& s, std::int64_t m) { s.modes.schedule.nightEndMinutes = m; });
  form::onTimePicked(bedtimeAt_, model_,
                     [](AppSettings& s, std::int64_t m) { s.modes.bedtime.minutes = m; });

  // The controls are filled before the model's signals are connected, so the section opens showing
  // current values.
  showMode();
  showSettings(model_.settings());
  connect(&model_, &AppModel::modeChanged, this, &ModeSection::showMode);
  connect(&model_, &AppModel::settingsChanged, this, &ModeSection::showSettings);
}

void ModeSection::showMode() {
  // Blocking the picker keeps the index set here from coming back as a pick, which would send
  // another setMode request to the model.
  const QSignalBlocker quiet(picker_);
  picker_->setCurrentIndex(form::caseIndex(model_.mode()));
  footnote_->setText(form::modeDescription(model_.mode()));
}

void ModeSection::showSettings(const AppSettings& settings) {
  const ModeSchedule& schedule = settings.modes.schedule;
  const BedtimeNudge& bedtime = settings.modes.bedtime;
  // Only the two toggles are blocked; without this, setChecked would emit toggled and write the
  // same value back into the settings through onToggled.
  const QSignalBlocker b1(schedule_), b2(bedtime_);
  schedule_->setChecked(schedule.isEnabled);
  // Each group of rows is visible only while its feature is on.
  scheduleRows_->setVisible(schedule.isEnabled);
  workDays_->setDays(schedule.workDays);
  workStart_->setMinutes(schedule.workStartMinutes);
  workEnd_->setMinutes(schedule.workEndMinutes);
  nightStart_->setMinutes(schedule.nightStartMinutes);
  nightEnd_->setMinutes(schedule.nightEndMinutes);
  bedtime_->setChecked(bedtime.isEnabled);
  bedtimeRows_->setVisible(bedtime.isEnabled);
  bedtimeAt_->setMinutes(bedtime.minutes);
}

}  // namespace pimble
