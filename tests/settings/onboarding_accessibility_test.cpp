// The tour as a screen reader meets it, read through the interfaces Qt's
// AT-SPI bridge reads: each page told as it comes, no picture or frame
// among its elements, and every action an element lists doing what a
// click does there.

#include <QAccessible>
#include <QPointer>

#include "models/store/json_coding.h"
#include "settings/tour/onboarding_state.h"
#include "settings/tour/progress_dots.h"
#include "settings/tour_fixture.h"
#include "support/accessible_walk.h"
#include "support/show_count.h"
#include "ui/accessibility/decoration.h"

namespace pimble {
namespace {

using Step = OnboardingStep;

QString name(QAccessibleInterface* a) {
  return a->text(QAccessible::Name);
}

using testing::elementsOf;

// Where an element is found again once its page is built anew.
QString key(QAccessibleInterface* a) {
  return testing::roleName(a->role()) + u'|' + name(a) + u'|' + a->object()->objectName();
}

class OnboardingAccessibilityTest : public testing::TourFixture {
 protected:
  void SetUp() override {
    TourFixture::SetUp();
    running({{"app.a", "App A"}, {"app.b", "App B"}});
    base_ = model().settings();
    base_.awareness.isEnabled = true;
    base_.modes.schedule.isEnabled = true;
    reminders_ = model().reminders();
  }
  // The same start for every use: awareness on with open applications to
  // offer, the work hours shown, on `page` of an open tour, the page left
  // behind gone.
  void startOn(Step page) {
    if (tour_ && tour().finished()) tour_.reset();
    model().setSettings(base_);
    model().setReminders(reminders_);
    OnboardingState& s = tour().state();
    s.setWantsAwareness(true);
    s.setFrequency(ReminderFrequency::balanced);
    s.setOpenAtLogin(true);
    s.setStep(page);
    QApplication::setActiveWindow(tour().window());
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    calls.clear();
    reports.clear();
  }
  // What a control's use leaves behind: the model, the tour's state, the
  // commands called, and whether the control shows itself on.
  std::string outcome(const QPointer<QWidget>& control) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const OnboardingState& s = tour().state();
    std::string out = *encodeDocument(model().settings()) + *encodeDocument(model().reminders());
    out += "\nstep " + std::to_string(rawValue(s.step())) + " frequency " +
           std::string(enumName(s.frequency())) + " awareness " +
           std::to_string(s.wantsAwareness()) + " login " + std::to_string(s.openAtLogin());
    for (const std::string& call : calls) out += "\ncall " + call;
    for (bool skipped : reports) out += "\nfinished, skipped " + std::to_string(skipped);
    if (auto* b = qobject_cast<QAbstractButton*>(control.data()))
      out += "\nshown " + std::string(b->isChecked() ? "on" : "off");
    return out;
  }

  AppSettings base_;
  std::vector<Reminder> reminders_;
};

// The page's title and place are told as it comes, in one notification,
// once the window has the keyboard; the keyboard stays where it is.
TEST_F(OnboardingAccessibilityTest, EachPageIsToldAsItComesOnceTheWindowHasTheKeyboard) {
  tour().window()->hide();
  testing::ShowCount told(view().pageNotice());
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view().pageNotice());
  EXPECT_EQ(a->role(), QAccessible::Notification);
  EXPECT_EQ(name(a), "Meet Pimble, Step 1 of 7");

  // The window says its name first; the page follows once it is active,
  // and only then.
  QApplication::setActiveWindow(nullptr);
  tour().window()->show();
  EXPECT_EQ(told.shows, 0) << "told before the window has the keyboard";
  QApplication::setActiveWindow(tour().window());
  EXPECT_EQ(told.shows, 1);
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(tour().window());
  EXPECT_EQ(told.shows, 1) << "told again on coming back to the window";

  // Forward, back, and the awareness page passed by: each page once.
  next();
  EXPECT_EQ(told.shows, 2);
  EXPECT_EQ(name(a), "What should Pimble help with?, Step 2 of 7");
  next();
  next();
  EXPECT_EQ(name(a), "Your day, Step 5 of 7");
  back();
  EXPECT_EQ(told.shows, 5);
  EXPECT_EQ(name(a), "How should Pimble talk?, Step 3 of 7");
  EXPECT_EQ(QApplication::focusWidget(), view().primaryButton());
  QAccessibleInterface* dots = QAccessible::queryAccessibleInterface(view().dots());
  EXPECT_EQ(name(dots), "Step 3 of 7");
  EXPECT_EQ(dots->childCount(), 0);

  // Hidden and shown again, it tells its page anew.
  tour().window()->hide();
  QApplication::setActiveWindow(nullptr);
  tour().window()->show();
  QApplication::setActiveWindow(tour().window());
  EXPECT_EQ(told.shows, 6);
}

// The pose and the bullets are drawn, not elements; dividers are
// separators, not frames a screen reader takes for windows.
TEST_F(OnboardingAccessibilityTest, NoPageHasAPictureOrAFrameAmongItsElements) {
  int separators = 0;
  for (int raw = 0; raw < onboardingStepCount; ++raw) {
    startOn(*onboardingStep(raw));
    std::vector<QAccessibleInterface*> shown;
    for (QAccessibleInterface* a : elementsOf(tour().window()))
      if (!a->state().invisible) shown.push_back(a);
    EXPECT_EQ(testing::picturesAndFrames(shown), std::vector<std::string>{}) << raw;
    for (QAccessibleInterface* a : shown) separators += a->role() == QAccessible::Separator;
    EXPECT_FALSE(view().posePicture()->pixmap().isNull()) << raw;
  }
  EXPECT_EQ(separators, 7 + 1) << "the footer's divider on each page, and the done page's";
  const auto symbols = view().page()->findChildren<accessibility::Decoration*>();
  ASSERT_EQ(symbols.size(), 4);
  EXPECT_EQ(symbols[0]->property("symbol").toString(), "hand.tap");
  EXPECT_FALSE(symbols[0]->pixmap().isNull());
}

// Every action listed on a control of every page, done through the
// control's action interface, leaves what a click there leaves; a focus
// action gives the focus, nothing else; a control not on screen has nothing
// to do.
TEST_F(OnboardingAccessibilityTest, EveryActionAControlListsDoesWhatAClickDoes) {
  const QString focus = QAccessibleActionInterface::setFocusAction();
  QStringList done;
  for (int raw = 0; raw < onboardingStepCount; ++raw) {
    const Step page = *onboardingStep(raw);
    startOn(page);
    std::vector<std::pair<QString, QStringList>> listed;
    for (QAccessibleInterface* a : elementsOf(tour().window())) {
      const QStringList names =
          a->actionInterface() != nullptr ? a->actionInterface()->actionNames() : QStringList();
      if (a->state().invisible)
        EXPECT_TRUE(names.isEmpty() || names == QStringList{focus}) << key(a).toStdString();
      else if (!names.isEmpty())
        listed.emplace_back(key(a), names);
    }
    for (const auto& [k, names] : listed) {
      for (const QString& action : names) {
        SCOPED_TRACE(std::to_string(raw) + " " + k.toStdString() + " " + action.toStdString());
        const auto use = [&](bool byClick) {
          startOn(page);
          QAccessibleInterface* a = nullptr;
          for (QAccessibleInterface* e : elementsOf(tour().window()))
            if (key(e) == k) a = e;
          if (a == nullptr) return std::string("gone");
          QPointer<QWidget> control = static_cast<QWidget*>(a->object());
          auto* button = qobject_cast<QAbstractButton*>(control.data());
          if (!byClick && action == focus) {
            a->actionInterface()->doAction(action);
            EXPECT_TRUE(control->hasFocus());
          } else if (!byClick) {
            a->actionInterface()->doAction(action);
            testing::waitForPressesLetGo(tour().window());
          } else if (action != focus) {
            if (button == nullptr) return std::string("no click to compare with");
            testing::click(button);
          }
          return outcome(control);
        };
        EXPECT_EQ(use(false), use(true));
        done << k.section(u'|', 1, 1);
      }
    }
  }
  // What a user acts on all along the way.
  for (const char* expected :
       {"Skip tour", "Continue", "Back", "Drink water", "Notice when I lose track of time in apps",
        "Playful", "Turn on Pimble Awareness", "App B", "Frequent",
        "Switch to Work mode during work hours", "Top left", "Large", "Golden cape", "Water break",
        "Open Pimble automatically when I log in", "Start using Pimble"})
    EXPECT_TRUE(done.contains(QLatin1String(expected))) << expected;
}

}  // namespace
}  // namespace pimble
