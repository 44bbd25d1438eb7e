#include "settings/tabs/reminders_settings_view.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "bubbles/reminder_bubble_content.h"
#include "settings/form/elided_label.h"
#include "settings/form/settings_form.h"
#include "settings/tabs/reminder_editor.h"
#include "settings/tabs/reminder_list.h"
#include "state/app_model.h"
#include "ui/accessibility/accessibility.h"
#include "ui/accessibility/decoration.h"
#include "ui/symbol_image.h"

namespace pimble {

namespace {

constexpr int kPlaceholderSymbolPoints = 40;

QColor secondary(const QWidget* w) {
  return w->palette().color(QPalette::PlaceholderText);
}

QColor tertiary(const QWidget* w) {
  QColor c = secondary(w);
  c.setAlphaF(c.alphaF() * 0.6);
  return c;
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
  auto* area = new ReminderListArea(left);
  list_ = area->list();
  l->addWidget(area, 1);
  QFrame* rule = accessibility::divider(left);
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
  auto* bell = new accessibility::Decoration(
      SymbolImage::pixmap("bell", kPlaceholderSymbolPoints, tertiary(this),
                          qGuiApp->devicePixelRatio()),
      placeholder_);
  bell->setObjectName(QStringLiteral("reminderPlaceholderSymbol"));
  bell->setAlignment(Qt::AlignCenter);
  p->addWidget(bell);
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

  connect(list_, &ReminderList::chosen, this, [this](ReminderRow* row) { select(row->id()); });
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
    const std::vector<ReminderRow*> before = list_->rows();
    const auto place = std::find(before.begin(), before.end(), list_->current()) - before.begin();
    // The keyboard waits on the list while its rows are made anew: left on
    // Remove, which turns off when a built-in reminder takes the removed
    // one's place, it would move on to "Defaults", where one more Space
    // wipes every edit of the built-in reminders.
    selection_.reset();
    list_->setCurrent(nullptr);
    list_->setFocus(Qt::OtherFocusReason);
    model_.deleteReminder(id);
    // The row that takes the removed one's place (the one above, for the
    // last) is chosen, its editor shown, and the keyboard goes onto it.
    const std::vector<ReminderRow*> after = list_->rows();
    if (!after.empty()) select(after[std::min(size_t(place), after.size() - 1)]->id());
  });
  connect(defaults_, &QPushButton::clicked, this, [this] { model_.restoreDefaultReminders(); });

  editor_->onEdit = [this](const std::function<void(Reminder&)>& edit) {
    if (selection_) editReminder(*selection_, edit);
  };
  editor_->onRemindNow = [this] {
    if (auto r = selectedReminder()) model_.actions.remindNow(*r);
  };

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
  for (const Reminder& r : model_.reminders()) {
    if (ReminderRow* row = list_->row(r.id)) {
      row->setReminder(r);
      // As high as the texts it shows now need: a row not on screen yet
      // keeps the sizes its texts had before until its layout is made
      // again.
      row->layout()->invalidate();
      row->layout()->activate();
    }
  }
  list_->relayout();
  showSelectionInList();
  showDetail();
}

void RemindersSettingsView::rebuildList() {
  list_->clear();
  auto addRows = [this](bool personal) {
    for (const auto& [id, custom] : *listed_) {
      if (custom != personal) continue;
      ReminderRow* row = list_->addRow(id);
      row->onToggled = [this, rowId = id](bool on) {
        editReminder(rowId, [on](Reminder& r) { r.isEnabled = on; });
      };
    }
  };
  list_->addHeading(QStringLiteral("Wellness"));
  addRows(false);
  list_->addHeading(QStringLiteral("Personal"));
  const bool anyPersonal =
      std::any_of(listed_->begin(), listed_->end(), [](const auto& e) { return e.second; });
  if (anyPersonal)
    addRows(true);
  else
    list_->addHint(QStringLiteral("Add your own below"));
}

void RemindersSettingsView::showSelectionInList() {
  list_->setCurrent(selection_ ? list_->row(*selection_) : nullptr);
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
