/*
 * Draws each pose listed in states into its own offscreen image and returns the images keyed by
 * state. Each pose gets a fresh rig, set to the red cape and fed the sprites made once at the
 * render scale.
 */
#include "settings/tour/window/onboarding_poses.h"

#include <QPainter>

#include "companion/art/glimmet_artwork.h"
#include "companion/render/contact_sheet.h"
#include "companion/rig/glimmet_rig.h"

namespace pimble::OnboardingPoses {

std::map<GlimmetState, QImage> render() {
  constexpr double scale = 2;
  std::map<GlimmetState, QImage> poses;
  // Made once at scale 2 and installed into every rig.
  const GlimmetSprites sprites = GlimmetArtwork::makeSprites(scale);
  for (GlimmetState state : states) {
    QImage image(int(GlimmetRig::W * scale), int(GlimmetRig::H * scale),
                 QImage::Format_ARGB32_Premultiplied);
    // If the image cannot be allocated, that state is simply left out of the map.
    if (image.isNull()) continue;
    image.fill(Qt::transparent);
    // A rig of its own for each picture: nothing animates, and the cape is
    // the hero's red whatever the user picked.
    auto rig = ContactSheet::offscreenRig();
    rig->cape.setVisible(true);
    rig->setCapeColor(CapeColor::red);
    rig->installSprites(sprites, scale);
    rig->apply(state);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The painter then works in the rig's own units, and scale 2 maps them onto the image's
    // pixels.
    painter.scale(scale, scale);
    ContactSheet::renderRig(painter, *rig, {0, 0}, GlimmetRig::H);
    painter.end();
    // A ratio of 2 makes Qt treat the image as W × H in logical size.
    image.setDevicePixelRatio(scale);
    poses.emplace(state, std::move(image));
  }
  return poses;
}

}  // namespace pimble::OnboardingPoses
