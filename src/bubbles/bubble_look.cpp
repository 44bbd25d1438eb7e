/*
 * Sets the speech bubble's look: a pixel size and weight for each text style, a colour set for
 * each bubble style, and the bubble's painted background with its soft shadow. It also makes the
 * labels and buttons the bubble uses, including a button that cuts its title to fit and a name
 * picker that cuts its shown name but widens its list. colors() feeds both paintBackground() and
 * styleSheet(). dress() sets the "look" property that the sheet's selectors match, and pixelSize()
 * sizes both the fonts and the buttons.
 */
#include "bubbles/bubble_look.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "companion/layers/soft_shadow.h"
#include "ui/look.h"

namespace pimble::BubbleLook {
namespace {

// Shows as much of its title as its width holds, cut at the end with "…";
// its size hints still ask for the whole title.
class ElidedButton : public QPushButton {
 public:
  // shown_ starts as a copy of full_ only because full_ is declared first. The tooltip and the
  // accessible name keep the whole title even once the text is cut.
  ElidedButton(const QString& text, QWidget* parent) : QPushButton(parent), full_(text) {
    setText(Look::literal(text));
    setToolTip(Look::plainToolTip(text));
    setAccessibleName(text);
  }

  // The base hint measures the text as shown, so the width the cut took away is added back.
  // Example: full title 120 px, shown 60 px, so the hint grows by 60.
  QSize sizeHint() const override {
    QSize size = QPushButton::sizeHint();
    size.rwidth() += fontMetrics().horizontalAdvance(full_) - shownAdvance();
    return size;
  }
  // Replaces the shown text's width with that of "W…", so a layout may shrink the button to one
  // letter and the ellipsis. Example: shown 80 px, "W…" 20 px, so the minimum shrinks by 60.
  QSize minimumSizeHint() const override {
    QSize size = QPushButton::minimumSizeHint();
    size.rwidth() -= shownAdvance() - fontMetrics().horizontalAdvance(QStringLiteral("W…"));
    return size;
  }

 protected:
  // Every new width cuts the title again from the full text, so widening brings letters back.
  void resizeEvent(QResizeEvent* event) override {
    QPushButton::resizeEvent(event);
    elide();
  }
  void changeEvent(QEvent* event) override {
    QPushButton::changeEvent(event);
    // The style sheet's padding and the font decide the room.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) elide();
  }

 private:
  int shownAdvance() const { return fontMetrics().horizontalAdvance(shown_); }
  // The room is the style's contents rectangle, which includes the style sheet's padding.
  // std::max(1, room) keeps elidedText from getting a zero or negative width. Unchanged text is
  // not set again, since setText asks the layout for a new size.
  void elide() {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(1, room));
    if (shown == shown_) return;
    shown_ = shown;
    setText(Look::literal(shown));
  }

  QString full_;
  QString shown_ = full_;
};

// Style sheets take alpha as a fraction, here with three decimals. Example: alpha 0.16 gives
// "rgba(r,g,b,0.160)".
QString rgba(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(QString::number(c.alphaF(), 'f', 3));
}

// Every TextStyle has a case. The last return is reached only by a value outside the enumerators.
int pixelSize(TextStyle style) {
  switch (style) {
    case TextStyle::headline:
    case TextStyle::body:
      return 13;
    case TextStyle::callout:
      return 12;
    case TextStyle::subheadline:
      return 11;
    case TextStyle::caption:
    case TextStyle::caption2:
      return 10;
  }
  return 13;
}

}  // namespace

QFont font(TextStyle style) {
  return Look::rounded(pixelSize(style),
                       style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

// Text starts black, and only the solid style reads the application palette. So soft and glass
// keep dark text on their light fills under any theme. The primary, secondary and tertiary shades
// are the text colour at alpha 0.87, 0.55 and 0.32.
Colors colors(BubbleStyle style) {
  Colors c{};
  QColor text = QColor::fromRgbF(0, 0, 0);
  switch (style) {
    case BubbleStyle::soft:
      c.fill = QColor::fromRgbF(1.0f, 0.99f, 0.98f);
      c.stroke = QColor::fromRgbF(0.88f, 0.86f, 0.97f);
      c.shadow = QColor::fromRgbF(0, 0, 0, 0.18f);
      c.shadowRadius = 10;
      c.shadowOffsetY = 4;
      break;
    case BubbleStyle::glass:
      // Without a blur of what lies behind, a light veil keeps text readable.
      c.fill = QColor::fromRgbF(0.97f, 0.97f, 0.99f, 0.82f);
      c.stroke = QColor::fromRgbF(1, 1, 1, 0.35f);
      c.shadow = QColor::fromRgbF(0, 0, 0, 0.2f);
      c.shadowRadius = 10;
      c.shadowOffsetY = 4;
      c.translucent = true;
      break;
    case BubbleStyle::solid: {
      const QPalette pal = QApplication::palette();
      c.fill = pal.color(QPalette::Window);
      text = pal.color(QPalette::WindowText);
      c.stroke = text;
      c.stroke.setAlphaF(0.15f);
      c.shadow = QColor::fromRgbF(0, 0, 0, 0.25f);
      c.shadowRadius = 8;
      c.shadowOffsetY = 3;
      break;
    }
  }
  c.text = text;
  c.primary = text;
  c.primary.setAlphaF(0.87f);
  c.secondary = text;
  c.secondary.setAlphaF(0.55f);
  c.tertiary = text;
  c.tertiary.setAlphaF(0.32f);
  return c;
}

// Draws in order shadow, fill, then (for glass) the sheen, then the 1-px stroke, each over the
// last. The box is grown by a pixel on each side so the stroke and antialiased edge fit. The mask
// and the shadow radius are scaled to device pixels (a 200×100 box at ratio 2 gives a 400×200
// mask). The image is then tagged with that ratio so it is drawn in logical units.
void paintBackground(QPainter& painter, const QPainterPath& outline, BubbleStyle style,
                     const Colors& c) {
  const QRectF box = outline.boundingRect().adjusted(-1, -1, 1, 1);
  // An empty outline draws nothing, shadow included.
  if (box.isEmpty()) return;
  const qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  QImage mask(QSize(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr))),
              QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter mp(&mask);
    mp.setRenderHint(QPainter::Antialiasing);
    mp.scale(dpr, dpr);
    mp.translate(-box.topLeft());
    mp.fillPath(outline, Qt::black);
  }
  const SoftShadow shadow = makeSoftShadow(mask, c.shadow, c.shadowRadius * dpr);
  QImage shadowImage = shadow.image;
  shadowImage.setDevicePixelRatio(dpr);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The shadow image extends past the mask by its margin, so it is moved back by that margin in
  // logical units. It is then moved down by the style's offset.
  painter.drawImage(
      box.topLeft() + QPointF(-shadow.margin / dpr, -shadow.margin / dpr + c.shadowOffsetY),
      shadowImage);
  painter.fillPath(outline, c.fill);
  if (style == BubbleStyle::glass) {
    // A faint sheen from the top, as light through frosted glass.
    QLinearGradient sheen(box.topLeft(), box.bottomLeft());
    sheen.setColorAt(0, QColor(255, 255, 255, 70));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(outline, sheen);
  }
  painter.strokePath(outline, QPen(c.stroke, 1));
  painter.restore();
}

// Plain text, so a typed title is never read as markup.
QLabel* label(const QString& text, TextStyle style, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setFont(font(style));
  return l;
}

namespace {

// Turns Qt's own default-button handling off, so Return presses only the button the content names.
// A null or empty look sets no property, so only the general QPushButton rules apply. "prominent"
// also gets the demibold font.
QPushButton* dress(QPushButton* b, const char* look) {
  b->setAutoDefault(false);
  b->setDefault(false);
  b->setFocusPolicy(Qt::StrongFocus);
  b->setCursor(Qt::PointingHandCursor);
  if (look != nullptr && *look != '\0') b->setProperty("look", QString::fromLatin1(look));
  const bool prominent = look != nullptr && std::strcmp(look, "prominent") == 0;
  b->setFont(
      Look::rounded(pixelSize(TextStyle::body), prominent ? QFont::DemiBold : QFont::Normal));
  return b;
}

}  // namespace

QPushButton* button(const QString& text, const char* look, QWidget* parent) {
  return dress(new QPushButton(Look::literal(text), parent), look);
}

// The same dress as button(), but the title is cut to the width the layout gives.
QPushButton* nameButton(const QString& text, const char* look, QWidget* parent) {
  return dress(new ElidedButton(text, parent), look);
}

// The tooltip carries the whole name, also while the box shows it cut.
NamePicker::NamePicker(QWidget* parent) : ChoiceBox(parent) {
  // Follows the choice however it changes: the user's, the program's, or a
  // list filled anew.
  connect(this, &QComboBox::currentTextChanged, this,
          [this](const QString& name) { setToolTip(Look::plainToolTip(name)); });
}

// The text as drawn, after the override below has cut it.
QString NamePicker::shownText() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return option.currentText;
}

// Sets the width so the label room fits the widest item. Example: hint 150, label room 110, widest
// name 130 gives 170.
QSize NamePicker::sizeHint() const {
  QSize hint = QComboBox::sizeHint();
  // The style's size from the contents is not the room it leaves the
  // label (a style sheet's box leaves out the drop-down): fitted to the
  // widest name instead, whatever the font.
  const QFontMetricsF metrics(font());
  qreal widest = 0;
  for (int i = 0; i < count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
  QStyleOptionComboBox option;
  // The base version, uncut, because only the room for the label is measured here.
  QComboBox::initStyleOption(&option);
  option.rect = QRect(QPoint(), hint);
  hint.rwidth() += int(std::ceil(widest)) - labelRoom(option).width();
  return hint;
}

// Each row's delegate is asked for its width around its own name. The list's frame (window width
// minus viewport width) is added to the widest row. The list only ever grows. It is pulled back
// inside the screen's free area, right edge first, so a list wider than the screen keeps its left
// edge in view.
void NamePicker::showPopup() {
  QComboBox::showPopup();
  // Qt sizes the list after the box, whose size from its contents is not
  // what a row needs around its name: widened to show every name whole.
  QAbstractItemView* rows = view();
  QWidget* list = rows->window();
  QStyleOptionViewItem option;
  option.initFrom(rows);
  const QFontMetricsF metrics(rows->font());
  int widest = 0;
  for (int row = 0; row < count(); ++row) {
    // A row's size around a name as wide as the given rectangle.
    option.rect.setSize(QSize(int(std::ceil(metrics.horizontalAdvance(itemText(row)))), 1));
    const QModelIndex index = model()->index(row, modelColumn(), rootModelIndex());
    widest = std::max(widest, rows->itemDelegate()->sizeHint(option, index).width());
  }
  const int needed = widest + list->width() - rows->viewport()->width();
  if (needed <= list->width()) return;
  QRect place = list->geometry();
  place.setWidth(needed);
  if (const QScreen* shownOn = list->screen()) {
    const QRect room = shownOn->availableGeometry();
    if (place.right() > room.right()) place.moveRight(room.right());
    if (place.left() < room.left()) place.moveLeft(room.left());
  }
  list->setGeometry(place);
}

// The edit field less a pixel on each side, and less the icon and a 4-px gap when the current item
// has an icon.
QRect NamePicker::labelRoom(const QStyleOptionComboBox& option) const {
  QRect room =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // Styles draw the label a pixel in from each side, after the icon.
  room.adjust(1, 0, -1, 0);
  if (!option.currentIcon.isNull()) room.setLeft(room.left() + option.iconSize.width() + 4);
  return room;
}

// Drawing reads this option, so the box shows the current name cut at the end to its label room.
// Empty text is left as it is.
void NamePicker::initStyleOption(QStyleOptionComboBox* option) const {
  QComboBox::initStyleOption(option);
  if (option->currentText.isEmpty()) return;
  option->currentText = fontMetrics().elidedText(option->currentText, Qt::ElideRight,
                                                 std::max(1, labelRoom(*option).width()));
}

// Button faces follow the palette's fill for the solid style; the other styles use fixed light
// faces. %9 is the accent and marks focus and checked segments. %13, the accent darkened, is the
// wider focus border where the accent fills the control.
QString styleSheet(BubbleStyle style) {
  const Colors c = colors(style);
  const QColor a = Look::accent();
  QColor aHover = a.lighter(108), aDown = a.darker(112), aOff = a;
  aOff.setAlphaF(0.4f);
  QColor text = c.primary;
  QColor border = c.primary;
  border.setAlphaF(0.16f);
  QColor face = style == BubbleStyle::solid ? c.fill.lighter(104) : QColor(255, 255, 255, 235);
  QColor faceHover = style == BubbleStyle::solid ? c.fill.lighter(110) : QColor(246, 244, 250);
  QColor faceDown = style == BubbleStyle::solid ? c.fill.darker(108) : QColor(232, 229, 240);
  QColor disabledText = c.primary;
  disabledText.setAlphaF(0.35f);
  return QStringLiteral(
             "QLabel { color: %1; background: transparent; }"
             "QLabel[tone=\"secondary\"] { color: %2; }"
             "QLabel[tone=\"tertiary\"] { color: %3; }"
             "QPushButton, QToolButton[look=\"menu\"], QComboBox {"
             "  color: %1; background: %4; border: 1px solid %5; border-radius: 6px;"
             "  padding: 3px 10px; min-height: 18px; }"
             "QPushButton:hover, QToolButton[look=\"menu\"]:hover, QComboBox:hover { background: "
             "%6; }"
             "QPushButton:pressed, QToolButton[look=\"menu\"]:pressed { background: %7; }"
             "QPushButton:disabled { color: %8; }"
             // The border is the one mark of the keyboard's place: the base
             // style's own focus box inside it would read as selected text.
             "QPushButton, QToolButton, QComboBox { outline: none; }"
             "QPushButton:focus, QToolButton:focus, QComboBox:focus { border: 1px solid %9; }"
             "QPushButton[look=\"prominent\"] { color: white; background: %9; border: 1px solid "
             "%9; }"
             "QPushButton[look=\"prominent\"]:hover { background: %10; }"
             "QPushButton[look=\"prominent\"]:pressed { background: %11; }"
             "QPushButton[look=\"prominent\"]:disabled { background: %12; border-color: "
             "transparent;"
             "  color: rgba(255,255,255,0.85); }"
             "QPushButton[look=\"plain\"], QToolButton[look=\"borderless\"] {"
             "  background: transparent; border: none; color: %2; padding: 3px 4px; }"
             "QPushButton[look=\"plain\"]:hover, QToolButton[look=\"borderless\"]:hover { color: "
             "%1; }"
             "QPushButton[look=\"tile\"] { text-align: left; padding: 5px 8px; }"
             "QPushButton[look=\"small\"] { padding: 2px 4px; min-height: 14px; }"
             "QPushButton[look=\"segment\"] { padding: 2px 0px; min-height: 14px; border-radius: "
             "5px;"
             "  min-width: 26px; }"
             "QPushButton[look=\"segment\"]:checked { background: %9; color: white; border-color: "
             "%9; }"
             "QToolButton[look=\"menu\"] { padding: 3px 16px 3px 10px; }"
             "QToolButton[look=\"menu\"]::menu-indicator { subcontrol-origin: padding;"
             "  subcontrol-position: center right; right: 5px; }"
             "QToolButton[look=\"borderless\"]::menu-indicator { image: none; width: 0px; }"
             // The keyboard's place shows on every control: a border where it had
             // none, kept within the same size, and a darker, wider one where
             // the accent fills the control.
             "QPushButton[look=\"plain\"]:focus, QToolButton[look=\"borderless\"]:focus {"
             "  border: 1px solid %9; border-radius: 6px; padding: 2px 3px; }"
             "QPushButton[look=\"prominent\"]:focus { border: 2px solid %13; padding: 2px 9px; }"
             "QPushButton[look=\"segment\"]:checked:focus { border: 2px solid %13; padding: 1px "
             "0px; }"
             "QComboBox { padding: 2px 8px; }"
             "QComboBox::drop-down { border: none; width: 0px; }"
             "QComboBox QAbstractItemView { color: %1; background: %4; selection-background-color: "
             "%9;"
             "  selection-color: white; border: 1px solid %5; }"
             "QLineEdit { color: %1; background: white; border: 1px solid %5; border-radius: 6px;"
             "  padding: 3px 6px; selection-background-color: %9; }"
             "QLineEdit:focus { border: 1px solid %9; }"
             "QMenu { color: %1; background: %4; border: 1px solid %5; padding: 4px; }"
             "QMenu::item { padding: 4px 18px; border-radius: 4px; }"
             "QMenu::item:selected { background: %9; color: white; }"
             "QFrame[role=\"divider\"] { background: %5; border: none; max-height: 1px; }")
      .arg(rgba(text), rgba(c.secondary), rgba(c.tertiary), rgba(face), rgba(border),
           rgba(faceHover), rgba(faceDown), rgba(disabledText), rgba(a))
      .arg(rgba(aHover), rgba(aDown), rgba(aOff), rgba(a.darker(160)));
}

}  // namespace pimble::BubbleLook
