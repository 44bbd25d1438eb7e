/*
 * Builds today's progress bubble. A header holds "Today", the total done and a close button. With
 * a total of zero, one encouraging line follows and construction stops. Otherwise a grid follows,
 * with one row per reminder kind done at least once: symbol and title on the left, the bold count
 * on the right. rowTitle and rowSymbol supply each row's text and symbol, the symbol taken from
 * ReminderBubbleContent.
 */
#include "bubbles/progress_bubble_content.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "bubbles/bubble_model.h"
#include "bubbles/bubble_text.h"
#include "bubbles/reminder_bubble_content.h"
#include "ui/look.h"
#include "ui/symbol_image.h"

namespace pimble {

// Built-in titles are fixed strings; only the personal reminders' title goes through tr. The
// return after the switch covers a value outside the enum.
QString ProgressBubbleContent::rowTitle(ReminderKind kind) {
  switch (kind) {
    case ReminderKind::water:
      return QStringLiteral("Drink water");
    case ReminderKind::stretch:
      return QStringLiteral("Stretch");
    case ReminderKind::eyeRest:
      return QStringLiteral("Rest eyes");
    case ReminderKind::posture:
      return QStringLiteral("Fix posture");
    case ReminderKind::walk:
      return QStringLiteral("Walk around");
    case ReminderKind::takeBreak:
      return QStringLiteral("Take a break");
    case ReminderKind::custom:
      return tr("Personal reminders");
  }
  return {};
}

std::string_view ProgressBubbleContent::rowSymbol(ReminderKind kind) {
  return ReminderBubbleContent::symbol(kind);
}

ProgressBubbleContent::ProgressBubbleContent(const DaySummary& summary, BubbleModel& model,
                                             QWidget* parent)
    : BubbleContentWidget(model, parent) {
  using BubbleLook::TextStyle;
  QVBoxLayout* stack = column(10);
  // The total comes from the record, while each row's count comes from summary.done(kind).
  const qint64 total = summary.record.totalDone();
  auto* top = new QHBoxLayout;
  top->addWidget(new BubbleText(tr("Today"), TextStyle::headline, this), 1, Qt::AlignVCenter);
  auto* count = new BubbleText(tr("%1 done").arg(total), TextStyle::subheadline, this);
  count->setObjectName(QStringLiteral("total"));
  count->setTone(BubbleText::Tone::secondary);
  count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  top->addWidget(count, 0, Qt::AlignVCenter);
  top->addWidget(closeButton(), 0, Qt::AlignVCenter);
  stack->addLayout(top);

  // No grid is built on an empty day.
  if (total == 0) {
    auto* empty =
        new BubbleText(tr("Nothing yet. A sip of water is a great start!"), TextStyle::body, this);
    empty->setObjectName(QStringLiteral("empty"));
    empty->setTone(BubbleText::Tone::secondary);
    stack->addWidget(empty);
    return;
  }
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(6);
  int rowIndex = 0;
  // Built-in kinds in their fixed order, then personal reminders last.
  for (ReminderKind kind : allCases<ReminderKind>()) {
    const std::int64_t done = summary.done(kind);
    // Kinds with zero or fewer are skipped, and rowIndex only counts rows shown. For example,
    // water 3, stretch 0 and eyeRest 1 give row-0 for water and row-1 for eyeRest, with no gap.
    if (done <= 0) continue;
    // The symbol and title share one widget, so they fill a single grid cell.
    auto* label = new QWidget(this);
    label->setObjectName(QStringLiteral("row-%1").arg(rowIndex));
    auto* labelRow = new QHBoxLayout(label);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(6);
    // The title says what the symbol shows.
    labelRow->addWidget(SymbolImage::decoration(label, rowSymbol(kind), 13, Look::accent()));
    auto* title = new BubbleText(rowTitle(kind), TextStyle::callout, label);
    title->setObjectName(QStringLiteral("rowTitle"));
    labelRow->addWidget(title);
    auto* number = new BubbleText(tr("%1").arg(qint64(done)), TextStyle::callout, this);
    number->setObjectName(QStringLiteral("rowCount"));
    // Bold; the interface faces draw digits at one width, so counts line up.
    number->setBold(true);
    grid->addWidget(label, rowIndex, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(number, rowIndex, 1, Qt::AlignLeft | Qt::AlignVCenter);
    ++rowIndex;
  }
  // An empty third column takes the spare width, so both filled columns stay at their own width on
  // the left.
  grid->setColumnStretch(2, 1);
  stack->addLayout(grid);
}

}  // namespace pimble
