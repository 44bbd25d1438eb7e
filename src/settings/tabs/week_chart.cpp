/*
 * Lays out and paints the week chart. setDays stores the days and the calendar and asks for a
 * repaint. bars() turns them into one rectangle and two labels per day at the widget's current
 * size. paintEvent draws a faint baseline, the gradient bars and their labels from that same
 * layout. Nothing is cached, so each paint recomputes the bars from days_ and the current width
 * and height.
 */
#include "settings/tabs/week_chart.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace pimble {

namespace {
// The labels use 82% of the widget's font size; bars() and paintEvent both call this, so the space
// reserved for text matches the text drawn.
QFont smallFont(const QFont& base) {
  QFont f = base;
  f.setPointSizeF(base.pointSizeF() * 0.82);
  return f;
}

// Our weekday numbers run 1 = Sunday … 7 = Saturday; Qt's 1 = Monday … 7 = Sunday.
QString shortWeekdayName(int weekday) {
  // Shifts our numbering onto Qt's: Sunday 1 gives (1+5)%7+1 = 7, Qt's Sunday; Monday 2 gives
  // 7%7+1 = 1, Qt's Monday; Saturday 7 gives 6.
  const int qtDay = (weekday + 5) % 7 + 1;
  return QLocale().dayName(qtDay, QLocale::ShortFormat);
}

const QColor kOrangeTop(255, 176, 64);
const QColor kOrangeBottom(245, 124, 0);
}  // namespace

WeekChart::WeekChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("weekChart"));
  setAccessibleName(QStringLiteral("Reminders completed per day this week"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Only the width follows the layout; the height is always chartHeight.
  setFixedHeight(chartHeight);
}

void WeekChart::setDays(std::vector<DaySummary> days, const Calendar& calendar) {
  days_ = std::move(days);
  calendar_ = calendar;
  update();
}

QSize WeekChart::sizeHint() const {
  return {420, chartHeight};
}

QSize WeekChart::minimumSizeHint() const {
  return {140, chartHeight};
}

std::vector<WeekChart::Bar> WeekChart::bars() const {
  std::vector<Bar> out;
  if (days_.empty()) return out;
  const QFontMetricsF metrics(smallFont(font()));
  const double labelHeight = metrics.height();
  // Room for the weekday below and the total above the tallest bar.
  const double plotTop = labelHeight + 4;
  // The bottom leaves a label's height plus 6 pixels for the weekday; on a widget too short for
  // both labels, plotHeight clamps to 0 and every bar is flat.
  const double plotBottom = height() - labelHeight - 6;
  const double plotHeight = std::max(0.0, plotBottom - plotTop);
  const double slot = width() / static_cast<double>(days_.size());
  // For example, 420 pixels and 7 days give 60-pixel slots and 33-pixel bars; the width stays
  // between 4 and 44 however wide or narrow the slots get.
  const double barWidth = std::clamp(slot * 0.55, 4.0, 44.0);

  std::int64_t most = 0;
  // The tallest day is taken from the raw totals; if none is above zero, most stays 0 and every
  // bar gets zero height instead of dividing by zero.
  for (const DaySummary& d : days_) most = std::max(most, d.record.totalDone());
  for (size_t i = 0; i < days_.size(); ++i) {
    const std::int64_t total = std::max<std::int64_t>(0, days_[i].record.totalDone());
    // Heights scale so the tallest day fills the plot: with most = 10 and a plot 80 high, a total
    // of 5 gives a 40-pixel bar. Negative totals count as 0.
    const double h = most > 0 ? plotHeight * static_cast<double>(total) / most : 0;
    // Each bar is centred in its slot, with equal space on both sides.
    const double x = slot * static_cast<double>(i) + (slot - barWidth) / 2;
    Bar bar;
    bar.rect = QRectF(x, plotBottom - h, barWidth, h);
    // A day with nothing done gets an empty value, which paintEvent takes as "draw no number".
    bar.value = total > 0 ? QLocale().toString(static_cast<qlonglong>(total)) : QString();
    bar.dayLabel = shortWeekdayName(calendar_.weekday(days_[i].date));
    out.push_back(bar);
  }
  return out;
}

void WeekChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont small = smallFont(font());
  p.setFont(small);
  const QFontMetricsF metrics(small);
  const QColor secondary = palette().color(QPalette::PlaceholderText);
  QColor baseline = palette().color(QPalette::WindowText);
  baseline.setAlphaF(0.12f);
  const std::vector<Bar> drawn = bars();
  if (!drawn.empty()) {
    // Every bar's bottom is plotBottom, so the first bar's bottom serves for all; the half-pixel
    // shift puts the 1-pixel line on a pixel row.
    const double y = drawn.front().rect.bottom() + 0.5;
    p.setPen(QPen(baseline, 1));
    p.drawLine(QPointF(0, y), QPointF(width(), y));
  }
  for (const Bar& bar : drawn) {
    // Zero-height bars are not filled, but their weekday label is still drawn below.
    if (bar.rect.height() > 0) {
      QLinearGradient fill(bar.rect.topLeft(), bar.rect.bottomLeft());
      fill.setColorAt(0, kOrangeTop);
      fill.setColorAt(1, kOrangeBottom);
      QPainterPath shape;
      // The radius is kept to half the bar's width and height, so a bar 3 pixels high gets a
      // radius of 1.5 rather than cornerRadius.
      const double r = std::min({cornerRadius, bar.rect.width() / 2, bar.rect.height() / 2});
      shape.addRoundedRect(bar.rect, r, r);
      p.fillPath(shape, fill);
    }
    p.setPen(secondary);
    // Both labels get an 80-pixel box centred on the bar, so the text can run past a narrow slot
    // instead of being clipped.
    const double slotLeft = bar.rect.center().x() - 40;
    if (!bar.value.isEmpty()) {
      // The total sits in a box whose bottom is 2 pixels above the bar's top.
      const QRectF above(slotLeft, bar.rect.top() - metrics.height() - 2, 80, metrics.height());
      p.drawText(above, Qt::AlignHCenter | Qt::AlignBottom, bar.value);
    }
    const QRectF below(slotLeft, bar.rect.bottom() + 4, 80, metrics.height());
    p.drawText(below, Qt::AlignHCenter | Qt::AlignTop, bar.dayLabel);
  }
}

}  // namespace pimble
