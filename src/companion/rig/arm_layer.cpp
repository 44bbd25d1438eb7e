/*
 * Builds an arm from two round-capped strokes of one path: a wider, translucent outline added
 * first so it sits behind a lighter fill. The arm starts fully transparent.
 */
#include "companion/rig/arm_layer.h"

namespace pimble {

ArmLayer::ArmLayer() : outline(ShapeLayer::make()), fill(ShapeLayer::make()) {
  for (const auto& stroke : {outline, fill}) {
    stroke->setFillColor(QColor());
    stroke->setLineCap(LineCap::round);
    addSublayer(stroke);
  }
  outline->setStrokeColor(srgb(0.62, 0.67, 0.84, 0.55));
  outline->setLineWidth(11);
  fill->setStrokeColor(srgb(0.97, 0.975, 1.0, 1.0));
  fill->setLineWidth(9);
  setOpacity(0);
}

// Both strokes share the path, so the 11-unit outline rims the 9-unit fill by one unit on each
// side.
void ArmLayer::setArmPath(const QPainterPath& path) {
  outline->setPath(path);
  fill->setPath(path);
}

}  // namespace pimble
