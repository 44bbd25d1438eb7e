#pragma once

// How the titles setLabel (accessibility.h) ties are found again.

#include <QList>

class QWidget;

namespace pimble::accessibility {

// The control a title of any kind is tied to; null where it is tied to
// none.
QWidget* labelledControl(const QWidget* title);
// The titles that are no QLabel and name `control` (QLabels tied by their
// buddy are Qt's to find).
QList<QWidget*> titlesOf(const QWidget* control);

}  // namespace pimble::accessibility
