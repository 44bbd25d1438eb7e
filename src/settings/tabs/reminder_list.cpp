#include "settings/tabs/reminder_list.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "bubbles/reminder_bubble_content.h"
#include "settings/form/elided_label.h"
#include "settings/form/settings_form.h"
#include "settings/tabs/reminders_settings_view.h"
#include "ui/accessibility/accessibility.h"
#include "ui/accessibility/decoration.h"
#include "ui/look.h"
#include "ui/symbol_image.h"

namespace pimble {
namespace {

constexpr int kRowSymbolPoints = 15;
constexpr int kRowSymbolWidth = 18;

QColor secondary(const QWidget* w) {
  return w->palette().color(QPalette::PlaceholderText);
}

// A text the list draws on a place of its own: read as a heading or a
// text, the list draws it.
QWidget* listText(const QString& text, QAccessible::Role role, QWidget* list) {
  auto* w = new QWidget(list);
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  w->setAccessibleName(text);
  accessibility::setRole(w, role);
  w->show();
  return w;
}

}  // namespace

ReminderRow::ReminderRow(const Uuid& id, ReminderList* list) : QWidget(list), id_(id), list_(list) {
  setObjectName(QStringLiteral("reminderRow"));
  // Tab comes to the chosen row only (ReminderList::setCurrent).
  setFocusPolicy(Qt::ClickFocus);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 4, 6, 4);
  row->setSpacing(6);
  // The title says what the symbol shows.
  symbol_ = new accessibility::Decoration(this);
  symbol_->setObjectName(QStringLiteral("reminderRowSymbol"));
  symbol_->setFixedWidth(kRowSymbolWidth);
  symbol_->setAlignment(Qt::AlignCenter);
  row->addWidget(symbol_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  title_ = new ElidedLabel(this);
  title_->setObjectName(QStringLiteral("reminderRowTitle"));
  every_ = new QLabel(this);
  every_->setObjectName(QStringLiteral("reminderRowEvery"));
  every_->setForegroundRole(QPalette::PlaceholderText);
  form::makeSmall(every_);
  texts->addWidget(title_);
  texts->addWidget(every_);
  row->addLayout(texts, 1);
  switch_ = new QCheckBox(this);
  switch_->setObjectName(QStringLiteral("reminderSwitch"));
  row->addWidget(switch_);
  QObject::connect(switch_, &QCheckBox::toggled, this, [this](bool on) {
    if (onToggled) onToggled(on);
  });
}

void ReminderRow::setReminder(const Reminder& r) {
  const QSignalBlocker quiet(switch_);
  const QColor tint = r.isEnabled ? Look::accent() : secondary(this);
  symbol_->setPixmap(SymbolImage::pixmap(ReminderBubbleContent::symbol(r.kind), kRowSymbolPoints,
                                         tint, qGuiApp->devicePixelRatio()));
  // One line: a long title is cut with an ellipsis, the editor shows it whole.
  const QString title = QString::fromStdString(r.title);
  title_->setFullText(title);
  every_->setText(QStringLiteral("Every ") + RemindersSettingsView::describe(r.intervalMinutes));
  setAccessibleName(title);
  setAccessibleDescription(every_->text());
  switch_->setChecked(r.isEnabled);
  switch_->setAccessibleName(title + QStringLiteral(" enabled"));
}

QString ReminderRow::title() const {
  return title_->fullText();
}

QString ReminderRow::every() const {
  return every_->text();
}

void ReminderRow::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  title_->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::WindowText);
  every_->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
  QAccessible::State changed;
  changed.selected = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void ReminderRow::keyPressEvent(QKeyEvent* event) {
  if (list_ != nullptr && list_->moveByKey(event, this)) return;
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    if (list_ != nullptr) list_->choose(this);
    return;
  }
  QWidget::keyPressEvent(event);
}

void ReminderRow::mousePressEvent(QMouseEvent* event) {
  // Chosen as the button goes down, as in any list.
  if (list_ != nullptr) list_->choose(this);
  event->accept();
}

void ReminderRow::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (list_ != nullptr) list_->redraw();
}

void ReminderRow::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (list_ != nullptr) list_->redraw();
}

ReminderList::ReminderList(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("reminderList"));
  // The keyboard comes in by Tab only while no row is chosen (setCurrent);
  // a click on a title or below the rows brings it to the chosen row.
  setFocusPolicy(Qt::StrongFocus);
  accessibility::setRole(this, QAccessible::List);
}

void ReminderList::clear() {
  // The keyboard on a row stays in the list.
  current_ = nullptr;
  setFocusPolicy(Qt::StrongFocus);
  if (hasKeyboard()) setFocus(Qt::OtherFocusReason);
  // A row may be the sender of the change that got us here: it goes once
  // the event is over, and out of the list at once.
  for (const Item& item : items_) {
    item.widget->hide();
    item.widget->setParent(nullptr);
    item.widget->deleteLater();
  }
  items_.clear();
  relayout();
}

void ReminderList::addHeading(const QString& title) {
  QFont f = font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 0.9);
  items_.push_back(
      {listText(title, QAccessible::Heading, this), nullptr, title, f, secondary(this)});
  relayout();
}

void ReminderList::addHint(const QString& text) {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.9);
  items_.push_back(
      {listText(text, QAccessible::StaticText, this), nullptr, text, f, secondary(this)});
  relayout();
}

ReminderRow* ReminderList::addRow(const Uuid& id) {
  auto* row = new ReminderRow(id, this);
  row->show();
  items_.push_back({row, row, {}, {}, {}});
  // The keyboard's way: the list, its rows (of which only the chosen one
  // takes Tab), then the rows' switches top to bottom.
  QWidget* previous = this;
  const std::vector<ReminderRow*> all = rows();
  for (ReminderRow* r : all) {
    QWidget::setTabOrder(previous, r);
    previous = r;
  }
  for (ReminderRow* r : all) {
    QWidget::setTabOrder(previous, r->switchButton());
    previous = r->switchButton();
  }
  relayout();
  return row;
}

std::vector<ReminderRow*> ReminderList::rows() const {
  std::vector<ReminderRow*> out;
  for (const Item& item : items_)
    if (item.row != nullptr) out.push_back(item.row);
  return out;
}

ReminderRow* ReminderList::row(const Uuid& id) const {
  for (const Item& item : items_)
    if (item.row != nullptr && item.row->id() == id) return item.row;
  return nullptr;
}

void ReminderList::setCurrent(ReminderRow* row) {
  const bool had = hasKeyboard();
  current_ = row;
  for (const Item& item : items_) {
    if (item.row == nullptr) continue;
    item.row->setSelected(item.row == row);
    item.row->setFocusPolicy(item.row == row ? Qt::StrongFocus : Qt::ClickFocus);
  }
  setFocusPolicy(row != nullptr ? Qt::ClickFocus : Qt::StrongFocus);
  // The keyboard moves with the choice it was on; the choice is brought
  // into sight.
  if (had) takeKeyboard();
  if (row != nullptr)
    if (ReminderListArea* a = area()) a->ensureVisible(row);
  redraw();
}

void ReminderList::choose(ReminderRow* row) {
  if (row == nullptr || row->list() != this) return;
  if (row != current_) setCurrent(row);
  emit chosen(row);
}

void ReminderList::takeKeyboard(Qt::FocusReason reason) {
  if (current_ != nullptr)
    current_->setFocus(reason);
  else
    setFocus(reason);
}

bool ReminderList::hasKeyboard() const {
  QWidget* focus = QApplication::focusWidget();
  if (focus == this) return true;
  auto* row = qobject_cast<ReminderRow*>(focus);
  return row != nullptr && row->list() == this;
}

bool ReminderList::moveByKey(QKeyEvent* event, ReminderRow* from) {
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  int index = -1;
  for (size_t i = 0; i < items_.size(); ++i)
    if (from != nullptr && items_[i].row == from) index = int(i);
  const int to = target(event->key(), index);
  if (to < 0) return false;
  ReminderRow* row = items_[size_t(to)].row;
  // Keys that move nothing go on to the window, as a list leaves them.
  if (row == nullptr || row == from) return false;
  choose(row);
  row->setFocus(Qt::OtherFocusReason);
  event->accept();
  return true;
}

int ReminderList::target(int key, int from) const {
  // Where a list view of Qt's moves its cursor, item by item, the titles
  // and the hint passed over.
  if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Home && key != Qt::Key_End &&
      key != Qt::Key_PageUp && key != Qt::Key_PageDown)
    return -1;
  const int count = int(items_.size());
  const auto available = [&](int i) { return items_[size_t(i)].row != nullptr; };
  if (from < 0) {
    for (int i = 0; i < count; ++i)
      if (available(i)) return i;
    return -1;
  }
  // Home and End go to the first and the last item: onto a title or the
  // hint, they move nothing.
  if (key == Qt::Key_Home) return 0;
  if (key == Qt::Key_End) return count - 1;
  QRect rect = items_[size_t(from)].widget->geometry();
  const int page = area() != nullptr ? area()->viewport()->height() : height();
  std::vector<int> found;
  const auto intersecting = [&](const QRect& r) {
    for (int i = 0; i < count; ++i)
      if (i != from && available(i) && items_[size_t(i)].widget->geometry().intersects(r))
        found.push_back(i);
  };
  if (key == Qt::Key_Up || key == Qt::Key_PageUp) {
    if (key == Qt::Key_PageUp) {
      rect.moveTop(rect.top() - page + 2 * rect.height());
      if (rect.top() < rect.height()) {
        rect.setTop(0);
        rect.setBottom(1);
      }
    }
    while (found.empty()) {
      rect.translate(0, -rect.height());
      if (rect.bottom() <= 0) return from;
      if (rect.top() < 0) rect.setTop(0);
      intersecting(rect);
    }
  } else {
    if (key == Qt::Key_PageDown) {
      rect.moveTop(rect.top() + page - 2 * rect.height());
      // Past the end: onto the end (where up, past the top, it stays).
      if (rect.bottom() > height_ - rect.height()) rect.moveBottom(height_ - rect.height());
    }
    while (found.empty()) {
      rect.translate(0, rect.height());
      if (rect.top() >= height_) return from;
      if (rect.bottom() > height_) rect.setBottom(height_);
      intersecting(rect);
    }
  }
  // The nearest of those met.
  int closest = found.front();
  int shortest = INT_MAX;
  for (int i : found) {
    const int distance =
        std::abs(items_[size_t(i)].widget->geometry().center().y() - rect.center().y());
    if (distance < shortest) {
      shortest = distance;
      closest = i;
    }
  }
  return closest;
}

QStyleOptionViewItem ReminderList::itemOption(const Item& item) const {
  // As a list view of the style draws its items.
  QStyleOptionViewItem o;
  o.initFrom(this);
  const bool keyboard = hasKeyboard();
  o.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
  if (!keyboard) o.state &= ~QStyle::State_Active;
  o.font = font();
  const int icon = style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, this);
  o.decorationSize = QSize(icon, icon);
  o.decorationPosition = QStyleOptionViewItem::Left;
  o.decorationAlignment = Qt::AlignCenter;
  o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  o.textElideMode = Qt::ElideRight;
  o.showDecorationSelected =
      style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this);
  o.locale = locale();
  o.locale.setNumberOptions(QLocale::OmitGroupSeparator);
  o.widget = this;
  o.rect = item.widget->geometry();
  if (item.row != nullptr && item.row->isSelected()) o.state |= QStyle::State_Selected;
  if (o.state & QStyle::State_Enabled) {
    // The texts are no place for the choice: drawn as items that are off.
    if (item.row == nullptr) o.state &= ~QStyle::State_Enabled;
    o.palette.setCurrentColorGroup(item.row != nullptr ? QPalette::Normal : QPalette::Disabled);
  }
  if (keyboard && item.row != nullptr && item.row == current_) o.state |= QStyle::State_HasFocus;
  if (item.row == nullptr) {
    o.font = item.font.resolve(o.font);
    o.fontMetrics = QFontMetrics(o.font);
    o.palette.setBrush(QPalette::Text, item.colour);
    o.features |= QStyleOptionViewItem::HasDisplay;
    o.text = item.text;
  }
  return o;
}

int ReminderList::itemHeight(const Item& item) const {
  if (item.row != nullptr) return item.row->sizeHint().height();
  const QStyleOptionViewItem o = itemOption(item);
  return style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), this).height();
}

void ReminderList::relayout() {
  int y = 0;
  for (const Item& item : items_) {
    const int h = itemHeight(item);
    item.widget->setGeometry(0, y, width(), h);
    y += h;
  }
  height_ = y;
  if (ReminderListArea* a = area()) a->updateScroll();
  redraw();
}

void ReminderList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (const Item& item : items_) {
    QRect r = item.widget->geometry();
    r.setWidth(width());
    item.widget->setGeometry(r);
  }
}

void ReminderList::keyPressEvent(QKeyEvent* event) {
  if (moveByKey(event, current_)) return;
  QWidget::keyPressEvent(event);
}

void ReminderList::mousePressEvent(QMouseEvent* event) {
  takeKeyboard(Qt::MouseFocusReason);
  event->accept();
}

void ReminderList::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // A click beside the rows: the keyboard goes on to the chosen row.
  if (current_ != nullptr) current_->setFocus(event->reason());
  redraw();
}

void ReminderList::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  redraw();
}

ReminderListArea* ReminderList::area() const {
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
    if (auto* a = qobject_cast<ReminderListArea*>(w)) return a;
  return nullptr;
}

void ReminderList::redraw() {
  // The frame draws the items (and its ring) on the ground under them.
  if (ReminderListArea* a = area()) {
    a->update();
    a->viewport()->update();
  }
}

ReminderListArea::ReminderListArea(QWidget* parent) : QAbstractScrollArea(parent) {
  setViewportMargins(ring, ring, ring, ring);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The list and its rows take the keyboard, not the frame.
  setFocusPolicy(Qt::NoFocus);
  list_ = new ReminderList(viewport());
  // A row, or its switch, reached with the keyboard is brought into sight.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now == nullptr || now == list_ || !list_->isAncestorOf(now)) return;
    QWidget* item = now;
    while (item->parentWidget() != list_) item = item->parentWidget();
    ensureVisible(item);
  });
}

std::vector<int> ReminderListArea::tops() const {
  std::vector<int> out;
  for (const ReminderList::Item& item : list_->items_) out.push_back(item.widget->y());
  out.push_back(list_->height_);
  return out;
}

void ReminderListArea::updateScroll() {
  // In steps of an item: as many to a page as fit whole at the list's end.
  const std::vector<int> top = tops();
  const int steps = int(top.size()) - 1;
  const int shown = viewport()->height();
  QScrollBar* bar = verticalScrollBar();
  if (steps <= 0 || top.back() <= shown) {
    bar->setRange(0, 0);
  } else {
    int page = 0;
    int room = shown - (top.back() - top[size_t(steps)]);
    for (int i = steps; room >= 0 && i > 0; --i) {
      room -= top[size_t(i)] - top[size_t(i - 1)];
      if (room >= 0) ++page;
    }
    page = std::max(page, 1);
    bar->setSingleStep(1);
    bar->setPageStep(page);
    bar->setRange(0, steps - page);
  }
  place();
}

void ReminderListArea::place() {
  const std::vector<int> top = tops();
  const int offset = top[size_t(std::clamp(verticalScrollBar()->value(), 0, int(top.size()) - 1))];
  list_->setGeometry(0, -offset, viewport()->width(),
                     std::max(top.back(), offset + viewport()->height()));
}

void ReminderListArea::ensureVisible(QWidget* item) {
  const std::vector<int> top = tops();
  int index = -1;
  for (size_t i = 0; i + 1 < top.size(); ++i)
    if (list_->items_[i].widget == item) index = int(i);
  if (index < 0) return;
  const QRect r = item->geometry().translated(list_->pos());
  const QRect area = viewport()->rect();
  if (area.contains(r)) return;
  if (r.top() < area.top()) {
    verticalScrollBar()->setValue(index);
  } else if (r.bottom() > area.bottom()) {
    // As many items above it as fit whole with it.
    int first = index;
    while (first > 0 && top[size_t(index)] - top[size_t(first - 1)] + r.height() <= area.height())
      --first;
    verticalScrollBar()->setValue(first);
  }
}

bool ReminderListArea::event(QEvent* event) {
  const bool handled = QAbstractScrollArea::event(event);
  if (event->type() == QEvent::Paint) form::paintFocusRing(this, list_->hasKeyboard());
  return handled;
}

bool ReminderListArea::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Resize) updateScroll();
  if (event->type() == QEvent::Paint) {
    // The list's items, drawn where the frame shows them.
    QPainter p(viewport());
    const QRect dirty = static_cast<QPaintEvent*>(event)->rect();
    for (const ReminderList::Item& item : list_->items_) {
      QStyleOptionViewItem o = list_->itemOption(item);
      o.rect.translate(list_->pos());
      if (o.rect.intersects(dirty)) style()->drawControl(QStyle::CE_ItemViewItem, &o, &p, list_);
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void ReminderListArea::keyPressEvent(QKeyEvent* event) {
  // The list's keys scroll it; those it leaves go on to the window.
  event->ignore();
}

void ReminderListArea::scrollContentsBy(int, int) {
  place();
}

}  // namespace pimble
