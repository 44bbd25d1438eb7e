/*
 * Tests CompanionWindowController against a fake figure, a clock the test sets by hand and the
 * real screen list. The tests cover resizing, restoring saved positions, moves that finish at once
 * versus animated flights, cutting a flight short with a drag, where a drag settles, and which
 * drag steps reach the figure. WindowRig routes the controller's onMoved and onGeometryChanged
 * callbacks into a list and a counter, so each test can check the frame and the reports. Flights
 * only advance when a test raises `now`, and land() is how a test finishes one.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "companion/companion_window_controller.h"
#include "companion/glimmet_host_view.h"
#include "companion/screen/screen_space.h"
#include "companion/window/companion_panel.h"
#include "fake_figure.h"
#include "support/desktop_peers.h"

namespace pimble {
namespace {

using testing::FakeFigure;
using testing::FigureLog;

// A window controller on the application's real displays, with a flight
// clock the test moves by hand.
struct WindowRig {
  // Records what the controller tells the fake figure: how many flights began and ended, and each
  // frame's movement.
  FigureLog log;
  double now = 0;
  // log and now are declared before window, so they already exist when the controller captures
  // &log and a clock that reads this->now.
  CompanionWindowController window{std::make_unique<FakeFigure>(&log),
                                   {[this] { return now; }, &ScreenSpace::screens}};
  std::vector<CompanionPosition> moved;
  int geometryChanges = 0;
  ScreenInfo main = ScreenSpace::screens().front();

  WindowRig() {
    window.onMoved = [this](const CompanionPosition& p) { moved.push_back(p); };
    window.onGeometryChanged = [this] { ++geometryChanges; };
  }
  // Subtracting 84 and 87, half of the 168x174 frame, puts the frame's centre at the centre of the
  // visible area.
  QPointF middle() const {
    const QRectF v = main.visibleFrame;
    return {v.x() + v.width() / 2 - 84, v.y() + v.height() / 2 - 87};
  }
  // Lands any running flight.
  bool land() {
    // Moves the clock far ahead so the running flight can finish, then reports whether isFlying()
    // turned false within waitUntil's wait.
    now += 10;
    return pimble::testing::waitUntil([this] { return !window.isFlying(); });
  }
  void mouse(QEvent::Type type, QPoint globalQt, Qt::MouseButtons buttons) {
    GlimmetHostView& view = window.hostView();
    // The local point never changes, so tests steer a drag only through globalQt.
    const QPointF local(view.width() / 2.0, view.height() * 0.6);
    // Press and release give LeftButton as the button that caused the event, while moves give
    // NoButton. `buttons` carries which buttons are held.
    QMouseEvent e(type, local, globalQt, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
  }
};

TEST(CompanionWindow, ResizesKeepingTheBottomEdgeAndOptionallyTheCentre) {
  WindowRig r;
  r.window.restore(CompanionPosition{100, 100, r.main.id, 2});
  EXPECT_EQ(r.window.frame(), QRectF(100, 100, 168, 174));
  // Centring keeps the centre x: 100 + (168 − 207) / 2 = 80.5. y stays 100 because y grows upward
  // here, so the bottom edge holds.
  r.window.apply(CompanionSize::large, true);
  const QRectF f = r.window.frame();
  EXPECT_EQ(f.size(), QSizeF(207, 214));
  EXPECT_EQ(f.x(), 80.5);
  EXPECT_EQ(f.y(), 100);
  r.window.apply(CompanionSize::small, false);
  EXPECT_EQ(r.window.frame(), QRectF(f.x(), 100, 130, 134));
  EXPECT_EQ(r.window.hostView().size(), QSize(130, 134));
  // Three geometry changes: the restore and the two applies. Resizes never report a move.
  EXPECT_EQ(r.geometryChanges, 3);
  EXPECT_TRUE(r.moved.empty());
}

TEST(CompanionWindow, RestoreMigratesOldPositionsAndFallsBackToTheCorner) {
  WindowRig r;
  r.window.restore(CompanionPosition{200, 150, std::nullopt, std::nullopt});
  // The expected x is about 200 + 0.5 × (123.5 − 168) ≈ 177.7.
  EXPECT_NEAR(r.window.frame().x(), 200 + 0.5 * (220.0 * 174 / 310 - 168), 0.5);
  r.window.restore(std::nullopt);
  const QRectF v = r.main.visibleFrame;
  // With y growing upward, this is 36 points in from the bottom-right corner.
  EXPECT_EQ(r.window.frame().topLeft(), QPointF(v.x() + v.width() - 168 - 36, v.y() + 36));
  EXPECT_TRUE(r.moved.empty());
}

TEST(CompanionWindow, InstantMovesWhenHiddenOffOrShortStillReport) {
  WindowRig r;
  r.window.restore(CompanionPosition{100, 100, r.main.id, 2});
  int completions = 0;
  // Each of these three moves finishes without a flight: the panel is hidden, the move is 3
  // points, or the intensity is off. Each still reports a move and runs its completion.
  r.window.fly({400, 300}, 1.1, [&] { ++completions; });  // hidden
  EXPECT_FALSE(r.window.isFlying());
  EXPECT_EQ(r.window.frame().topLeft(), QPointF(400, 300));
  r.window.panel().show();
  r.window.fly({403, 300}, 1.1, [&] { ++completions; });  // 3 points
  r.window.setIntensity(AnimationIntensity::off);
  r.window.fly({100, 100}, 1.1, [&] { ++completions; });
  EXPECT_EQ(completions, 3);
  ASSERT_EQ(r.moved.size(), 3u);
  EXPECT_EQ(r.moved.back(), (CompanionPosition{100, 100, r.main.id, 2}));
  EXPECT_EQ(r.log.flightsBegun, 0);
}

TEST(CompanionWindow, CornerFlightArcsAndLandsOnTheCorner) {
  WindowRig r;
  r.window.restore(CompanionPosition{r.middle().x(), r.middle().y(), r.main.id, 2});
  r.window.panel().show();
  r.window.move(CompanionCorner::topLeft);
  ASSERT_TRUE(r.window.isFlying());
  EXPECT_EQ(r.log.flightsBegun, 1);
  ASSERT_TRUE(r.land());
  const QRectF v = r.main.visibleFrame;
  EXPECT_EQ(r.window.frame().topLeft(), QPointF(v.x() + 36, v.y() + v.height() - 174 - 36));
  EXPECT_EQ(r.log.flightsEnded, 1);
  ASSERT_EQ(r.moved.size(), 1u);
  EXPECT_EQ(r.moved[0].originX, v.x() + 36);
  // Every frame's movement reached the figure and sums to the whole way.
  double dx = 0;
  // The log holds per-frame steps, so summing their widths must give the whole horizontal trip
  // within one point.
  for (QSizeF d : r.log.moves) dx += d.width();
  EXPECT_NEAR(dx, v.x() + 36 - r.middle().x(), 1.0);
}

TEST(CompanionWindow, ANewFlightOrADragStopsTheRunningOneWithoutLanding) {
  WindowRig r;
  r.window.restore(CompanionPosition{r.middle().x(), r.middle().y(), r.main.id, 2});
  r.window.panel().show();
  int firstLanded = 0;
  r.window.fly({r.main.visibleFrame.x() + 36, r.main.visibleFrame.y() + 36}, 1.1,
               [&] { ++firstLanded; });
  int secondLanded = 0;
  r.window.resetPosition();
  r.window.fly({r.middle().x() + 200, r.middle().y()}, 1.1, [&] { ++secondLanded; });
  ASSERT_TRUE(r.window.isFlying());

  // The user grabs the character mid-flight.
  const QPoint at = ScreenSpace::current().toQt(r.window.frame().center()).toPoint();
  r.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  r.mouse(QEvent::MouseMove, at + QPoint(20, 0), Qt::LeftButton);
  EXPECT_FALSE(r.window.isFlying());
  r.now += 10;
  // Advancing the clock and running events shows that neither cut-off flight finishes later.
  QCoreApplication::processEvents();
  EXPECT_EQ(firstLanded + secondLanded, 0);
  EXPECT_TRUE(r.moved.empty());
  r.mouse(QEvent::MouseButtonRelease, at + QPoint(20, 0), Qt::NoButton);
  EXPECT_EQ(r.moved.size(), 1u);  // the drag's own settled position
  EXPECT_EQ(firstLanded + secondLanded, 0);
}

TEST(CompanionWindow, DragSettlesWithAtMostFortyPercentOffScreen) {
  WindowRig r;
  const QRectF v = r.main.visibleFrame;
  r.window.restore(CompanionPosition{v.x() + v.width() - 168, r.middle().y(), r.main.id, 2});
  r.window.panel().show();
  const QPoint at = ScreenSpace::current().toQt(r.window.frame().center()).toPoint();
  r.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  // 70 % of the width past the right edge (the slop is in the first step).
  r.mouse(QEvent::MouseMove, at + QPoint(118, 0), Qt::LeftButton);
  // 118 is about 70 % of 168. While dragging, the frame follows the pointer without any limit.
  EXPECT_EQ(r.window.frame().x(), v.x() + v.width() - 168 + 118);
  r.mouse(QEvent::MouseButtonRelease, at + QPoint(118, 0), Qt::NoButton);
  // On release it settles 0.6 × 168 = 100.8 inside the right edge, leaving 40 % off-screen. That
  // settling is a flight of its own, as the counts below show.
  EXPECT_NEAR(r.window.frame().x(), v.x() + v.width() - 0.6 * 168, 0.5);
  ASSERT_EQ(r.moved.size(), 1u);
  EXPECT_EQ(r.log.flightsBegun, 1);
  EXPECT_EQ(r.log.flightsEnded, 1);
  // Released fully inside: it stays and still reports.
  const QRectF before = r.window.frame();
  const QPoint at2 = ScreenSpace::current().toQt(before.center()).toPoint();
  r.mouse(QEvent::MouseButtonPress, at2, Qt::LeftButton);
  r.mouse(QEvent::MouseMove, at2 - QPoint(200, 0), Qt::LeftButton);
  r.mouse(QEvent::MouseButtonRelease, at2 - QPoint(200, 0), Qt::NoButton);
  EXPECT_EQ(r.window.frame().x(), before.x() - 200);
  EXPECT_EQ(r.moved.size(), 2u);
}

TEST(CompanionWindow, TheStepThatStartsADragIsNoThrowForTheCape) {
  // That step spans the time since the press; as a velocity sample it would
  // read as a throw and raise a hand on even the slowest drag.
  WindowRig r;
  r.window.restore(CompanionPosition{r.middle().x(), r.middle().y(), r.main.id, 2});
  r.window.panel().show();
  const QPoint at = ScreenSpace::current().toQt(r.window.frame().center()).toPoint();
  r.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  r.mouse(QEvent::MouseMove, at + QPoint(5, 0), Qt::LeftButton);
  // The first move starts the drag but is never passed to the figure as a movement.
  EXPECT_TRUE(r.log.moves.empty());
  r.mouse(QEvent::MouseMove, at + QPoint(7, 0), Qt::LeftButton);
  r.mouse(QEvent::MouseButtonRelease, at + QPoint(7, 0), Qt::NoButton);
  // Only the later 2-point step reaches the figure.
  EXPECT_EQ(r.log.moves, (std::vector<QSizeF>{QSizeF(2, 0)}));
}

}  // namespace
}  // namespace pimble
