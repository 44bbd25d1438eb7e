#pragma once

// What every view of the program draws its texts with: the rounded face,
// the accent colour, and texts shown exactly as given.

#include <QColor>
#include <QFont>
#include <QString>
#include <string_view>

namespace pimble::Look {

// The rounded face where one is installed, else the system's sans serif,
// at a pixel size and weight. The normal weight gives the face of body text
// (a medium one where the rounded family has it); a heavier weight always
// gives a heavier face than that.
QFont rounded(int pixelSize, QFont::Weight weight = QFont::Normal);

// The orange of prominent buttons and symbols.
QColor accent();

// Button and menu titles treat "&" as a mnemonic marker; doubling it shows
// the text exactly as given.
QString literal(std::string_view text);
QString literal(const QString& text);

// A tooltip that shows `text` as given: Qt reads a tooltip that looks like
// markup as rich text.
QString plainToolTip(const QString& text);

}  // namespace pimble::Look
