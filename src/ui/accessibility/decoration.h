#pragma once

#include <QLabel>

namespace pimble::accessibility {

// A picture that only decorates (a symbol beside its title, an icon beside
// its name, a pose): drawn and laid out as a label is, and no element for
// assistive technology, whose widgets of ours leave it out, nor for the
// mouse. Its parent is a plain widget (read as Qt reads it, less its
// decorations), or one of ours: a Qt class with an answer of its own (a
// QGroupBox, a button, a scroll area) would list it.
class Decoration : public QLabel {
  Q_OBJECT
 public:
  explicit Decoration(QWidget* parent = nullptr);
  Decoration(const QPixmap& picture, QWidget* parent);

 protected:
  bool event(QEvent* event) override;

 private:
  void joined();
};

}  // namespace pimble::accessibility
