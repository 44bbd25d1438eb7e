#include "ui/choice_box.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace pimble {

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
  // The list keeps the selection model it has from the start: nothing
  // gives a box of ours another list or model.
  connect(view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ChoiceBox::takeListsChoice);
}

void ChoiceBox::keyPressEvent(QKeyEvent* event) {
  const int before = currentIndex();
  QComboBox::keyPressEvent(event);
  // A key the open list handles comes not here: its choice is reported as
  // the list closes, with the keyboard back on the box.
  const int row = currentIndex();
  if (row == before || row < 0 || !hasFocus() || view()->isVisible()) return;
  view()->selectionModel()->setCurrentIndex(model()->index(row, modelColumn(), rootModelIndex()),
                                            QItemSelectionModel::ClearAndSelect);
}

void ChoiceBox::takeListsChoice() {
  // While the list shows, its selection follows the pointer and the arrow
  // keys, and chooses nothing.
  if (view()->isVisible()) return;
  const QModelIndexList chosen = view()->selectionModel()->selectedIndexes();
  if (chosen.size() != 1 || chosen.front().row() == currentIndex()) return;
  const int row = chosen.front().row();
  setCurrentIndex(row);
  emit activated(row);
  emit textActivated(itemText(row));
}

}  // namespace pimble
