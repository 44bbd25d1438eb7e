#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "models/reminders/reminder.h"
#include "models/store/uuid.h"

class QCheckBox;
class QLabel;
class QStyleOptionViewItem;

namespace pimble {

namespace accessibility {
class Decoration;
}

class ElidedLabel;
class ReminderList;
class ReminderListArea;

// One reminder in the Reminders tab's list: its kind's symbol (orange
// while it is on), its title on one line, how often it comes, and its
// switch. It takes the keyboard itself: read as a list item named by the
// title, described by how often it comes, with its switch inside it.
class ReminderRow : public QWidget {
  Q_OBJECT
 public:
  ReminderRow(const Uuid& id, ReminderList* list);

  const Uuid& id() const { return id_; }
  void setReminder(const Reminder& r);

  QString title() const;
  QString every() const;
  QCheckBox* switchButton() const { return switch_; }
  ReminderList* list() const { return list_; }

  // Chosen: on the selection's colour, its texts in the colour that reads
  // on it.
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);

  std::function<void(bool)> onToggled;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Uuid id_;
  QPointer<ReminderList> list_;
  accessibility::Decoration* symbol_;
  ElidedLabel* title_;
  QLabel* every_;
  QCheckBox* switch_;
  bool selected_ = false;
};

// The reminders in their sections, read as a list: the sections' titles
// as headings, the hint under an empty section as a text, each reminder a
// row of its own. Its frame draws the items as a list view of the style
// does (the titles, the hint, the chosen row on the selection's colour),
// and the keys move the choice as in a list view: the arrows and the page
// keys from row to row over the titles, Home and End to the first and the
// last item when it is a row. Tab comes into the list on the chosen row,
// or on the list when none is chosen, and goes on to the rows' switches.
class ReminderList : public QWidget {
  Q_OBJECT
 public:
  explicit ReminderList(QWidget* parent);

  // Emptied, then filled top to bottom. The rows' switches follow the
  // list on the keyboard's way, before whatever came after it.
  void clear();
  void addHeading(const QString& title);
  void addHint(const QString& text);
  ReminderRow* addRow(const Uuid& id);
  // Lays the list out again once its rows' texts have changed.
  void relayout();

  std::vector<ReminderRow*> rows() const;
  ReminderRow* row(const Uuid& id) const;

  // The chosen row, which the keyboard comes into the list on; none shows
  // nothing chosen.
  ReminderRow* current() const { return current_; }
  void setCurrent(ReminderRow* row);
  // The user chooses a row (a click, a key, a screen reader's press).
  void choose(ReminderRow* row);
  // The keyboard goes to the chosen row, or to the list when none is.
  void takeKeyboard(Qt::FocusReason reason = Qt::OtherFocusReason);
  // The keyboard is on the list or one of its rows (not on a switch).
  bool hasKeyboard() const;

 signals:
  void chosen(ReminderRow* row);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class ReminderRow;
  friend class ReminderListArea;

  struct Item {
    QWidget* widget;
    ReminderRow* row;  // null for a text
    QString text;
    QFont font;
    QColor colour;
  };

  // A key that moves the choice, from `from` (none: the list itself).
  bool moveByKey(QKeyEvent* event, ReminderRow* from);
  // The item a key moves the choice to from item `from` (-1: none), or -1.
  int target(int key, int from) const;
  QStyleOptionViewItem itemOption(const Item& item) const;
  int itemHeight(const Item& item) const;
  // The items and the ring drawn anew (the choice or the keyboard moved).
  void redraw();
  ReminderListArea* area() const;

  std::vector<Item> items_;
  ReminderRow* current_ = nullptr;
  // The height of the items, top to bottom.
  int height_ = 0;
};

// The frame the list scrolls in, a row at a time as a list view of the
// style scrolls, ringed while the list has the keyboard: its rows cover
// the places where the style would mark it.
class ReminderListArea : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int ring = 2;

  explicit ReminderListArea(QWidget* parent);
  ReminderList* list() const { return list_; }

  // Scrolls as little as brings the list's item `item` whole into sight.
  void ensureVisible(QWidget* item);
  // The scroll bar and the list's place after the list's items changed.
  void updateScroll();

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // The top of each item in the list, and its end.
  std::vector<int> tops() const;
  void place();

  ReminderList* list_;
};

}  // namespace pimble
