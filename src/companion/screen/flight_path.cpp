/*
 * Computes the self-flight of the character's window from its endpoints and a nominal duration.
 * The constructor fixes the distance, the flight time and the arc height once. progress maps
 * elapsed seconds to 0…1, and at maps that to an origin by smoothstep easing plus a sine arc.
 */
#include "companion/screen/flight_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pimble {

FlightPath::FlightPath(QPointF start, QPointF target, double duration)
    : start_(start), target_(target) {
  distance_ = std::hypot(target.x() - start.x(), target.y() - start.y());
  if (!std::isfinite(distance_)) distance_ = 0;
  // Example: a duration of 1 over 450 points gives 0.5 s; over 1800 points it gives 2.0 s, which
  // is clamped to 1.6. A non-finite distance becomes 0, so it uses the 0.5 s floor.
  const double scaled = std::isfinite(duration) ? duration * distance_ / 900.0 : 0.5;
  totalTime_ = std::min(std::max(scaled, 0.5), 1.6);
  arcHeight_ = std::min(0.12 * distance_, 60.0);
}

double FlightPath::progress(double elapsed) const {
  // This also catches NaN, since !(elapsed > 0) is true for it. totalTime_ is at least 0.5, so the
  // division is well-defined.
  if (!(elapsed > 0)) return 0;
  return std::min(elapsed / totalTime_, 1.0);
}

QPointF FlightPath::at(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  if (t >= 1) return target_;
  const double e = t * t * (3 - 2 * t);
  return {
      start_.x() + (target_.x() - start_.x()) * e,
      start_.y() + (target_.y() - start_.y()) * e + std::sin(std::numbers::pi * t) * arcHeight_};
}

}  // namespace pimble
