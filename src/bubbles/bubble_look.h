#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPainterPath>
#include <QString>
#include <string_view>

#include "models/settings/bubble_style.h"
#include "ui/choice_box.h"

class QPainter;
class QPushButton;
class QWidget;

namespace pimble {

namespace accessibility {
class Decoration;
}

// The bubbles' shared typography, colours, background painting and widget
// helpers.
namespace BubbleLook {

enum class TextStyle { headline, body, callout, subheadline, caption, caption2 };

// The rounded face (Look::rounded) at the style's size and weight.
QFont font(TextStyle style);

struct Colors {
  QColor fill;
  QColor stroke;
  QColor shadow;
  double shadowRadius;
  double shadowOffsetY;
  QColor text;       // full-strength text, the base of the tones
  QColor primary;    // text
  QColor secondary;  // secondary text and symbols
  QColor tertiary;   // footnotes
  bool translucent;  // the fill lets the desktop show through
};
Colors colors(BubbleStyle style);

// Fills `outline` in the style, strokes it with a 1-point line centred on the
// outline and casts the style's soft shadow under both.
void paintBackground(QPainter& painter, const QPainterPath& outline, BubbleStyle style,
                     const Colors& colors);

// A label that shows its text as plain text, never as markup.
QLabel* label(const QString& text, TextStyle style, QWidget* parent = nullptr);

// A push button showing `text` as given. `look` selects its style sheet
// rule: "" (bordered), "prominent", "plain", "small" or "segment". Return
// never presses a focused button by itself: the bubble routes Return and
// Escape to its default and cancel buttons.
QPushButton* button(const QString& text, const char* look, QWidget* parent = nullptr);
// The same for a title that carries a name of any length: where the button
// is too narrow the title is cut at its end with "…", and the whole title is
// its tooltip and accessible name.
QPushButton* nameButton(const QString& text, const char* look, QWidget* parent = nullptr);

// A picker of names of any length. Its size hint fits the widest name
// whole; where the closed box is narrower (held to a largest width), the
// chosen name shows cut at its end with "…", and the whole name is its
// tooltip. The list shows every name whole.
class NamePicker : public ChoiceBox {
  Q_OBJECT
 public:
  explicit NamePicker(QWidget* parent = nullptr);
  // What the closed box shows of the chosen name.
  QString shownText() const;
  QSize sizeHint() const override;
  void showPopup() override;

 protected:
  void initStyleOption(QStyleOptionComboBox* option) const override;

 private:
  // Where the closed box draws the name, in a box of the option's size.
  QRect labelRoom(const QStyleOptionComboBox& option) const;
};

// The widget style sheet of a bubble's controls in a style.
QString styleSheet(BubbleStyle style);

}  // namespace BubbleLook
}  // namespace pimble
