/*
 * Provides the reminder form and two controls it uses. MessageEdit is a plain text field whose
 * height follows its text between two and four lines and which paints a one-line field's frame.
 * IntervalStepper is a number field whose step size depends on the value and which reads and shows
 * intervals as words through parseInterval and RemindersSettingsView::describe. ReminderEditor
 * lays out three sections and turns each control's change into an edit passed to onEdit;
 * setReminder works the other way, filling the controls while their signals are blocked.
 */
#include "settings/tabs/reminder_editor.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "settings/form/settings_form.h"
#include "settings/tabs/reminders_settings_view.h"

namespace pimble {

// The message field: it wraps, and grows with its text from two lines to
// four, scrolling beyond that.
class MessageEdit : public QPlainTextEdit {
 public:
  // Height bounds in lines of the font's line spacing, applied by fit.
  static constexpr int fewestLines = 2;
  static constexpr int mostLines = 4;

  explicit MessageEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The fixed vertical policy leaves the height entirely to fit, which sets it through
    // setFixedHeight.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The layout reports every change of the text's height, also for text
    // set while the field's own signals are blocked.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MessageEdit::fit);
    // Fitting once here gives an empty field its two-line height from the start.
    fit();
  }

 protected:
  // A new width rewraps the text and can change how many lines it takes, so the height is worked
  // out again.
  void resizeEvent(QResizeEvent* event) override {
    QPlainTextEdit::resizeEvent(event);
    fit();
  }

  // The frame of a one-line field, as "Title" has: the style marks the
  // focus on that one, and on a text box's frame not at all.
  bool event(QEvent* event) override {
    // Only painting is replaced; the text is drawn by the viewport, a child widget, so just the
    // outer frame is drawn differently here.
    if (event->type() != QEvent::Paint) return QPlainTextEdit::event(event);
    QPainter p(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = frameWidth();
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &p, this);
    return true;
  }

 private:
  // Sums the heights of all text blocks, wrapped lines included, clamps that between two and four
  // line spacings, then adds the frame and document margin on both sides. With a line spacing of
  // 16, a frame width of 1 and a margin of 4, one line gives 32 + 10 = 42, and six lines are
  // capped at 64 + 10 = 74, the rest scrolling.
  void fit() {
    const int line = fontMetrics().lineSpacing();
    double text = 0;
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next())
      text += blockBoundingRect(b).height();
    const double shown = std::clamp(text, double(fewestLines * line), double(mostLines * line));
    const int chrome = 2 * frameWidth() + int(std::ceil(2 * document()->documentMargin()));
    const int height = int(std::ceil(shown)) + chrome;
    // setFixedHeight triggers a resize, which calls fit again; comparing first keeps that second
    // call from setting the height once more.
    if (height != this->height()) setFixedHeight(height);
  }
};

namespace {

// "2 hours", "hour", "45 min" or a bare number, back to minutes; -1 when
// the text says none of these.
int parseInterval(const QString& text) {
  // An optional count followed by "hour" or "hours": "2 hours" gives 120 and a bare "hour" gives
  // 60.
  static const QRegularExpression hours(QStringLiteral("^\\s*(\\d+)?\\s*hours?\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
  // A required count with an optional "min": "45", "45 min" and "45min" all give 45, but "mins"
  // matches neither pattern.
  static const QRegularExpression minutes(QStringLiteral("^\\s*(\\d+)\\s*(min)?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
  bool ok = false;
  if (const auto m = hours.match(text); m.hasMatch()) {
    if (m.captured(1).isEmpty()) return 60;
    const int n = m.captured(1).toInt(&ok);
    // The count is limited to maximum before multiplying, so the product cannot overflow; "9
    // hours" still gives 540, which validate then rejects as out of range. A count too long for an
    // int fails toInt and gives -1.
    return ok && n <= IntervalStepper::maximum ? n * 60 : -1;
  }
  if (const auto m = minutes.match(text); m.hasMatch()) {
    const int n = m.captured(1).toInt(&ok);
    return ok ? n : -1;
  }
  return -1;
}

QGroupBox* untitledSection(QWidget* parent) {
  return form::section(QString(), parent);
}

}  // namespace

IntervalStepper::IntervalStepper(QWidget* parent) : NumberField(parent) {
  setRange(minimum, maximum);
  // With keyboard tracking off, the value is taken when Enter is pressed or focus leaves, not on
  // every keystroke, so typing "45" sends one edit rather than one for "4" and one for "45".
  setKeyboardTracking(false);
  setAlignment(Qt::AlignRight);
}

int IntervalStepper::stepped(int value, bool up) {
  // The step size comes from the value before the step: 55 up gives 60, 60 down gives 45, 60 up
  // gives 75. The result is clamped, so 3 down gives 1 and 475 up gives 480.
  const int step = value < 60 ? 5 : 15;
  return std::clamp(up ? value + step : value - step, minimum, maximum);
}

int IntervalStepper::steppedBy(int value, int steps) const {
  // Several steps are applied one at a time, so each picks its own size: 50 moved up three steps
  // passes 55 and 60 and ends at 75.
  for (int i = 0; i < std::abs(steps); ++i) value = stepped(value, steps > 0);
  return value;
}

QString IntervalStepper::textFromValue(int value) const {
  return RemindersSettingsView::describe(value);
}

int IntervalStepper::valueFromText(const QString& text) const {
  const int v = parseInterval(text);
  // Text that parses to nothing keeps the current value.
  return v < 0 ? value() : v;
}

QValidator::State IntervalStepper::validate(QString& text, int&) const {
  const int v = parseInterval(text);
  // Only a parsed value inside the range is accepted as it stands.
  if (v >= minimum && v <= maximum) return QValidator::Acceptable;
  // Words on their way to "2 hours" or "45 min".
  static const QRegularExpression partial(QStringLiteral("^[\\d\\s]*[a-zA-Z]*\\s*$"));
  // Digits and letters still being typed, or an out-of-range "0" or "9 hours", count as
  // unfinished; text with any other character, such as "4-5", is refused outright.
  return partial.match(text).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

ReminderEditor::ReminderEditor(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("reminderEditor"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);

  QGroupBox* basics = untitledSection(this);
  QVBoxLayout* b = form::sectionLayout(basics);
  enabled_ = form::toggle(QStringLiteral("Enabled"), "reminderEnabled", basics);
  b->addWidget(enabled_);
  auto* fields = new QFormLayout;
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  title_ = new QLineEdit(basics);
  title_->setObjectName(QStringLiteral("reminderTitle"));
  title_->setAccessibleName(QStringLiteral("Title"));
  fields->addRow(QStringLiteral("Title"), title_);
  message_ = new MessageEdit(basics);
  message_->setObjectName(QStringLiteral("reminderMessage"));
  message_->setAccessibleName(QStringLiteral("Message"));
  fields->addRow(QStringLiteral("Message"), message_);
  b->addLayout(fields);
  page->addWidget(basics);

  QGroupBox* timing = form::section(QStringLiteral("Timing"), this);
  QVBoxLayout* t = form::sectionLayout(timing);
  interval_ = new IntervalStepper(timing);
  interval_->setObjectName(QStringLiteral("reminderInterval"));
  t->addLayout(form::labelled(QStringLiteral("Every"), interval_, timing));
  snooze_ = new NumberField(timing);
  snooze_->setObjectName(QStringLiteral("reminderSnooze"));
  // Snooze runs from 1 minute to snoozeMaximum in steps of 5.
  snooze_->setRange(1, snoozeMaximum);
  snooze_->setSingleStep(5);
  snooze_->setSuffix(QStringLiteral(" min"));
  snooze_->setKeyboardTracking(false);
  snooze_->setAlignment(Qt::AlignRight);
  t->addLayout(form::labelled(QStringLiteral("Snooze for"), snooze_, timing));
  respectsQuietHours_ = form::toggle(QStringLiteral("Stay quiet during quiet hours"),
                                     "reminderRespectsQuietHours", timing);
  t->addWidget(respectsQuietHours_);
  page->addWidget(timing);

  QGroupBox* alert = form::section(QStringLiteral("Alert"), this);
  QVBoxLayout* a = form::sectionLayout(alert);
  sound_ = form::toggle(QStringLiteral("Play a sound"), "reminderSound", alert);
  a->addWidget(sound_);
  showNow_ = new QPushButton(QStringLiteral("Show it now"), alert);
  showNow_->setObjectName(QStringLiteral("reminderShowNow"));
  showNow_->setAutoDefault(false);
  a->addLayout(form::row({nullptr, showNow_}));
  page->addWidget(alert);
  page->addStretch(1);

  connect(enabled_, &QCheckBox::toggled, this,
          [this](bool on) { edit([on](Reminder& r) { r.isEnabled = on; }); });
  // textEdited fires only for the user's own typing, never for setText, so showing a title reports
  // nothing.
  connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
    edit([value = text.toStdString()](Reminder& r) { r.title = value; });
  });
  // QPlainTextEdit has only textChanged, which setPlainText also fires; setReminder's blocker on
  // message_ keeps that from turning into an edit.
  connect(message_, &QPlainTextEdit::textChanged, this, [this] {
    edit([value = message_->toPlainText().toStdString()](Reminder& r) { r.message = value; });
  });
  connect(interval_, &QSpinBox::valueChanged, this,
          [this](int minutes) { edit([minutes](Reminder& r) { r.intervalMinutes = minutes; }); });
  connect(snooze_, &QSpinBox::valueChanged, this,
          [this](int minutes) { edit([minutes](Reminder& r) { r.snoozeMinutes = minutes; }); });
  connect(respectsQuietHours_, &QCheckBox::toggled, this,
          [this](bool on) { edit([on](Reminder& r) { r.respectsQuietHours = on; }); });
  connect(sound_, &QCheckBox::toggled, this,
          [this](bool on) { edit([on](Reminder& r) { r.soundEnabled = on; }); });
  connect(showNow_, &QPushButton::clicked, this, [this] {
    if (onRemindNow) onRemindNow();
  });
}

// With no onEdit set, changes are dropped.
void ReminderEditor::edit(const std::function<void(Reminder&)>& change) {
  if (onEdit) onEdit(change);
}

void ReminderEditor::editTitle() {
  title_->setFocus(Qt::OtherFocusReason);
  title_->selectAll();
}

void ReminderEditor::setReminder(const Reminder& r) {
  // Every control whose signal reports an edit is blocked, since toggled and valueChanged would
  // otherwise send each shown value straight back as an edit.
  const QSignalBlocker b1(enabled_), b2(title_), b3(message_), b4(interval_), b5(snooze_),
      b6(respectsQuietHours_), b7(sound_);
  enabled_->setChecked(r.isEnabled);
  // Only a different text replaces what is typed, so the cursor stays put
  // while the user's own keystrokes come back from the model.
  const QString title = QString::fromStdString(r.title);
  if (title_->text() != title) title_->setText(title);
  const QString message = QString::fromStdString(r.message);
  if (message_->toPlainText() != message) message_->setPlainText(message);
  interval_->setValue(form::spinValue(r.intervalMinutes));
  snooze_->setValue(form::spinValue(r.snoozeMinutes));
  respectsQuietHours_->setChecked(r.respectsQuietHours);
  sound_->setChecked(r.soundEnabled);
}

}  // namespace pimble
