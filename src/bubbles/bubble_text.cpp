/*
 * A widget that paints text wrapped to its own width, optionally capped at a number of lines with
 * the last kept line elided, and for one-line text first shrinks the font toward a minimum scale
 * before cutting. layoutFor computes the lines, font, height and truncation in one pass, and
 * heightForWidth, isTruncated, the tooltip and paintEvent all call it, so what is measured is what
 * is painted. Setters that change the text's extent call updateGeometry, and those that change
 * only its look call update.
 */
#include "bubbles/bubble_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

#include "ui/accessibility/accessibility.h"
#include "ui/look.h"

namespace pimble {
namespace {

// Upper bound on the width sizeHint reports for one very long line.
constexpr int unbounded = 100000;

// Lines of `text` wrapped at `width`, at most `maxLines` (0: all); a cut
// last line takes the rest of the text, elided.
QStringList wrap(const QString& text, const QFont& font, double width, int maxLines,
                 bool& truncated) {
  QStringList lines;
  qsizetype lastStart = 0;
  truncated = false;
  // Newlines become Unicode line separators so the layout breaks the line there while keeping one
  // paragraph.
  const QString source = QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(source, font);
  QTextOption option;
  // Breaks at word boundaries, and inside a word only when a single word is wider than the width.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // The check runs after a line is created, so truncation means at least one more line exists:
    // with maxLines 2, text that wraps to three lines sets truncated, while text that wraps to
    // exactly two lines ends on an invalid line and does not.
    if (maxLines > 0 && lines.size() == maxLines) {
      truncated = true;
      break;
    }
    // Remembers where the last kept line starts, so an elided ending can run from there to the end
    // of the text.
    lastStart = line.textStart();
    lines << source.mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  // The last kept line is replaced by all the text from its start onward, whitespace collapsed so
  // breaks become spaces, elided to fit the width.
  if (truncated) {
    lines.back() =
        QFontMetricsF(font).elidedText(source.mid(lastStart).simplified(), Qt::ElideRight, width);
  }
  // A line's range can include the break character it ends on; it is stripped so it does not
  // paint.
  for (QString& l : lines) {
    while (l.endsWith(QLatin1Char('\n')) || l.endsWith(QChar::LineSeparator)) l.chop(1);
  }
  // Empty text still yields one empty line, so the height is never zero lines.
  if (lines.isEmpty()) lines << QString();
  return lines;
}

}  // namespace

BubbleText::BubbleText(const QString& text, BubbleLook::TextStyle style, QWidget* parent)
    : QWidget(parent), text_(text), font_(BubbleLook::font(style)) {
  // Text, as a label is: a screen reader reads the texts that title no
  // control with the window they are in, as it comes, and a title
  // (accessibility::setLabel) with its control.
  accessibility::setRole(this, QAccessible::StaticText);
  setAccessibleName(text);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Height-for-width lets a layout ask for the wrapped height at the width it gives.
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void BubbleText::setTone(Tone tone) {
  tone_ = tone;
  update();
}

void BubbleText::setMaxLines(int lines) {
  // Negative counts become 0, which wrap treats as no limit.
  maxLines_ = std::max(0, lines);
  updateGeometry();
}

void BubbleText::setMinimumScale(double scale) {
  minimumScale_ = std::clamp(scale, 0.1, 1.0);
  updateGeometry();
}

void BubbleText::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void BubbleText::setBold(bool bold) {
  // Rebuilt at the same pixel size with the new weight; bold text is wider, so the wrapping and
  // height can change.
  font_ = Look::rounded(font_.pixelSize(), bold ? QFont::Bold : QFont::Normal);
  updateGeometry();
}

BubbleText::Layout BubbleText::layoutFor(int width) const {
  Layout out;
  out.font = font_;
  // A zero or negative width is treated as 1 pixel.
  const double w = std::max(1, width);
  out.lines = wrap(text_, out.font, w, maxLines_, out.truncated);
  // Only one-line text, with a scale below 1, that is wider than the box. Example: a 20 px font,
  // text 300 wide, box 240, minimum 0.85: max(0.85, 0.8) is 0.85, so 17 px, and wrap elides it if
  // it is still too wide; with a box of 270 the scale is 0.9, so 18 px.
  if (maxLines_ == 1 && minimumScale_ < 1.0 && QFontMetricsF(font_).horizontalAdvance(text_) > w) {
    // Shrink toward the smallest scale before cutting the one line.
    const double full = QFontMetricsF(font_).horizontalAdvance(text_);
    const double scale = std::max(minimumScale_, w / full);
    out.font.setPixelSize(std::max(1, int(std::floor(font_.pixelSize() * scale))));
    out.lines = wrap(text_, out.font, w, 1, out.truncated);
  }
  const QFontMetricsF fm(out.font);
  // Line spacing times the number of lines, rounded up to whole pixels.
  out.height = int(std::ceil(fm.lineSpacing() * out.lines.size()));
  return out;
}

bool BubbleText::isTruncated() const {
  return layoutFor(width()).truncated;
}

int BubbleText::heightForWidth(int width) const {
  // Keep the first line's height when shrinking, so rows don't jump.
  return std::max(layoutFor(width).height, int(std::ceil(QFontMetricsF(font_).lineSpacing())));
}

QSize BubbleText::sizeHint() const {
  const QFontMetricsF fm(font_);
  double widest = 0;
  // The natural width is the widest newline-separated part at the unscaled font, plus one pixel
  // against rounding.
  for (const QString& l : text_.split(QLatin1Char('\n'))) {
    widest = std::max(widest, fm.horizontalAdvance(l));
  }
  const int w = int(std::ceil(widest)) + 1;
  return {std::min(w, unbounded), heightForWidth(w)};
}

QSize BubbleText::minimumSizeHint() const {
  // At most 24 px wide and one line tall, so a layout can squeeze the text and let it wrap or
  // elide.
  return {std::min(sizeHint().width(), 24), int(std::ceil(QFontMetricsF(font_).lineSpacing()))};
}

void BubbleText::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Truncation depends on the width, so the full-text tooltip is set or cleared on each resize.
  setToolTip(isTruncated() ? Look::plainToolTip(text_) : QString());
}

void BubbleText::paintEvent(QPaintEvent*) {
  const Layout l = layoutFor(width());
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  QColor c = palette().color(QPalette::WindowText);
  // Alpha factors 0.87, 0.55 and 0.32 for the primary, secondary and remaining tones.
  const double strength = tone_ == Tone::primary ? 0.87 : tone_ == Tone::secondary ? 0.55 : 0.32;
  c.setAlphaF(float(c.alphaF() * strength));
  p.setPen(c);
  p.setFont(l.font);
  const QFontMetricsF fm(l.font);
  double y = 0;
  for (const QString& line : l.lines) {
    const QRectF box(0, y, width(), fm.lineSpacing());
    // Each line gets its own row one line-spacing tall, centred vertically; single-line drawing
    // keeps a line from wrapping again.
    p.drawText(box, int(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine, line);
    y += fm.lineSpacing();
  }
}

}  // namespace pimble
