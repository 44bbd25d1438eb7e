/*
 * Offers two buttons that run a water or stretch reminder through the tryReminder callback, and a
 * sentence naming the stored quiet hours. The sentence is rebuilt from the settings when the page
 * is made and on every settingsChanged, so it always shows the stored values.
 */
#include "settings/tour/pages/try_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/form/minutes_of_day.h"
#include "settings/form/settings_form.h"
#include "settings/tour/tour_look.h"
#include "state/app_model.h"
#include "ui/symbol_image.h"

namespace pimble {

QString TryPage::clock(std::int64_t minutes) {
  // MinutesOfDay::time turns the stored value into a time of day, and form::timeFormat picks its
  // layout in the default locale.
  return QLocale().toString(MinutesOfDay::time(minutes), form::timeFormat());
}

// Start and end are written in that order, joined by an en dash, exactly as stored, with no check
// that one comes before the other.
QString TryPage::quietSentence(std::int64_t start, std::int64_t end) {
  return QStringLiteral(
             "Look for the bubble next to Pimble. Pimble waits during calls and fullscreen video, "
             "and naps during quiet hours (") +
         clock(start) + QStringLiteral("–") + clock(end) + QStringLiteral(").");
}

TryPage::TryPage(AppModel& model, std::function<void(ReminderKind)> tryReminder, QWidget* parent)
    : QWidget(parent), model_(model), tryReminder_(std::move(tryReminder)) {
  setObjectName(QStringLiteral("tryPage"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(10);
  stack->addWidget(
      tour::sentence(QStringLiteral("This is what a reminder looks like. Pimble does it with you, "
                                    "then you tap Done, Snooze or Skip."),
                     this));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  const auto add = [&](const QString& title, std::string_view symbol, const char* name,
                       ReminderKind kind) {
    auto* b = new QPushButton(title, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(SymbolImage::icon(symbol, 18, tour::accent()));
    b->setIconSize(QSize(18, 18));
    b->setMinimumHeight(34);
    // Not auto-default, so Return stays with the tour's own shortcut for the primary button and
    // does not fire a try button.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, kind] {
      // With an empty callback the button does nothing.
      if (tryReminder_) tryReminder_(kind);
    });
    buttons->addWidget(b);
  };
  add(QStringLiteral("Water break"), "drop.fill", "tryWater", ReminderKind::water);
  add(QStringLiteral("Stretch"), "figure.flexibility", "tryStretch", ReminderKind::stretch);
  // The stretch keeps both buttons at their own width on the left.
  buttons->addStretch(1);
  stack->addLayout(buttons);

  quiet_ = tour::secondary(QString(), this, true);
  quiet_->setObjectName(QStringLiteral("quietSentence"));
  stack->addWidget(quiet_);

  showSettings(model_.settings());
  connect(&model_, &AppModel::settingsChanged, this, &TryPage::showSettings);
}

void TryPage::showSettings(const AppSettings& settings) {
  // Only the quiet hours are read; any other settings change rewrites the same sentence.
  quiet_->setText(quietSentence(settings.quietHours.startMinutes, settings.quietHours.endMinutes));
}

}  // namespace pimble
