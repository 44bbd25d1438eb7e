/*
 * Builds a check-in card: a header with the symbol and a one-line title that shrinks to 85% before
 * it is cut, a message in the secondary tone, a full-width primary button, and then a row with the
 * optional secondary answer, the later menu and the menu of further answers. Every button and menu
 * item answers through the same factory, which passes a CheckInResponse to the model's onCheckIn.
 * defaultButton_ and cancelButton_ are the buttons the view's key filter presses on Return and
 * Escape.
 */
#include "bubbles/check_in_bubble_content.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "bubbles/bubble_model.h"
#include "bubbles/bubble_text.h"
#include "models/time/duration_text.h"
#include "ui/accessibility/accessibility.h"
#include "ui/look.h"
#include "ui/symbol_image.h"

namespace pimble {

CheckInBubbleContent::CheckInBubbleContent(const CheckIn& checkIn, BubbleModel& model,
                                           QWidget* parent)
    : BubbleContentWidget(model, parent) {
  using BubbleLook::TextStyle;
  QVBoxLayout* stack = column(10);
  auto* title = new BubbleText(QString::fromStdString(checkIn.title), TextStyle::headline, this);
  title->setObjectName(QStringLiteral("title"));
  title->setMaxLines(1);
  title->setMinimumScale(0.85);
  stack->addLayout(header(checkIn.symbolName(), title));
  auto* message = new BubbleText(QString::fromStdString(checkIn.message), TextStyle::body, this);
  message->setObjectName(QStringLiteral("message"));
  message->setTone(BubbleText::Tone::secondary);
  stack->addWidget(message);

  // Returns a slot that holds its own copy of the response, so each button and menu item sends its
  // own answer.
  auto answer = [this](CheckInResponse response) {
    return [this, response] { BubbleModel::call(model_.onCheckIn, response); };
  };
  QPushButton* primary =
      BubbleLook::nameButton(QString::fromStdString(checkIn.primary.title), "prominent", this);
  primary->setObjectName(QStringLiteral("primary"));
  primary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(primary, &QPushButton::clicked, this, answer(checkIn.primary.response));
  stack->addWidget(primary);
  // Return presses the primary answer.
  defaultButton_ = primary;

  // The row stays, also when it holds nothing.
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  if (checkIn.secondary) {
    QPushButton* secondary =
        BubbleLook::nameButton(QString::fromStdString(checkIn.secondary->title), "", this);
    secondary->setObjectName(QStringLiteral("secondary"));
    secondary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(secondary, &QPushButton::clicked, this, answer(checkIn.secondary->response));
    row->addWidget(secondary, 1);
    // Set only when a secondary answer exists.
    cancelButton_ = secondary;
  }
  if (!checkIn.laterMinutes.empty()) {
    auto* later = new QToolButton(this);
    later->setObjectName(QStringLiteral("later"));
    later->setProperty("look", QStringLiteral("menu"));
    // The label depends on moreTime, while the spoken name stays the same.
    later->setText(checkIn.moreTime ? tr("More time") : tr("Later"));
    later->setAccessibleName(tr("Remind me later"));
    later->setFont(BubbleLook::font(TextStyle::body));
    // A click opens the menu at once, with no separate arrow part.
    later->setPopupMode(QToolButton::InstantPopup);
    accessibility::setMenuButton(later);
    later->setCursor(Qt::PointingHandCursor);
    auto* menu = new QMenu(later);
    menu->setObjectName(QStringLiteral("laterMenu"));
    // One item per minute count, worded as more time or as a delay by moreTime; the item keeps its
    // minutes as data.
    for (int m : checkIn.laterMinutes) {
      const QString text = QString::fromStdString(
          checkIn.moreTime ? DurationText::minutes(m, "more") : "In " + DurationText::minutes(m));
      QAction* item = menu->addAction(text);
      item->setData(m);
      connect(item, &QAction::triggered, this, answer(CheckInResponse::remindIn(m)));
    }
    later->setMenu(menu);
    row->addWidget(later, 0);
  }
  if (!checkIn.overflow.empty()) {
    auto* more = new QToolButton(this);
    more->setObjectName(QStringLiteral("overflow"));
    more->setProperty("look", QStringLiteral("borderless"));
    QColor tint = palette().color(QPalette::WindowText);
    tint.setAlphaF(0.6f);
    // Ellipsis symbol in the text colour at 60% opacity, rendered for the screen's pixel ratio.
    more->setIcon(QIcon(SymbolImage::pixmap("ellipsis", 16, tint, devicePixelRatioF())));
    more->setIconSize(QSize(16, 16));
    more->setAccessibleName(tr("More options"));
    more->setToolTip(tr("More options"));
    more->setPopupMode(QToolButton::InstantPopup);
    accessibility::setMenuButton(more);
    more->setCursor(Qt::PointingHandCursor);
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("overflowMenu"));
    for (const CheckInAction& action : checkIn.overflow) {
      QAction* item = menu->addAction(Look::literal(action.title));
      connect(item, &QAction::triggered, this, answer(action.response));
    }
    more->setMenu(menu);
    row->addWidget(more, 0);
  }
  // The secondary button expands to fill the row; without it a stretch takes the spare room and
  // keeps the menu buttons together at the start.
  if (!checkIn.secondary) row->addStretch(1);
  stack->addLayout(row);
}

}  // namespace pimble
