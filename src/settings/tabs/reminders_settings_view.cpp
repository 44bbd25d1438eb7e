#include "settings/tabs/reminders_settings_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "bubbles/bubble_look.h"
#include "bubbles/reminder_bubble_content.h"
#include "settings/form/elided_label.h"
#include "settings/form/settings_form.h"
#include "settings/tabs/reminder_editor.h"
#include "state/app_model.h"
#include "ui/accessibility/accessibility.h"
#include "ui/hidden_picture.h"
#include "ui/symbol_image.h"

namespace pimble {

namespace {

constexpr int kRowSymbolPoints = 15;
constexpr int kRowSymbolWidth = 18;
constexpr int kPlaceholderSymbolPoints = 40;
constexpr int idRole = Qt::UserRole;
// A section's title among the list's rows.
constexpr int headingRole = Qt::UserRole + 1;

QColor secondary(const QWidget* w) {
  return w->palette().color(QPalette::PlaceholderText);
}

QColor tertiary(const QWidget* w) {
  QColor c = secondary(w);
  c.setAlphaF(c.alphaF() * 0.6);
  return c;
}

// One reminder in the list: its kind's symbol (orange while it is on), its
// title on one line, how often it comes, and its switch.
class ReminderRow : public QWidget {
 public:
  explicit ReminderRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reminderRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(6);
    // The title says what the symbol shows.
    symbol_ = new HiddenPicture(this, QSize(kRowSymbolWidth, kRowSymbolPoints));
    symbol_->setObjectName(QStringLiteral("reminderRowSymbol"));
    row->addItem(symbol_->placeAsTallAsItsRow());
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

  void setReminder(const Reminder& r) {
    const QSignalBlocker quiet(switch_);
    const QColor tint = r.isEnabled ? BubbleLook::accent() : secondary(this);
    symbol_->setPixmap(SymbolImage::pixmap(ReminderBubbleContent::symbol(r.kind), kRowSymbolPoints,
                                           tint, qGuiApp->devicePixelRatio()));
    // One line: a long title is cut with an ellipsis, the editor shows it whole.
    title_->setFullText(QString::fromStdString(r.title));
    every_->setText(QStringLiteral("Every ") + RemindersSettingsView::describe(r.intervalMinutes));
    switch_->setChecked(r.isEnabled);
    switch_->setAccessibleName(QString::fromStdString(r.title) + QStringLiteral(" enabled"));
  }

  QString title() const { return title_->fullText(); }
  QString every() const { return every_->text(); }
  QCheckBox* switchButton() const { return switch_; }

  // On the selection's colour the texts take the colour that reads on it.
  void setSelected(bool selected) {
    title_->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::WindowText);
    every_->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
  }

  std::function<void(bool)> onToggled;

 private:
  HiddenPicture* symbol_;
  ElidedLabel* title_;
  QLabel* every_;
  QCheckBox* switch_;
};

// The list of reminders, ringed while it has the keyboard's focus: its
// rows cover the places where the style would mark it.
class ReminderListWidget : public QListWidget {
 public:
  static constexpr int ring = 2;

  explicit ReminderListWidget(QWidget* parent);
  ~ReminderListWidget() override { forgetTexts(); }

  // The row a reminder's row widget stands on, or -1.
  int rowOf(const QWidget* rowWidget) const {
    for (int i = 0; i < count(); ++i)
      if (itemWidget(item(i)) == rowWidget) return i;
    return -1;
  }
  // What assistive technology reads for a row the list draws itself (a
  // section's title, the hint under an empty one), made once per row.
  QAccessibleInterface* textElement(int row) const;
  // Those elements go with their rows, before the list drops them.
  void forgetTexts();

 protected:
  bool event(QEvent* event) override {
    const bool handled = QListWidget::event(event);
    if (event->type() == QEvent::Paint) form::paintFocusRing(this);
    return handled;
  }
  // Qt tells assistive technology that the keyboard is on the new current
  // row, also where the keyboard is elsewhere: the row chosen for the tab
  // as it comes on screen would take a screen reader away from the tab the
  // keyboard is on. Only a row the keyboard moved to is told.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    if (hasFocus())
      QListWidget::currentChanged(current, previous);
    else
      QAbstractItemView::currentChanged(current, previous);
  }
  // The keyboard coming into the list comes onto its current row: told
  // after the list itself is, so a screen reader says the row.
  void focusInEvent(QFocusEvent* event) override {
    QListWidget::focusInEvent(event);
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!hasFocus() || currentRow() < 0) return;
          QAccessibleEvent focus(this, QAccessible::Focus);
          focus.setChild(currentRow());
          QAccessible::updateAccessibility(&focus);
        },
        Qt::QueuedConnection);
  }

 private:
  mutable std::map<const QListWidgetItem*, QAccessible::Id> texts_;
};

// The rows as assistive technology reads them (Qt's own answer for a list
// knows only the texts the list draws, nothing of the widgets set on its
// rows): each reminder's row named by its title, with its interval as its
// description and its switch inside it, and the texts the list draws
// itself. The keyboard's way through the rows (the current row, named by
// its place in the list) is told as Qt tells it.
class ReminderListAccessible : public QAccessibleWidget {
 public:
  explicit ReminderListAccessible(ReminderListWidget* list)
      : QAccessibleWidget(list, QAccessible::List) {}

  int childCount() const override { return list()->count(); }
  QAccessibleInterface* child(int index) const override {
    QListWidgetItem* item = list()->item(index);
    if (item == nullptr) return nullptr;
    if (QWidget* row = list()->itemWidget(item)) return QAccessible::queryAccessibleInterface(row);
    return list()->textElement(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i)
      if (this->child(i) == child) return i;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QListWidgetItem* item = list()->itemAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return item != nullptr ? child(list()->row(item)) : nullptr;
  }

 private:
  ReminderListWidget* list() const { return static_cast<ReminderListWidget*>(widget()); }
};

// A text the list draws on a row of its own: a section's title as a
// heading, the hint under an empty section as a text.
class ListTextAccessible : public QAccessibleInterface {
 public:
  ListTextAccessible(ReminderListWidget* list, const QListWidgetItem* item)
      : list_(list), index_(list->indexFromItem(item)) {}

  bool isValid() const override { return list_ != nullptr && index_.isValid(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return list_ != nullptr ? list_->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return list_ != nullptr ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return isValid() && t == QAccessible::Name ? index_.data().toString() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = list_->visualRect(index_);
    return {list_->viewport()->mapToGlobal(r.topLeft()), r.size()};
  }
  QAccessible::Role role() const override {
    return index_.data(headingRole).toBool() ? QAccessible::Heading : QAccessible::StaticText;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid() || !list_->isVisible())
      s.invisible = true;
    else if (!list_->viewport()->rect().intersects(list_->visualRect(index_)))
      s.offscreen = true;
    return s;
  }

 private:
  QPointer<ReminderListWidget> list_;
  QPersistentModelIndex index_;
};

// A reminder's row: a list item named by the reminder's title, that the
// switch stands in. Pressed, it is chosen, as a click on it chooses it.
class ReminderRowAccessible : public QAccessibleWidget {
 public:
  explicit ReminderRowAccessible(ReminderRow* row)
      : QAccessibleWidget(row, QAccessible::ListItem) {}

  QAccessibleInterface* parent() const override {
    ReminderListWidget* l = list();
    return l != nullptr ? QAccessible::queryAccessibleInterface(l) : QAccessibleWidget::parent();
  }
  // Its texts are its name and description; its symbol is no element.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(row()->switchButton()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == row()->switchButton() ? 0 : -1;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return row()->title();
    if (t == QAccessible::Description) return row()->every();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    QListWidgetItem* i = item();
    if (i == nullptr) return s;
    s.selectable = true;
    s.focusable = true;
    s.selected = i->isSelected();
    s.focused = list()->hasFocus() && list()->currentItem() == i;
    return s;
  }
  QStringList actionNames() const override {
    return item() != nullptr ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& action) override {
    if (action == pressAction())
      if (QListWidgetItem* i = item()) list()->setCurrentItem(i);
  }

 private:
  ReminderRow* row() const { return static_cast<ReminderRow*>(widget()); }
  ReminderListWidget* list() const {
    QWidget* viewport = row()->parentWidget();
    return viewport != nullptr ? dynamic_cast<ReminderListWidget*>(viewport->parentWidget())
                               : nullptr;
  }
  QListWidgetItem* item() const {
    ReminderListWidget* l = list();
    const int at = l != nullptr ? l->rowOf(row()) : -1;
    return at >= 0 ? l->item(at) : nullptr;
  }
};

QAccessibleInterface* listFactory(const QString&, QObject* object) {
  if (auto* list = dynamic_cast<ReminderListWidget*>(object))
    return new ReminderListAccessible(list);
  if (auto* row = dynamic_cast<ReminderRow*>(object)) return new ReminderRowAccessible(row);
  return nullptr;
}

// Qt made an answer for the widget as it was built, before it was one of
// ours: that one goes, and ours is made in its place.
void readAsOurs(QWidget* widget) {
  accessibility::useFactory(listFactory);
  accessibility::answerAnew(widget);
}

ReminderListWidget::ReminderListWidget(QWidget* parent) : QListWidget(parent) {
  setViewportMargins(ring, ring, ring, ring);
  readAsOurs(this);
}

QAccessibleInterface* ReminderListWidget::textElement(int row) const {
  const QListWidgetItem* i = item(row);
  if (i == nullptr) return nullptr;
  if (const auto known = texts_.find(i); known != texts_.end()) {
    if (QAccessibleInterface* made = QAccessible::accessibleInterface(known->second)) return made;
  }
  auto* made = new ListTextAccessible(const_cast<ReminderListWidget*>(this), i);
  texts_[i] = QAccessible::registerAccessibleInterface(made);
  return made;
}

void ReminderListWidget::forgetTexts() {
  for (const auto& [item, id] : texts_) QAccessible::deleteAccessibleInterface(id);
  texts_.clear();
}

// A borderless text button with the focus ring the style leaves out.
class TextButton : public QPushButton {
 public:
  TextButton(const QString& title, const char* name, QWidget* parent) : QPushButton(title, parent) {
    setObjectName(QString::fromLatin1(name));
    setAutoDefault(false);
    setFlat(true);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    form::paintFocusRing(this);
  }
};

QListWidgetItem* headerItem(const QString& title, QListWidget* list) {
  auto* item = new QListWidgetItem(title, list);
  // Not a place for the selection, nor for the keyboard's cursor.
  item->setFlags(Qt::NoItemFlags);
  item->setData(headingRole, true);
  QFont f = list->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 0.9);
  item->setFont(f);
  item->setForeground(secondary(list));
  return item;
}

QPushButton* barButton(const QString& title, const char* symbol, const char* name,
                       QWidget* parent) {
  QPushButton* b = form::button(title, name, parent);
  if (symbol != nullptr)
    b->setIcon(SymbolImage::icon(symbol, 14, parent->palette().color(QPalette::ButtonText)));
  return b;
}

}  // namespace

QString RemindersSettingsView::describe(std::int64_t minutes) {
  if (minutes % 60 == 0) {
    if (minutes == 60) return QStringLiteral("hour");
    return QString::number(minutes / 60) + QStringLiteral(" hours");
  }
  return QString::number(minutes) + QStringLiteral(" min");
}

RemindersSettingsView::RemindersSettingsView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("remindersTab"));
  auto* page = new QHBoxLayout(this);
  page->setContentsMargins(6, 6, 6, 6);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setChildrenCollapsible(false);
  page->addWidget(split);

  // The list with its button bar.
  auto* left = new QFrame(split);
  left->setFrameShape(QFrame::StyledPanel);
  // Drawn as a panel, read as a group of controls: screen readers take a
  // frame for a window of its own, an inactive one, whose controls they do
  // not speak.
  accessibility::setRole(left, QAccessible::Grouping);
  auto* l = new QVBoxLayout(left);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  list_ = new ReminderListWidget(left);
  list_->setObjectName(QStringLiteral("reminderList"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  l->addWidget(list_, 1);
  auto* rule = new QFrame(left);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  accessibility::setRole(rule, QAccessible::Separator);
  l->addWidget(rule);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 8, 8, 8);
  bar->setSpacing(6);
  add_ = barButton(QStringLiteral("Add"), "plus", "addReminder", left);
  remove_ = barButton(QStringLiteral("Remove"), "minus", "removeReminder", left);
  defaults_ = new TextButton(QStringLiteral("Defaults"), "restoreDefaultReminders", left);
  bar->addWidget(add_);
  bar->addWidget(remove_);
  bar->addStretch(1);
  bar->addWidget(defaults_);
  l->addLayout(bar);
  // 210 to 280 wide, but never narrower than the bar's buttons with their
  // texts whole, which a large desktop font can make more than that.
  for (QPushButton* b : {add_, remove_, defaults_}) form::leastWidthForText(b);
  const int leastWidth = std::max(210, l->totalMinimumSize().width());
  left->setMinimumWidth(leastWidth);
  left->setMaximumWidth(std::max(280, leastWidth));

  // The editor, or the placeholder.
  detail_ = new QStackedWidget(split);
  detail_->setMinimumWidth(320);
  auto* editorScroll = new QScrollArea(detail_);
  editorScroll->setFrameShape(QFrame::NoFrame);
  editorScroll->setWidgetResizable(true);
  editorScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No frame to show the focus on: the editor's own fields take it.
  editorScroll->setFocusPolicy(Qt::NoFocus);
  editor_ = new ReminderEditor;
  editorScroll->setWidget(editor_);
  detail_->addWidget(editorScroll);
  placeholder_ = new QWidget(detail_);
  placeholder_->setObjectName(QStringLiteral("reminderPlaceholder"));
  auto* p = new QVBoxLayout(placeholder_);
  p->setSpacing(6);
  p->addStretch(1);
  // Only a picture: the sentences under it say what to do.
  const QPixmap bellPicture = SymbolImage::pixmap("bell", kPlaceholderSymbolPoints, tertiary(this),
                                                  qGuiApp->devicePixelRatio());
  auto* bell = new HiddenPicture(placeholder_, bellPicture.size() / bellPicture.devicePixelRatio());
  bell->setObjectName(QStringLiteral("reminderPlaceholderSymbol"));
  bell->setPixmap(bellPicture);
  p->addItem(bell->place());
  auto* prompt = new QLabel(QStringLiteral("Select a reminder to edit it."), placeholder_);
  prompt->setAlignment(Qt::AlignCenter);
  prompt->setForegroundRole(QPalette::PlaceholderText);
  p->addWidget(prompt);
  auto* advice = new QLabel(
      QStringLiteral("These are friendly starting points, not medical advice."), placeholder_);
  advice->setAlignment(Qt::AlignCenter);
  advice->setWordWrap(true);
  {
    QPalette faint = advice->palette();
    faint.setColor(QPalette::WindowText, tertiary(this));
    advice->setPalette(faint);
  }
  form::makeSmall(advice);
  p->addWidget(advice);
  p->addStretch(1);
  detail_->addWidget(placeholder_);

  split->addWidget(left);
  split->addWidget(detail_);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({std::max(230, leastWidth), 430});

  const auto choose = [this](QListWidgetItem* item) {
    if (item == nullptr || !(item->flags() & Qt::ItemIsSelectable)) return;
    selection_ = Uuid::parse(item->data(idRole).toString().toStdString());
    showSelectionInList();
    showDetail();
  };
  connect(list_, &QListWidget::currentItemChanged, this, choose);
  // The row the keyboard is on without it being chosen (after Remove) is
  // chosen by a click or Space on it, which leave the current row as it is.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this, choose] {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    if (chosen.size() == 1 && !selection_) choose(chosen.front());
  });
  connect(add_, &QPushButton::clicked, this, [this] {
    const Reminder added = model_.addCustomReminder();
    select(added.id);
    // The new reminder is there to be named: the keyboard goes to its
    // title, all of it chosen, so that typing replaces it.
    editor_->editTitle();
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    if (!selection_) return;
    const Uuid id = *selection_;
    const int place = list_->currentRow();
    selection_.reset();
    // Remove turns itself off with the reminder gone; the focus would move
    // on to "Defaults", where one more Space wipes every edit of the
    // built-in reminders. It goes back to the list instead.
    list_->setFocus(Qt::OtherFocusReason);
    model_.deleteReminder(id);
    showSelectionInList();
    showDetail();
    keyboardOnRow(place);
  });
  connect(defaults_, &QPushButton::clicked, this, [this] { model_.restoreDefaultReminders(); });

  editor_->onEdit = [this](const std::function<void(Reminder&)>& edit) {
    if (selection_) editReminder(*selection_, edit);
  };
  editor_->onRemindNow = [this] {
    if (auto r = selectedReminder()) model_.actions.remindNow(*r);
  };

  // A row's switch reached with Tab is brought into the list's sight.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now == nullptr || !list_->viewport()->isAncestorOf(now)) return;
    for (int i = 0; i < list_->count(); ++i) {
      QWidget* row = list_->itemWidget(list_->item(i));
      if (row != nullptr && row->isAncestorOf(now)) list_->scrollToItem(list_->item(i));
    }
  });

  showReminders();
  connect(&model_, &AppModel::remindersChanged, this, &RemindersSettingsView::showReminders);
}

QWidget* RemindersSettingsView::detail() const {
  return detail_->currentWidget() == placeholder_ ? placeholder_ : static_cast<QWidget*>(editor_);
}

std::optional<Reminder> RemindersSettingsView::selectedReminder() const {
  if (!selection_) return std::nullopt;
  for (const Reminder& r : model_.reminders())
    if (r.id == *selection_) return r;
  return std::nullopt;
}

void RemindersSettingsView::select(const std::optional<Uuid>& id) {
  selection_ = id;
  showSelectionInList();
  showDetail();
}

void RemindersSettingsView::editReminder(const Uuid& id,
                                         const std::function<void(Reminder&)>& edit) {
  std::vector<Reminder> list = model_.reminders();
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const Reminder& r) { return r.id == id; });
  if (it == list.end()) return;
  edit(*it);
  model_.setReminders(std::move(list));
}

void RemindersSettingsView::showReminders() {
  std::vector<std::pair<Uuid, bool>> listed;
  for (const Reminder& r : model_.reminders()) {
    if (r.kind != ReminderKind::custom) listed.emplace_back(r.id, false);
  }
  for (const Reminder& r : model_.reminders()) {
    if (r.kind == ReminderKind::custom) listed.emplace_back(r.id, true);
  }
  if (listed != listed_) {
    listed_ = std::move(listed);
    rebuildList();
  }
  // Rows show the values of today's list, in place.
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    auto* row = static_cast<ReminderRow*>(list_->itemWidget(item));
    if (row == nullptr) continue;
    const auto id = Uuid::parse(item->data(idRole).toString().toStdString());
    for (const Reminder& r : model_.reminders()) {
      if (id && r.id == *id) {
        row->setReminder(r);
        // As high as the texts it shows now need: a row not on screen yet
        // keeps the sizes its texts had before until its layout is made
        // again.
        row->layout()->invalidate();
        row->layout()->activate();
        item->setSizeHint(row->sizeHint());
        item->setData(Qt::AccessibleTextRole, QString::fromStdString(r.title));
        break;
      }
    }
  }
  showSelectionInList();
  showDetail();
}

void RemindersSettingsView::rebuildList() {
  const QSignalBlocker quiet(list_);
  // A row may be the sender of the change that got us here: its widget
  // goes once the event is over.
  for (int i = 0; i < list_->count(); ++i) {
    if (QWidget* w = list_->itemWidget(list_->item(i))) {
      list_->removeItemWidget(list_->item(i));
      w->deleteLater();
    }
  }
  static_cast<ReminderListWidget*>(list_)->forgetTexts();
  list_->clear();
  // The rows' switches follow the list on the keyboard's way, top to
  // bottom, before the buttons under it.
  QWidget* lastSwitch = list_;
  auto addRows = [this, &lastSwitch](bool personal) {
    for (const auto& [id, custom] : *listed_) {
      if (custom != personal) continue;
      auto* item = new QListWidgetItem(list_);
      item->setData(idRole, QString::fromStdString(id.string()));
      auto* row = new ReminderRow(list_);
      readAsOurs(row);
      row->onToggled = [this, rowId = id](bool on) {
        editReminder(rowId, [on](Reminder& r) { r.isEnabled = on; });
      };
      list_->setItemWidget(item, row);
      lastSwitch = form::placeFocusAfter(lastSwitch, row);
    }
  };
  headerItem(QStringLiteral("Wellness"), list_);
  addRows(false);
  headerItem(QStringLiteral("Personal"), list_);
  const bool anyPersonal =
      std::any_of(listed_->begin(), listed_->end(), [](const auto& e) { return e.second; });
  if (anyPersonal) {
    addRows(true);
  } else {
    auto* hint = new QListWidgetItem(QStringLiteral("Add your own below"), list_);
    hint->setFlags(Qt::NoItemFlags);
    hint->setForeground(secondary(list_));
    QFont f = list_->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    hint->setFont(f);
  }
}

void RemindersSettingsView::showSelectionInList() {
  const QSignalBlocker quiet(list_);
  QListWidgetItem* chosen = nullptr;
  if (selection_) {
    const QString key = QString::fromStdString(selection_->string());
    for (int i = 0; i < list_->count() && chosen == nullptr; ++i) {
      if (list_->item(i)->data(idRole).toString() == key) chosen = list_->item(i);
    }
  }
  if (chosen != nullptr) {
    list_->setCurrentItem(chosen);
  } else {
    list_->setCurrentItem(nullptr);
    list_->clearSelection();
  }
  for (int i = 0; i < list_->count(); ++i) {
    if (auto* row = static_cast<ReminderRow*>(list_->itemWidget(list_->item(i))))
      row->setSelected(list_->item(i) == chosen);
  }
}

void RemindersSettingsView::keyboardOnRow(int place) {
  // The row now at that place, else the nearest one above it; marked for
  // the keyboard only, the editor left closed until the user chooses it.
  for (int row = std::min(place, list_->count() - 1); row >= 0; --row) {
    QListWidgetItem* item = list_->item(row);
    if (!(item->flags() & Qt::ItemIsSelectable)) continue;
    const QSignalBlocker quiet(list_);
    list_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    return;
  }
}

void RemindersSettingsView::showDetail() {
  const std::optional<Reminder> r = selectedReminder();
  remove_->setEnabled(r && r->kind == ReminderKind::custom);
  if (r) {
    editor_->setReminder(*r);
    detail_->setCurrentIndex(0);
  } else {
    detail_->setCurrentWidget(placeholder_);
  }
}

void RemindersSettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!selection_ && !model_.reminders().empty()) select(model_.reminders().front().id);
}

}  // namespace pimble
