#pragma once

#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "models/reminders/reminder.h"

class QCheckBox;
class QLabel;

namespace pimble {

namespace accessibility {
class Decoration;
}

class ElidedLabel;
class ReminderListWidget;

// One reminder in the Reminders tab's list: its kind's symbol (orange
// while it is on), its title on one line, how often it comes, and its
// switch.
class ReminderRow : public QWidget {
  Q_OBJECT
 public:
  explicit ReminderRow(QWidget* parent);

  void setReminder(const Reminder& r);

  QString title() const;
  QString every() const;
  QCheckBox* switchButton() const { return switch_; }

  // On the selection's colour the texts take the colour that reads on it.
  void setSelected(bool selected);

  // The list it stands in and the row it stands on, once the list has set
  // it there (ReminderListWidget::setRow); null otherwise.
  ReminderListWidget* list() const { return list_; }
  QListWidgetItem* item() const;

  std::function<void(bool)> onToggled;

 private:
  friend class ReminderListWidget;

  accessibility::Decoration* symbol_;
  ElidedLabel* title_;
  QLabel* every_;
  QCheckBox* switch_;
  QPointer<ReminderListWidget> list_;
  QPersistentModelIndex index_;
};

// The list of reminders, ringed while it has the keyboard's focus: its
// rows cover the places where the style would mark it.
class ReminderListWidget : public QListWidget {
  Q_OBJECT
 public:
  static constexpr int ring = 2;
  // A section's title among the list's rows.
  static constexpr int headingRole = Qt::UserRole + 1;

  explicit ReminderListWidget(QWidget* parent);

  // Sets a reminder's row widget on a row of the list.
  void setRow(QListWidgetItem* item, ReminderRow* row);

 protected:
  bool event(QEvent* event) override;
  // Qt tells assistive technology that the keyboard is on the new current
  // row, also where the keyboard is elsewhere: the row chosen for the tab
  // as it comes on screen would take a screen reader away from the tab the
  // keyboard is on. Only a row the keyboard moved to is told.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // The keyboard coming into the list comes onto its current row: told
  // after the list itself is, so a screen reader says the row.
  void focusInEvent(QFocusEvent* event) override;
};

}  // namespace pimble
