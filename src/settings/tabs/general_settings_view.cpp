/*
 * Builds the General tab: companion switches and size, corner buttons and position reset, the
 * welcome tour, and launch at login. The companion controls round-trip through the settings like
 * the other tabs, with signals blocked on redisplay. The login switch does not touch the settings:
 * it changes the system's autostart entry through LaunchAtLogin and then rereads its status, so
 * the switch shows what the system reports. That line's state lives in launchAtLogin_,
 * loginStatus_ and launchError_, showLoginLine draws it, and it is reread on construction, on each
 * showing and when the window is activated.
 */
#include "settings/tabs/general_settings_view.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "models/settings/companion_corner.h"
#include "models/settings/companion_size.h"
#include "settings/form/segmented_control.h"
#include "settings/form/settings_form.h"
#include "state/app_model.h"

namespace pimble {

namespace {
// The autostart folder, or the nearest folder above it that exists, so the
// file manager opens somewhere useful even when the folder could not be made.
QString nearestExistingFolder(const QString& file) {
  // For a file under a/b/c/, starts at a/b/c and climbs to a/b, then a, stopping at the first
  // folder that exists; at the root path() returns the same string, which ends the loop even when
  // nothing exists.
  QString folder = QFileInfo(file).absolutePath();
  while (!QFileInfo(folder).isDir()) {
    const QString parent = QFileInfo(folder).path();
    if (parent == folder) break;
    folder = parent;
  }
  return folder;
}
}  // namespace

// Any status other than the two handled shows as Unknown.
QString GeneralSettingsView::statusText(LaunchAtLogin::Status status) {
  switch (status) {
    case LaunchAtLogin::Status::enabled:
      return QStringLiteral("On. Pimble opens when you log in.");
    case LaunchAtLogin::Status::notRegistered:
      return QStringLiteral("Off");
  }
  return QStringLiteral("Unknown");
}

GeneralSettingsView::GeneralSettingsView(AppModel& model, QWidget* parent)
    : QWidget(parent), openUrl(&QDesktopServices::openUrl), model_(model) {
  setObjectName(QStringLiteral("generalTab"));
  auto* page = new QVBoxLayout(this);

  // Companion
  QGroupBox* companion = form::section(QStringLiteral("Companion"), this);
  QVBoxLayout* c = form::sectionLayout(companion);
  showCompanion_ = form::toggle(QStringLiteral("Show companion"), "showCompanion", companion);
  alwaysOnTop_ = form::toggle(QStringLiteral("Keep above other windows"), "alwaysOnTop", companion);
  size_ = form::sizePicker(model_, companion);
  c->addWidget(showCompanion_);
  c->addWidget(alwaysOnTop_);
  c->addLayout(form::labelled(QStringLiteral("Size"), size_, companion));
  page->addWidget(companion);

  form::onToggled(showCompanion_, model_, [](AppSettings& s, bool on) { s.showCompanion = on; });
  form::onToggled(alwaysOnTop_, model_, [](AppSettings& s, bool on) { s.alwaysOnTop = on; });

  // Position
  QGroupBox* position = form::section(QStringLiteral("Position"), this);
  QVBoxLayout* p = form::sectionLayout(position);
  auto* corners = form::row({new QLabel(QStringLiteral("Move to"), position), nullptr});
  for (CompanionCorner corner : allCases<CompanionCorner>()) {
    auto* b = new QPushButton(form::cornerLabel(corner), position);
    // Each button is named "corner-" followed by the corner's case name.
    b->setObjectName(QStringLiteral("corner-") + form::text(enumName(corner)));
    // Keeps the button from becoming the default button that Return presses while it has focus in
    // a dialog.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this,
            [this, corner] { model_.actions.moveToCorner(corner); });
    corners->addWidget(b);
  }
  p->addLayout(corners);
  auto* reset = form::button(QStringLiteral("Reset position"), "resetPosition", position);
  connect(reset, &QPushButton::clicked, this, [this] { model_.actions.resetPosition(); });
  p->addLayout(form::textRow(
      form::footnote(QStringLiteral("You can also drag the glimmet anywhere, on any display. It "
                                    "remembers where you left it."),
                     position),
      reset));
  page->addWidget(position);

  // Welcome
  QGroupBox* welcome = form::section(QStringLiteral("Welcome"), this);
  auto* tour = form::button(QStringLiteral("Show welcome tour"), "showWelcomeTour", welcome);
  connect(tour, &QPushButton::clicked, this, [this] { model_.actions.startOnboarding(); });
  form::sectionLayout(welcome)->addLayout(
      form::textRow(form::footnote(QStringLiteral("Take the one-minute tour again: goals, "
                                                  "personality, Awareness and a test reminder."),
                                   welcome),
                    tour));
  page->addWidget(welcome);

  // Startup
  QGroupBox* startup = form::section(QStringLiteral("Startup"), this);
  QVBoxLayout* s = form::sectionLayout(startup);
  login_ = form::toggle(QStringLiteral("Open Pimble Glimmet at login"), "openAtLogin", startup);
  // The switch calls changeLoginItem directly, so the autostart entry changes as soon as it is
  // toggled.
  connect(login_, &QCheckBox::toggled, this, &GeneralSettingsView::changeLoginItem);
  s->addWidget(login_);
  loginStatusLabel_ = form::footnote(QString(), startup);
  loginStatusLabel_->setObjectName(QStringLiteral("loginStatus"));
  loginErrorLabel_ = form::footnote(QString(), startup);
  loginErrorLabel_->setObjectName(QStringLiteral("loginError"));
  // The system's own words, with a file name in them, as they stand.
  loginErrorLabel_->setTextFormat(Qt::PlainText);
  {
    QPalette red = loginErrorLabel_->palette();
    // The error line is drawn in a fixed red by setting it as the window text colour and using
    // that role as the foreground.
    red.setColor(QPalette::WindowText, QColor(0xd7, 0x00, 0x15));
    loginErrorLabel_->setPalette(red);
    loginErrorLabel_->setForegroundRole(QPalette::WindowText);
  }
  openLoginItems_ = form::button(QStringLiteral("Open Login Items…"), "openLoginItems", startup);
  form::makeSmall(openLoginItems_);
  connect(openLoginItems_, &QPushButton::clicked, this, &GeneralSettingsView::openLoginItems);
  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(16);
  statusRow->addWidget(loginStatusLabel_, 1, Qt::AlignTop);
  statusRow->addWidget(loginErrorLabel_, 1, Qt::AlignTop);
  statusRow->addWidget(openLoginItems_, 0, Qt::AlignTop);
  s->addLayout(statusRow);
  page->addWidget(startup);
  page->addStretch(1);

  showSettings(model_.settings());
  connect(&model_, &AppModel::settingsChanged, this, &GeneralSettingsView::showSettings);
  refreshLoginStatus();
}

void GeneralSettingsView::showSettings(const AppSettings& settings) {
  // Blocked so redisplay does not write the same values back; the login switch is not here, since
  // showLoginLine sets it.
  const QSignalBlocker a(showCompanion_), b(alwaysOnTop_), c(size_);
  showCompanion_->setChecked(settings.showCompanion);
  alwaysOnTop_->setChecked(settings.alwaysOnTop);
  size_->setCurrentIndex(form::caseIndex(settings.companionSize));
}

void GeneralSettingsView::refreshLoginStatus() {
  const LaunchAtLogin::Status status = LaunchAtLogin::status();
  // Only the enabled status checks the switch; any other status leaves it off.
  launchAtLogin_ = status == LaunchAtLogin::Status::enabled;
  loginStatus_ = statusText(status);
  showLoginLine();
}

// A failure keeps the system's description until the next toggle, and a success clears it, which
// brings the plain status line back.
void GeneralSettingsView::changeLoginItem(bool on) {
  const std::optional<LaunchAtLogin::Error> error = LaunchAtLogin::set(on);
  launchError_ = error ? QString::fromStdString(LaunchAtLogin::describe(*error)) : QString();
  if (error) LaunchAtLogin::logFailure(on, LaunchAtLogin::describe(*error));
  // The switch shows what the autostart entry says now, not what was asked.
  refreshLoginStatus();
}

void GeneralSettingsView::showLoginLine() {
  {
    // Blocked so setting the switch to the real state does not call changeLoginItem again.
    const QSignalBlocker quiet(login_);
    login_->setChecked(launchAtLogin_);
  }
  // The error line takes the status line's place, and Open Login Items shows only then.
  const bool failed = !launchError_.isEmpty();
  loginStatusLabel_->setText(loginStatus_);
  loginErrorLabel_->setText(launchError_);
  loginStatusLabel_->setVisible(!failed);
  loginErrorLabel_->setVisible(failed);
  openLoginItems_->setVisible(failed);
}

void GeneralSettingsView::openLoginItems() {
  // Opens the autostart folder, or its nearest existing parent, in the file manager.
  if (openUrl) openUrl(QUrl::fromLocalFile(nearestExistingFolder(LaunchAtLogin::autostartPath())));
}

void GeneralSettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Rereads the status so changes made outside Pimble show when the tab appears.
  refreshLoginStatus();
}

bool GeneralSettingsView::event(QEvent* event) {
  // Qt tells only the window of its activation, but passes WindowActivate
  // on to the widgets shown in it: the user coming back to the settings,
  // maybe from the desktop's own startup settings.
  if (event->type() == QEvent::WindowActivate && isVisible()) refreshLoginStatus();
  return QWidget::event(event);
}

}  // namespace pimble
