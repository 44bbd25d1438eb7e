#pragma once

#include <QComboBox>

namespace pimble {

// A combo box that picks from its list (none here is editable), whose
// choice assistive technology follows: a choice made with the keys, the
// list closed, is made the list's current row too, which Qt tells as that
// row taking the focus (a screen reader says the new choice); and a row of
// the closed list that assistive technology selects is the user's choice,
// as a click on that row of the open list is (`activated` reports it).
class ChoiceBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ChoiceBox(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void takeListsChoice();
};

}  // namespace pimble
