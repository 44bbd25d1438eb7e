#include "ui/accessibility/accessibility.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include "ui/accessibility/label.h"
#include "ui/accessibility/registry.h"

namespace pimble::accessibility {

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  setRole(line, QAccessible::Separator);
  return line;
}

QString pageText(const QWidget* page) {
  QStringList sentences;
  for (const QLabel* label : page->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(page)) continue;
    // A label of a control is said with the control; one of a value shown
    // as text says what the value is.
    if (QWidget* control = labelledControl(label);
        control != nullptr && qobject_cast<QLabel*>(control) == nullptr)
      continue;
    // As the label reads on its own: rich text as plain words.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label));
    QString text = (read != nullptr ? read->text(QAccessible::Name) : label->text()).simplified();
    if (text.isEmpty()) continue;
    // Each its own sentence, so that a voice pauses between them.
    static const QString ends = QStringLiteral(".!?:…");
    if (!ends.contains(text.back())) text += QLatin1Char('.');
    sentences << text;
  }
  return sentences.join(QLatin1Char(' '));
}

void sayFocusAnew(QWidget* focused) {
  if (!focused->hasFocus()) return;
  // A new element to the reader: one the keyboard has not been on.
  refresh(focused);
  QAccessibleEvent event(focused, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

QString spokenText(const QString& text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == QLatin1Char('&')) {
      if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) plain += text.at(++i);
      continue;
    }
    plain += text.at(i);
  }
  return plain;
}

}  // namespace pimble::accessibility
