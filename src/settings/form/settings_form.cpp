/*
 * Implements the helpers the settings tabs build their controls from: factories for sections,
 * rows, labels and buttons, keyboard-focus helpers, texts for modes, corners and times, and the
 * glue that writes a control's change into the model. Every change a control reports goes through
 * editSettings, which copies the model's settings, applies one edit and hands the whole value back
 * with setSettings, so each report is one replacement. The connection helpers capture the model by
 * reference and use the sending widget as context, so the model must outlive those widgets, while
 * the connections end with them.
 */
#include "settings/form/settings_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCursor>
#include <QDateTime>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "models/awareness/check_in_copy.h"
#include "settings/form/time_of_day_edit.h"
#include "state/app_model.h"
#include "ui/symbol_image.h"

namespace pimble::form {

// The size is passed explicitly, so the view need not end in a zero byte, and zero bytes inside it
// are kept.
QString text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QGroupBox* section(const QString& title, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  layout->setSpacing(8);
  return box;
}

QVBoxLayout* sectionLayout(QGroupBox* section) {
  // Precondition: the box was made by section, which installs a QVBoxLayout; the cast checks
  // nothing.
  return static_cast<QVBoxLayout*>(section->layout());
}

void makeSmall(QWidget* widget) {
  QFont f = widget->font();
  // Scales the current point size by 0.9, so a 10-point font becomes 9; a second call shrinks it
  // again, to 8.1.
  f.setPointSizeF(f.pointSizeF() * 0.9);
  widget->setFont(f);
}

QLabel* footnote(const QString& sentence, QWidget* parent) {
  auto* label = new QLabel(sentence, parent);
  label->setWordWrap(true);
  // PlaceholderText is the palette role that gives the secondary text colour.
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  // A Minimum vertical policy lets the wrapped label grow taller than its hint but never shrink
  // below it.
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  makeSmall(label);
  return label;
}

QWidget* group(QWidget* parent, QVBoxLayout*& layout) {
  auto* w = new QWidget(parent);
  layout = new QVBoxLayout(w);
  // No margins, so the group's rows line up with the section's other rows.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  return w;
}

QCheckBox* toggle(const QString& title, const char* objectName, QWidget* parent) {
  auto* box = new QCheckBox(title, parent);
  box->setObjectName(QString::fromLatin1(objectName));
  return box;
}

QPushButton* button(const QString& title, const char* objectName, QWidget* parent) {
  auto* b = new QPushButton(title, parent);
  b->setObjectName(QString::fromLatin1(objectName));
  b->setAutoDefault(false);
  return b;
}

void leastWidthForText(QPushButton* button) {
  QStyleOptionButton option;
  // The option takes the button's state, icon and flatness but no text, so the style pads the
  // measured label without its text-button minimum.
  option.initFrom(button);
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
  // What a push button's label takes: the text, and a symbol 4 pixels
  // before it.
  QSize label = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
  if (!button->icon().isNull()) {
    label.rwidth() += button->iconSize().width() + 4;
    label.setHeight(std::max(label.height(), button->iconSize().height()));
  }
  // The option carries no text: the styles' least width is for texts.
  const QSize padded =
      button->style()->sizeFromContents(QStyle::CT_PushButton, &option, label, button);
  // This never widens the button: the least width is the smaller of the padded label and Qt's own
  // hint, so a padded 52 against a hint of 80 gives 52.
  button->setMinimumWidth(std::min(padded.width(), button->sizeHint().width()));
}

SegmentedControl* sizePicker(AppModel& model, QWidget* parent) {
  auto* picker = new SegmentedControl(caseNames<CompanionSize>(), parent);
  picker->setObjectName(QStringLiteral("companionSize"));
  // The store lambda writes the picked case into companionSize; onCasePicked drops indices outside
  // the cases.
  onCasePicked<CompanionSize>(picker, model,
                              [](AppSettings& s, CompanionSize v) { s.companionSize = v; });
  return picker;
}

void paintFocusRing(QWidget* widget) {
  paintFocusRing(widget, widget->hasFocus());
}

void paintFocusRing(QWidget* widget, bool focused) {
  // The window's WA_KeyboardFocusChange attribute is what tells a focus moved by the keyboard;
  // without it, or without focus, nothing is painted.
  if (!focused || !widget->window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  QPainter p(widget);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(widget->palette().color(QPalette::Highlight), 2));
  p.setBrush(Qt::NoBrush);
  // The 1-pixel inset keeps the 2-pixel pen inside the widget's rectangle; the corners round by 3
  // pixels.
  p.drawRoundedRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1), 3, 3);
}

QWidget* placeFocusAfter(QWidget* anchor, QWidget* part) {
  // Qt puts in order only widgets that can take the focus.
  const auto focusable = [](QWidget* w) { return w->focusPolicy() != Qt::NoFocus; };
  QWidget* window = part->window();
  // Walks back from the anchor to the nearest focusable widget; stopping at the window keeps the
  // walk finite when none comes before it.
  QWidget* previous = anchor;
  while (!focusable(previous) && previous != window) previous = previous->previousInFocusChain();
  std::vector<QWidget*> moving;
  // The part's focusable widgets are collected in one pass over the whole chain, so they keep
  // their relative order, before any setTabOrder rewrites the chain being walked.
  for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
    if ((w == part || part->isAncestorOf(w)) && focusable(w)) moving.push_back(w);
  }
  // Each call links one widget right after the previous one, so the part follows the anchor as a
  // block; with nothing focusable in the part, the anchor's nearest control comes back unchanged.
  for (QWidget* w : moving) {
    QWidget::setTabOrder(previous, w);
    previous = w;
  }
  return previous;
}

QHBoxLayout* row(std::initializer_list<QWidget*> items) {
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* item : items) {
    // Each nullptr adds a stretch of factor 1, so several stretches share the free space equally.
    if (item == nullptr)
      layout->addStretch(1);
    else
      layout->addWidget(item);
  }
  return layout;
}

void onToggled(QCheckBox* box, AppModel& model, void (*store)(AppSettings&, bool)) {
  QObject::connect(box, &QCheckBox::toggled, box, [&model, store](bool on) {
    // Each toggle is its own editSettings call, a full copy, edit and replace of the settings.
    editSettings(model, [store, on](AppSettings& s) { store(s, on); });
  });
}

void onTimePicked(TimeOfDayEdit* field, AppModel& model,
                  void (*store)(AppSettings&, std::int64_t)) {
  QObject::connect(field, &TimeOfDayEdit::minutesPicked, field,
                   [&model, store](std::int64_t minutes) {
                     editSettings(model, [store, minutes](AppSettings& s) { store(s, minutes); });
                   });
}

int spinValue(std::int64_t stored) {
  // Clamps to int's range, so a stored 5,000,000,000 shows as 2,147,483,647.
  return static_cast<int>(std::clamp<std::int64_t>(stored, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

QString modeLabel(AwarenessMode mode) {
  switch (mode) {
    case AwarenessMode::work:
      return QStringLiteral("Work");
    case AwarenessMode::relax:
      return QStringLiteral("Relax");
    case AwarenessMode::night:
      return QStringLiteral("Night");
  }
  // Reached only for a value outside the named cases, which then gets an empty label; the other
  // switches below end the same way.
  return {};
}

std::string_view modeSymbol(AwarenessMode mode) {
  switch (mode) {
    case AwarenessMode::work:
      return "briefcase.fill";
    case AwarenessMode::relax:
      return "sofa.fill";
    case AwarenessMode::night:
      return "moon.stars.fill";
  }
  return "";
}

QString modeDescription(AwarenessMode mode) {
  switch (mode) {
    case AwarenessMode::work:
      return QStringLiteral(
          "Every reminder runs. Check-ins can offer a way back to what you were doing.");
    case AwarenessMode::relax:
      return QStringLiteral(
          "No work talk. Posture and take-a-break reminders rest; water, eyes, stretch and walk "
          "continue.");
    case AwarenessMode::night:
      return QStringLiteral("Softer animations, no sounds, and your night check-in times.");
  }
  return {};
}

QString capitalized(std::string_view name) {
  QString s = text(name);
  // Only the first UTF-16 code unit changes; the rest keeps its case, and an empty name stays
  // empty.
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

QHBoxLayout* labelled(const QString& title, QWidget* control, QWidget* parent) {
  auto* label = new QLabel(title, parent);
  // The buddy labels the control (a relation screen readers follow), a
  // value shown as text too: that one is read by its text, which a name
  // would hide.
  label->setBuddy(control);
  if (control->accessibleName().isEmpty() && qobject_cast<QLabel*>(control) == nullptr)
    control->setAccessibleName(title);
  // The nullptr stretch between them pushes the control to the trailing edge.
  return row({label, nullptr, control});
}

QHBoxLayout* textRow(QWidget* text, QWidget* trailing) {
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  // Stretch 1 for the text against 0 for the trailing control gives all the extra width to the
  // text.
  layout->addWidget(text, 1, Qt::AlignVCenter);
  if (trailing != nullptr) layout->addWidget(trailing, 0, Qt::AlignVCenter);
  return layout;
}

void showValue(QLabel* value, const QString& text, const QString& words) {
  value->setText(text);
  value->setAccessibleName(words);
}

QString cornerLabel(CompanionCorner corner) {
  switch (corner) {
    case CompanionCorner::bottomRight:
      return QStringLiteral("Bottom right");
    case CompanionCorner::bottomLeft:
      return QStringLiteral("Bottom left");
    case CompanionCorner::topRight:
      return QStringLiteral("Top right");
    case CompanionCorner::topLeft:
      return QStringLiteral("Top left");
  }
  return {};
}

void centreOnScreen(QWidget* window) {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // With no screen at all, the window stays where it is.
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  // A rectangle of the window's size is centred on the available area, and the window moves to its
  // corner: a 400×300 window in a 1920×1040 area at 0,0 lands at 760,370.
  QRect frame(QPoint(0, 0), window->size());
  frame.moveCenter(area.center());
  window->move(frame.topLeft());
}

QString timeFormat() {
  QString format = QLocale().timeFormat(QLocale::ShortFormat);
  // Some locales' short form still carries seconds or the zone.
  static const QRegularExpression seconds(QStringLiteral("[:.]?s+|\\s*t+"));
  // The pattern drops seconds with their separator and the zone with its leading space: "h:mm:ss
  // AP t" loses ":ss" and " t", leaving "h:mm AP" after trimming. It is static, so it is compiled
  // once.
  format.remove(seconds);
  return format.trimmed();
}

QString clockText(Date date) {
  const double seconds = secondsSince1970(clampDate(date));
  // The seconds are floored before becoming milliseconds, so 90.9 s gives 90,000 ms and -0.5 s
  // gives -1,000 ms.
  const QDateTime at =
      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)) * 1000);
  return QLocale().toString(at.toLocalTime().time(), timeFormat());
}

QString sampleCheckIn(CheckInTone tone, AwarenessMode mode, const QString& clock) {
  CheckInCopy::Context context;
  context.bundleID = "sample";
  context.appName = "Discord";
  context.category = AppCategory::social;
  context.mode = mode;
  context.tone = tone;
  // 27 active minutes against a 20-minute limit put the sample 7 minutes past its limit.
  context.activeSeconds = 27 * 60;
  context.limitMinutes = 20;
  context.returnTo = ReturnTarget{"sample.work", "VS Code"};
  // toStdString gives the clock as UTF-8.
  context.clock = clock.toStdString();
  return text(CheckInCopy::appCheckIn(context).message);
}

QMessageBox* confirm(QWidget* parent, const QString& question, const QString& detail,
                     const QString& action, const char* actionName,
                     std::function<void()> confirmed) {
  auto* box = new QMessageBox(parent);
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle(action);
  box->setText(question);
  box->setInformativeText(detail);
  // The choice that goes ahead, where the desktop puts that choice in
  // every dialog (GNOME's on the right, as in the application picker); a
  // destructive role would stand at the far left there.
  QPushButton* yes = box->addButton(action, QMessageBox::AcceptRole);
  yes->setObjectName(QString::fromLatin1(actionName));
  QPushButton* cancel = box->addButton(QMessageBox::Cancel);
  // With Cancel as both default and escape button, Return and Escape both decline.
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  // The box deletes itself once closed, so the returned pointer must not be used past that.
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::buttonClicked, box,
                   [yes, confirmed = std::move(confirmed)](QAbstractButton* pressed) {
                     // The callback runs only for the action button and only when it is set;
                     // Cancel does nothing.
                     if (pressed == yes && confirmed) confirmed();
                   });
  // open() returns at once, so the answer arrives only through buttonClicked.
  box->open();
  return box;
}

QString inlineSymbol(std::string_view symbol, int points, const QColor& color) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // The pixmap is encoded as PNG into an in-memory buffer, then embedded as a base64 data URI
  // whose width and height both take points.
  SymbolImage::pixmap(symbol, points, color, 2.0).toImage().save(&buffer, "PNG");
  return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=%2 height=%2>")
      .arg(QString::fromLatin1(png.toBase64()))
      .arg(points);
}

void editSettings(AppModel& model, const std::function<void(AppSettings&)>& edit) {
  // The edit works on a copy, so an edit that throws leaves the model untouched; each call
  // replaces the whole settings value once.
  AppSettings settings = model.settings();
  edit(settings);
  model.setSettings(std::move(settings));
}

}  // namespace pimble::form
