/*
 * Builds the quick-actions bubble: a header with its title and close button, then a two-column
 * grid with one tile button per QuickAction in allCases order. Each click passes its action to the
 * model's onQuickAction. focusFirstField puts the keyboard on the water tile.
 */
#include "bubbles/quick_actions_content.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "bubbles/bubble_model.h"
#include "bubbles/bubble_text.h"
#include "ui/look.h"
#include "ui/symbol_image.h"

namespace pimble {

QuickActionsContent::QuickActionsContent(BubbleModel& model, QWidget* parent)
    : BubbleContentWidget(model, parent) {
  using BubbleLook::TextStyle;
  QVBoxLayout* stack = column(10);
  auto* top = new QHBoxLayout;
  top->addWidget(new BubbleText(tr("Quick actions"), TextStyle::headline, this), 1,
                 Qt::AlignVCenter);
  top->addWidget(closeButton(), 0, Qt::AlignVCenter);
  stack->addLayout(top);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  int index = 0;
  for (QuickAction action : allCases<QuickAction>()) {
    const std::string_view name = enumName(action);
    QPushButton* b =
        BubbleLook::button(QString::fromUtf8(quickActionTitle(action).data(),
                                             qsizetype(quickActionTitle(action).size())),
                           "tile", this);
    // The name comes from enumName, for example "action-water", which focusFirstField looks up.
    b->setObjectName(QStringLiteral("action-%1").arg(QString::fromUtf8(name.data(), name.size())));
    b->setFont(BubbleLook::font(TextStyle::callout));
    // The pixmap is drawn at the widget's device pixel ratio as it stands during construction.
    b->setIcon(QIcon(
        SymbolImage::pixmap(quickActionSymbol(action), 14, Look::accent(), devicePixelRatioF())));
    b->setIconSize(QSize(14, 14));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // This lets a tile shrink below its title's width, so the equal column stretches set the tile
    // widths.
    b->setMinimumWidth(10);
    connect(b, &QPushButton::clicked, this,
            [this, action] { BubbleModel::call(model_.onQuickAction, action); });
    // Two per row: the five actions land in rows 0, 0, 1, 1 and 2, the last one alone in the left
    // column.
    grid->addWidget(b, index / 2, index % 2);
    ++index;
  }
  stack->addLayout(grid);
}

// If no child is named action-water, focus stays where it is.
void QuickActionsContent::focusFirstField() {
  // Tab then walks the actions; Return and Escape answer nothing here.
  if (auto* first = findChild<QPushButton*>(QStringLiteral("action-water"))) {
    first->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace pimble
