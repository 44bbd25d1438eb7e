/*
 * Builds and fills one watched application's row. setApp shows a WatchedApp without reporting
 * anything. Each control the user touches sends an edit closure through onChange, or calls
 * onCategory or onRemove, and the owner applies it to its own entry. The icon is fetched through
 * iconFor lazily, once per bundle identifier: when the row is first shown, or when it already
 * shows and is given a different application. An opacity effect dims the row while check-ins are
 * off.
 */
#include "settings/apps/watched_app_row.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "models/time/duration_text.h"
#include "settings/apps/app_directory.h"
#include "settings/apps/threshold_menu.h"
#include "settings/form/elided_label.h"
#include "settings/form/settings_form.h"
#include "ui/accessibility/accessibility.h"
#include "ui/accessibility/decoration.h"
#include "ui/look.h"
#include "ui/symbol_image.h"

namespace pimble {

namespace {
// The icon size of the flag and remove buttons, also the size of their symbol images.
constexpr int kButtonSymbolPoints = 16;

// The field of a mode's limit, of a mutable or a read-only entry.
template <class App>
auto& limitField(App& app, AwarenessMode mode) {
  // Works on a const entry too, then returning a read-only reference; work and any value outside
  // the switch fall through to workMinutes.
  switch (mode) {
    case AwarenessMode::relax:
      return app.relaxMinutes;
    case AwarenessMode::night:
      return app.nightMinutes;
    case AwarenessMode::work:
      break;
  }
  return app.workMinutes;
}

// A limit as the menus read it: none stays none, below one minute counts
// as one.
std::optional<std::int64_t> shownLimit(const WatchedApp& app, AwarenessMode mode) {
  const std::optional<std::int64_t>& stored = limitField(app, mode);
  if (!stored) return std::nullopt;
  // A stored 0 or a negative value reads as 1, so a menu never titles a limit below a minute.
  return std::max<std::int64_t>(*stored, 1);
}
}  // namespace

// In minutes; each ThresholdMenu lists them in this order after "No check-ins".
const std::vector<std::int64_t> WatchedAppRow::limitOptions = {5,  10, 15, 20,  30,
                                                               45, 60, 90, 120, 180};

QString WatchedAppRow::categoryLabel(AppCategory category) {
  switch (category) {
    case AppCategory::work:
      return QStringLiteral("Work");
    case AppCategory::social:
      return QStringLiteral("Social & chat");
    case AppCategory::video:
      return QStringLiteral("Video");
    case AppCategory::game:
      return QStringLiteral("Game");
    case AppCategory::other:
      return QStringLiteral("Other");
  }
  // A category value outside the listed cases gets an empty label.
  return {};
}

QString WatchedAppRow::todayText(double seconds) {
  return QStringLiteral("\u00B7 today ") + QString::fromStdString(DurationText::spentText(seconds));
}

QString WatchedAppRow::todayWords(double seconds) {
  return QStringLiteral("today ") + QString::fromStdString(DurationText::spentWords(seconds));
}

WatchedAppRow::WatchedAppRow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("watchedAppRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 2, 0, 2);
  row->setSpacing(10);

  // The name beside it says whose icon it is: screen readers skip it.
  icon_ = new accessibility::Decoration(this);
  icon_->setObjectName(QStringLiteral("appIcon"));
  // The fixed size holds the icon's space before the icon is loaded.
  icon_->setFixedSize(AppDirectory::iconPoints, AppDirectory::iconPoints);
  row->addWidget(icon_, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  name_ = new ElidedLabel(this);
  name_->setObjectName(QStringLiteral("watchedAppName"));
  texts->addWidget(name_);
  auto* details = new QHBoxLayout;
  details->setSpacing(4);
  category_ = new QToolButton(this);
  category_->setObjectName(QStringLiteral("category"));
  category_->setPopupMode(QToolButton::InstantPopup);
  category_->setAutoRaise(true);
  category_->setStyleSheet(
      QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
  category_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  form::makeSmall(category_);
  categories_ = new QMenu(category_);
  // Each category item reports through onCategory, even the one already shown; the button's text
  // changes only on the next setApp.
  for (AppCategory c : allCases<AppCategory>()) {
    QAction* item = categories_->addAction(Look::literal(categoryLabel(c)));
    connect(item, &QAction::triggered, this, [this, c] {
      if (onCategory) onCategory(c);
    });
  }
  category_->setMenu(categories_);
  accessibility::setMenuButton(category_);
  details->addWidget(category_);
  today_ = new QLabel(this);
  today_->setObjectName(QStringLiteral("today"));
  today_->setForegroundRole(QPalette::PlaceholderText);
  form::makeSmall(today_);
  details->addWidget(today_);
  details->addStretch(1);
  texts->addLayout(details);
  row->addLayout(texts, 1);

  // One menu per mode, stored at the mode's caseIndex so that limit() finds it again; limits_ has
  // three slots.
  for (AwarenessMode mode : allCases<AwarenessMode>()) {
    auto* menu = new ThresholdMenu(mode, limitOptions, this);
    menu->onPick = [this, mode](std::optional<std::int64_t> minutes) {
      // The edit captures mode and minutes by value, so it stays valid after the menu's callback
      // returns; the row itself changes nothing until setApp shows the new entry.
      change([mode, minutes](WatchedApp& app) { limitField(app, mode) = minutes; });
    };
    limits_[static_cast<size_t>(form::caseIndex(mode))] = menu;
    row->addWidget(menu, 0, Qt::AlignVCenter);
  }

  flag_ = new QToolButton(this);
  flag_->setObjectName(QStringLiteral("askIntention"));
  flag_->setCheckable(true);
  flag_->setAutoRaise(true);
  flag_->setIconSize(QSize(kButtonSymbolPoints, kButtonSymbolPoints));
  connect(flag_, &QToolButton::toggled, this,
          [this](bool on) { change([on](WatchedApp& app) { app.askIntention = on; }); });
  row->addWidget(flag_, 0, Qt::AlignVCenter);

  enabled_ = new QCheckBox(this);
  enabled_->setObjectName(QStringLiteral("checkInSwitch"));
  connect(enabled_, &QCheckBox::toggled, this,
          [this](bool on) { change([on](WatchedApp& app) { app.isEnabled = on; }); });
  row->addWidget(enabled_, 0, Qt::AlignVCenter);

  remove_ = new QToolButton(this);
  remove_->setObjectName(QStringLiteral("removeApp"));
  remove_->setAutoRaise(true);
  remove_->setIconSize(QSize(kButtonSymbolPoints, kButtonSymbolPoints));
  connect(remove_, &QToolButton::clicked, this, [this] {
    if (onRemove) onRemove();
  });
  row->addWidget(remove_, 0, Qt::AlignVCenter);

  // Dimmed, not disabled: every control still works.
  dim_ = new QGraphicsOpacityEffect(this);
  // Full opacity until setApp sees a disabled entry.
  dim_->setOpacity(1.0);
  setGraphicsEffect(dim_);
  // The symbols take their colours from the palette at construction.
  paintSymbols();
}

ThresholdMenu* WatchedAppRow::limit(AwarenessMode mode) const {
  return limits_[static_cast<size_t>(form::caseIndex(mode))];
}

double WatchedAppRow::opacity() const {
  return dim_->opacity();
}

void WatchedAppRow::paintSymbols() {
  const QColor text = palette().color(QPalette::ButtonText);
  const QColor accent = Look::accent();
  QIcon flag = SymbolImage::icon("flag", kButtonSymbolPoints, text);
  // The filled, accent-coloured flag for the checked state is added at 1x and 2x pixel ratios,
  // beside the outline flag in the text colour.
  for (qreal dpr : {1.0, 2.0}) {
    flag.addPixmap(SymbolImage::pixmap("flag.fill", kButtonSymbolPoints, accent, dpr),
                   QIcon::Normal, QIcon::On);
  }
  flag_->setIcon(flag);
  remove_->setIcon(SymbolImage::icon("minus.circle", kButtonSymbolPoints, text));
}

void WatchedAppRow::change(const std::function<void(WatchedApp&)>& edit) {
  // Edits are dropped if no owner listens.
  if (onChange) onChange(edit);
}

void WatchedAppRow::setApp(const WatchedApp& app, double todaySeconds) {
  // A different bundle identifier forces a new icon lookup; a hidden row defers it to showEvent,
  // and the same application keeps its icon.
  const bool newApp = app.bundleID != bundleID_;
  bundleID_ = app.bundleID;
  if (newApp) iconShown_ = false;
  if (newApp && isVisible()) loadIcon();
  const QString name = QString::fromStdString(app.name);
  name_->setFullText(name);
  const QString category = categoryLabel(app.category);
  // The menu's arrow follows the name, where it cannot cover it.
  category_->setText(Look::literal(category) + QStringLiteral(" \u25BE"));
  category_->setAccessibleName(QStringLiteral("Category: ") + category);
  form::showValue(today_, todayText(todaySeconds), todayWords(todaySeconds));
  // Reads through the same field mapping that the edits write to.
  for (AwarenessMode mode : allCases<AwarenessMode>())
    limit(mode)->setMinutes(shownLimit(app, mode));
  {
    // Blocked so that setting the stored values does not come back through toggled as a user edit.
    const QSignalBlocker b1(flag_), b2(enabled_);
    flag_->setChecked(app.askIntention);
    enabled_->setChecked(app.isEnabled);
  }
  flag_->setToolTip(
      Look::plainToolTip(QStringLiteral("Ask what you're here for when you switch to ") + name +
                         QStringLiteral(" (Work mode)")));
  flag_->setAccessibleName(QStringLiteral("Ask what I'm here for in ") + name);
  enabled_->setAccessibleName(QStringLiteral("Check in on ") + name);
  remove_->setAccessibleName(QStringLiteral("Remove ") + name);
  remove_->setToolTip(Look::plainToolTip(remove_->accessibleName()));
  // Set again on every setApp: after the switch is turned on, full opacity returns only once the
  // owner passes the updated entry.
  dim_->setOpacity(app.isEnabled ? 1.0 : dimmedOpacity);
}

void WatchedAppRow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs on every show; loadIcon's guard keeps it to one lookup per application.
  loadIcon();
}

void WatchedAppRow::loadIcon() {
  // Icons come from the desktop's icon theme: looked up once the row is
  // actually on screen, not for every row when the list is built.
  if (iconShown_ || bundleID_.empty() || !iconFor) return;
  // Marked before the lookup, so an application whose lookup returns an empty icon is not asked
  // again.
  iconShown_ = true;
  const QIcon icon = iconFor(bundleID_);
  const QSize side(AppDirectory::iconPoints, AppDirectory::iconPoints);
  // A theme may hold the icon only smaller: then at the left, centred
  // upright.
  icon_->setPixmap(icon.pixmap(side, devicePixelRatioF()));
}

}  // namespace pimble
