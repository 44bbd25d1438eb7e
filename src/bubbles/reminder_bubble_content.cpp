/*
 * Builds the body of a due-reminder bubble: a header with the kind's symbol and the title, an
 * optional secondary message, and a row of Done, Snooze and Skip buttons. The constructor stacks
 * these into a column from the base class, and each button click forwards to the matching callback
 * on the shared bubble model. `symbol` maps each reminder kind to a symbol name for the header.
 * Done and Skip are recorded as the default and cancel buttons.
 */
#include "bubbles/reminder_bubble_content.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "bubbles/bubble_model.h"
#include "bubbles/bubble_text.h"
#include "models/time/duration_text.h"

namespace pimble {

std::string_view ReminderBubbleContent::symbol(ReminderKind kind) {
  switch (kind) {
    case ReminderKind::water:
      return "drop.fill";
    case ReminderKind::stretch:
      return "figure.flexibility";
    case ReminderKind::eyeRest:
      return "eye";
    case ReminderKind::posture:
      return "figure.stand";
    case ReminderKind::walk:
      return "figure.walk";
    case ReminderKind::takeBreak:
      return "cup.and.saucer.fill";
    case ReminderKind::custom:
      return "bell.fill";
  }
  // Each enumerator has its own case, so this line only serves a value outside the enumeration,
  // such as a cast integer, and falls back to the same name as custom.
  return "bell.fill";
}

ReminderBubbleContent::ReminderBubbleContent(const Reminder& reminder, BubbleModel& model,
                                             QWidget* parent)
    : BubbleContentWidget(model, parent) {
  using BubbleLook::TextStyle;
  QVBoxLayout* stack = column(10);
  // Converted once because the title feeds both the header text and Done's accessible name.
  const QString title = QString::fromStdString(reminder.title);
  auto* titleText = new BubbleText(title, TextStyle::headline, this);
  titleText->setObjectName(QStringLiteral("title"));
  titleText->setMaxLines(2);
  stack->addLayout(header(symbol(reminder.kind), titleText));
  // An empty message adds no widget, so the column then holds just the header and the button row.
  if (!reminder.message.empty()) {
    auto* message = new BubbleText(QString::fromStdString(reminder.message), TextStyle::body, this);
    message->setObjectName(QStringLiteral("message"));
    message->setTone(BubbleText::Tone::secondary);
    stack->addWidget(message);
  }

  // Held as qint64 so `arg` formats it as an integer: a snooze of 10 gives the button text "Snooze
  // 10 min", while the accessible name uses DurationText's wording for the same minutes.
  const qint64 minutes = reminder.snoozeMinutes;
  QPushButton* done = BubbleLook::button(tr("Done"), "prominent", this);
  done->setObjectName(QStringLiteral("done"));
  done->setAccessibleName(tr("Done: %1").arg(title));
  QPushButton* snooze = BubbleLook::button(tr("Snooze %1 min").arg(minutes), "", this);
  snooze->setObjectName(QStringLiteral("snooze"));
  snooze->setAccessibleName(
      tr("Snooze %1").arg(QString::fromStdString(DurationText::minutes(minutes))));
  // One line, never squeezed: the row gives Done what is left.
  snooze->setMinimumWidth(snooze->sizeHint().width());
  QPushButton* skip = BubbleLook::button(tr("Skip"), "plain", this);
  skip->setObjectName(QStringLiteral("skip"));
  skip->setAccessibleName(tr("Skip this reminder"));
  // Done and Snooze expand with equal stretch while Skip keeps its natural width; with Snooze's
  // minimum pinned to its size hint, any shortage of width comes out of Done.
  for (QPushButton* b : {done, snooze})
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  // Each lambda reads model_ when the click happens, not when connecting; passing this as the
  // context object drops the connections when this widget is destroyed.
  connect(done, &QPushButton::clicked, this, [this] { BubbleModel::call(model_.onDone); });
  connect(snooze, &QPushButton::clicked, this, [this] { BubbleModel::call(model_.onSnooze); });
  connect(skip, &QPushButton::clicked, this, [this] { BubbleModel::call(model_.onSkip); });
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addWidget(done, 1);
  row->addWidget(snooze, 1);
  row->addWidget(skip, 0);
  stack->addLayout(row);
  defaultButton_ = done;
  cancelButton_ = skip;
}

}  // namespace pimble
