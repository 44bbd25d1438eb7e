/*
 * Builds the Progress tab and refreshes it from the model's progress tracker. The constructor lays
 * out one tile per entry in tiles, three to a grid row, then a personal-reminders row, a stacked
 * area holding a placeholder and the week chart, and a clear button. showProgress reads today's
 * summary and the last seven days, fills the counts and accessible names, and shows the chart only
 * when some day has a completed reminder; it runs at construction, on progressChanged and on each
 * show. askToClear keeps at most one confirmation open.
 */
#include "settings/tabs/progress_settings_view.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "models/progress/progress_tracker.h"
#include "settings/form/settings_form.h"
#include "settings/tabs/week_chart.h"
#include "state/app_model.h"
#include "ui/accessibility/accessibility.h"
#include "ui/look.h"
#include "ui/symbol_image.h"

namespace pimble {

namespace {
// Size in points of each tile's symbol, passed to SymbolImage::pixmap.
constexpr int kSymbolPoints = 22;
}  // namespace

ProgressSettingsView::ProgressSettingsView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("progressTab"));
  auto* page = new QVBoxLayout(this);

  // Today
  QGroupBox* today = form::section(QStringLiteral("Today"), this);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(12);
  QFont countFont = font();
  // The count text is 1.7 times the widget's font size and bold; a 10-point font gives 17 points.
  countFont.setPointSizeF(countFont.pointSizeF() * 1.7);
  countFont.setBold(true);
  for (size_t i = 0; i < tiles.size(); ++i) {
    const Tile& t = tiles[i];
    auto* tile = new QWidget(today);
    tile->setObjectName(QStringLiteral("tile-") + form::text(enumName(t.kind)));
    // Read as one text, "Water: 3 today", not as a picture, a number and a
    // word.
    accessibility::setSingleElement(tile, QAccessible::StaticText);
    auto* stack = new QVBoxLayout(tile);
    stack->setContentsMargins(0, 4, 0, 4);
    stack->setSpacing(4);
    // symbols_[i] and counts_[i] belong to tiles[i]; paintSymbols and showProgress depend on that
    // shared index.
    symbols_[i] = new QLabel(tile);
    symbols_[i]->setAlignment(Qt::AlignHCenter);
    counts_[i] = new QLabel(tile);
    counts_[i]->setObjectName(QStringLiteral("count"));
    counts_[i]->setFont(countFont);
    counts_[i]->setAlignment(Qt::AlignHCenter);
    auto* title = new QLabel(QString::fromUtf8(t.title), tile);
    title->setAlignment(Qt::AlignHCenter);
    title->setForegroundRole(QPalette::PlaceholderText);
    form::makeSmall(title);
    stack->addWidget(symbols_[i]);
    stack->addWidget(counts_[i]);
    stack->addWidget(title);
    const int index = static_cast<int>(i);
    // Tile i goes to row i / 3, column i % 3, so the six tiles fill two rows; tile 4, "Walks",
    // lands at row 1, column 1.
    grid->addWidget(tile, index / 3, index % 3);
  }
  // Equal stretch lets the three columns share the width evenly.
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
  form::sectionLayout(today)->addLayout(grid);
  // This row is hidden by showProgress whenever no personal reminder was completed today.
  personalRow_ = new QWidget(today);
  personalCount_ = new QLabel(personalRow_);
  personalCount_->setObjectName(QStringLiteral("personalCount"));
  auto* personal =
      form::labelled(QStringLiteral("Personal reminders"), personalCount_, personalRow_);
  personalRow_->setLayout(personal);
  personalRow_->setObjectName(QStringLiteral("personalReminders"));
  form::sectionLayout(today)->addWidget(personalRow_);
  page->addWidget(today);
  paintSymbols();

  // This week
  QGroupBox* weekBox = form::section(QStringLiteral("This week"), this);
  week_ = new QStackedWidget(weekBox);
  placeholder_ = new QLabel(QStringLiteral("Completed reminders will show up here."), week_);
  placeholder_->setObjectName(QStringLiteral("weekPlaceholder"));
  placeholder_->setForegroundRole(QPalette::PlaceholderText);
  placeholder_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  chart_ = new WeekChart(week_);
  week_->addWidget(placeholder_);
  week_->addWidget(chart_);
  // Both pages share one fixed height, so switching between placeholder and chart does not resize
  // the section.
  week_->setFixedHeight(WeekChart::chartHeight);
  form::sectionLayout(weekBox)->addWidget(week_);
  page->addWidget(weekBox);

  // Clearing
  auto* clear = form::button(QStringLiteral("Clear history…"), "clearHistory", this);
  connect(clear, &QPushButton::clicked, this, &ProgressSettingsView::askToClear);
  page->addLayout(form::row({nullptr, clear}));
  page->addStretch(1);

  showProgress();
  connect(&model_, &AppModel::progressChanged, this, &ProgressSettingsView::showProgress);
}

void ProgressSettingsView::paintSymbols() {
  // Symbols are rendered at the widget's current pixel ratio, which is why showEvent paints them
  // again.
  const qreal dpr = devicePixelRatioF();
  for (size_t i = 0; i < tiles.size(); ++i)
    symbols_[i]->setPixmap(
        SymbolImage::pixmap(tiles[i].symbol, kSymbolPoints, Look::accent(), dpr));
}

void ProgressSettingsView::showProgress() {
  const ProgressTracker& progress = model_.progress();
  const Date now = model_.now();
  const DaySummary today = progress.summary(now);
  const QLocale locale;
  for (size_t i = 0; i < tiles.size(); ++i) {
    const auto count = static_cast<qlonglong>(today.done(tiles[i].kind));
    // Counts are formatted for the user's locale, and the same text goes into the tile's
    // accessible name, for example "Water: 3 today".
    counts_[i]->setText(locale.toString(count));
    counts_[i]->parentWidget()->setAccessibleName(QString::fromUtf8(tiles[i].title) +
                                                  QStringLiteral(": ") + locale.toString(count) +
                                                  QStringLiteral(" today"));
  }
  const std::int64_t personal = today.done(ReminderKind::custom);
  personalRow_->setVisible(personal > 0);
  personalCount_->setText(QString::number(personal));

  // The summaries are checked for any completed reminder before being moved into the chart, since
  // the move leaves week unusable afterwards.
  std::vector<DaySummary> week = progress.lastDays(7, now);
  bool any = false;
  for (const DaySummary& d : week) any = any || d.record.totalDone() > 0;
  chart_->setDays(std::move(week), progress.calendar);
  // The cast gives both branches of the conditional one pointer type.
  week_->setCurrentWidget(any ? static_cast<QWidget*>(chart_) : placeholder_);
}

void ProgressSettingsView::askToClear() {
  // A second press raises the dialog already open instead of opening another.
  if (confirmation_ != nullptr) {
    confirmation_->raise();
    return;
  }
  confirmation_ = form::confirm(this, QStringLiteral("Clear all progress history?"), QString(),
                                QStringLiteral("Clear history"), "confirmClear", [this] {
                                  // Clearing replaces the tracker with an empty one and asks the
                                  // model to schedule a save.
                                  model_.setProgress(ProgressTracker{});
                                  model_.scheduleSave();
                                });
  confirmation_->setObjectName(QStringLiteral("clearConfirmation"));
  // Once the dialog is destroyed the pointer is cleared, so the next press opens a new one.
  connect(confirmation_, &QObject::destroyed, this, [this] { confirmation_ = nullptr; });
}

void ProgressSettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A day may have begun since the tab was last on screen, and the window
  // may have moved to a screen of another pixel density.
  paintSymbols();
  showProgress();
}

}  // namespace pimble
