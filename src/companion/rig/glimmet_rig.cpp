/*
 * Builds the character's layer tree and moves it between poses. The root holds the shadow, a chain
 * of nested motion layers (float, flight, hop, breath, pose) that all pivot at the foot point, and
 * the fx layer. The pose layer holds the cape, body, arms, face, props and hands, and it is
 * rasterised as one picture. setPose writes a whole GlimmetPose inside one transaction and then
 * swaps sprite pictures; apply, setIntensity and setActive restart the float and state motions
 * through StateMotions. Behaviours, summons and motions are handed to helper objects the rig owns,
 * and those helpers reach back into it as friends.
 */
#include "companion/rig/glimmet_rig.h"

#include <cmath>

#include "companion/layers/fade_transition.h"
#include "companion/layers/media_clock.h"
#include "companion/layers/transaction.h"
#include "companion/rig/behavior_player.h"
#include "companion/rig/state_motions.h"
#include "companion/rig/summon_effects.h"

namespace pimble {
namespace {

// The anchor at the corner and the position at the origin make the layer cover the parent's
// canvas, so its coordinates match the parent's one to one.
LayerPtr canvasLayer(const char* name) {
  auto l = Layer::make();
  l->setName(name);
  l->setBounds({GlimmetRig::W, GlimmetRig::H});
  l->setAnchorPoint({0, 0});
  l->setPosition({0, 0});
  return l;
}

// A layer that turns and scales about the foot point.
LayerPtr motionLayer(const char* name) {
  auto l = Layer::make();
  l->setName(name);
  l->setBounds({GlimmetRig::W, GlimmetRig::H});
  // The anchor's y is a fraction of the height, 34 / 310. Positioning at the foot point then keeps
  // the layer over the canvas while rotations and scales pivot at that point.
  l->setAnchorPoint({0.5, GlimmetRig::footPoint.y() / GlimmetRig::H});
  l->setPosition(GlimmetRig::footPoint);
  return l;
}

// The placement point is converted from y-down to layer coordinates. Implicit contents animation
// is disabled, so picture changes animate only through explicit fades such as swapContents'.
LayerPtr placed(const char* name, QSizeF size, QPointF at) {
  auto l = Layer::make();
  l->setName(name);
  l->setBounds(size);
  l->setPosition(GlimmetRig::layerPoint(at));
  l->disableActions({"contents"});
  return l;
}

// A style with no picture gives a null QImage, rather than inserting into the map or throwing.
QImage imageOr(const std::map<EyeStyle, QImage>& m, EyeStyle k) {
  auto it = m.find(k);
  return it == m.end() ? QImage() : it->second;
}
QImage imageOr(const std::map<MouthStyle, QImage>& m, MouthStyle k) {
  auto it = m.find(k);
  return it == m.end() ? QImage() : it->second;
}
QImage imageOr(const std::map<HandKey, QImage>& m, HandKey k) {
  auto it = m.find(k);
  return it == m.end() ? QImage() : it->second;
}

}  // namespace

GlimmetRig::GlimmetRig()
    : root(canvasLayer("root")),
      shadowLayer(placed("shadow", {110, 24}, {112, 296})),
      floatLayer(motionLayer("float")),
      flightLayer(motionLayer("flight")),
      hopLayer(motionLayer("hop")),
      breathLayer(motionLayer("breath")),
      poseLayer(motionLayer("pose")),
      bodyLayer(canvasLayer("body")),
      faceLayer(canvasLayer("face")),
      eyeL(placed("eyeL", {28, 34}, {83, 128})),
      eyeR(placed("eyeR", {28, 34}, {137, 128})),
      cheekL(placed("cheekL", {40, 28}, {67, 143})),
      cheekR(placed("cheekR", {40, 28}, {153, 143})),
      mouthLayer(placed("mouth", {36, 28}, {110, 141})),
      propLayer(canvasLayer("props")),
      bottleLayer(placed("bottle", {44, 76}, {110, 188})),
      cupLayer(placed("cup", {62, 51}, {110, 186})),
      clockLayer(placed("clock", {56, 60}, {110, 184})),
      steamA(placed("steamA", {20, 34}, {101, 152})),
      steamB(placed("steamB", {20, 34}, {119, 148})),
      handL(placed("handL", {52, 52}, handBase[0])),
      handR(placed("handR", {52, 52}, handBase[1])),
      armL(ArmLayer::make()),
      armR(ArmLayer::make()),
      fxLayer(canvasLayer("fx")),
      alertLayer(placed("alert", {44, 36}, {168, 62})) {
  // Sublayer order is drawing order: the shadow lies under the figure and fxLayer, added last,
  // lies above it.
  root->addSublayer(shadowLayer);
  root->addSublayer(floatLayer);
  // Transform actions are off on the flight layer, so each lean the cape reports through onLean
  // applies at once.
  flightLayer->disableActions({"transform"});
  floatLayer->addSublayer(flightLayer);
  flightLayer->addSublayer(hopLayer);
  hopLayer->addSublayer(breathLayer);
  breathLayer->addSublayer(poseLayer);
  // The figure is composed into one picture, moved, turned and scaled as a
  // whole by the float, hop and breath above it: one resampling per frame
  // instead of one per part. The cape's back, at the bottom, keeps pictures
  // of its own and is drawn beneath, so the figure's changes only with what
  // moves on it (the tails' swing, a blink).
  poseLayer->setShouldRasterize(true);
  // Called before the cape's layers are attached, so the cache is sized from the cape's current
  // tail swing.
  fitFigurePictures();

  // Back to front inside the picture: cape back, body, cape front, arms, face, props, hands.
  poseLayer->addSublayer(cape.back);
  poseLayer->addSublayer(bodyLayer);
  poseLayer->addSublayer(cape.front);
  armL->setName("armL");
  armR->setName("armR");
  poseLayer->addSublayer(armL);
  poseLayer->addSublayer(armR);
  poseLayer->addSublayer(faceLayer);
  for (const auto& l : {cheekL, cheekR, eyeL, eyeR, mouthLayer}) faceLayer->addSublayer(l);
  poseLayer->addSublayer(propLayer);
  for (const auto& l : {bottleLayer, cupLayer, clockLayer, steamA, steamB}) {
    // Props start hidden; setPose shows only the one its pose names.
    l->setOpacity(0);
    propLayer->addSublayer(l);
  }
  poseLayer->addSublayer(handL);
  poseLayer->addSublayer(handR);

  root->addSublayer(fxLayer);
  alertLayer->setOpacity(0);
  fxLayer->addSublayer(alertLayer);

  // The helpers are created last because they keep a reference to this rig and use its layers.
  motions_ = std::make_unique<StateMotions>(*this);
  behaviors_ = std::make_unique<BehaviorPlayer>(*this);
  summons_ = std::make_unique<SummonEffects>(*this);
  // The cape leans the figure while it is simulated; the rig outlives it.
  cape.onLean = [layer = std::weak_ptr<Layer>(flightLayer)](double angle) {
    if (auto l = layer.lock()) l->setTransform(LayerTransform::rotated(angle));
  };
  // The cape belongs to this rig and goes with it.
  cape.onFlightPose = [this](std::optional<HandSide> side) { flightPose(side); };
}

GlimmetRig::~GlimmetRig() {
  // Pending steps hold this rig: none may run once it is gone.
  for (auto& work : behaviorWork) work.cancel();
  landingTumble.cancel();
  // The cape outlives this body; its last report must not reach a rig
  // whose layers are going.
  cape.onFlightPose = nullptr;
}

// The fallback return covers an enum value without a case.
double GlimmetRig::amplitude() const {
  switch (intensity_) {
    case AnimationIntensity::normal:
      return 1.0;
    case AnimationIntensity::reduced:
      return 0.5;
    case AnimationIntensity::off:
      return 0.0;
  }
  return 0.0;
}

// Each layer's contents scale is set to the sprite scale so that images drawn at `scale` pixels a
// unit fill their bounds. The hand and face pictures are taken from the current pose_ through
// showHands and applyFaceContents, with no fade.
void GlimmetRig::installSprites(const GlimmetSprites& sprites, double scale) {
  sprites_ = sprites;
  bodyLayer->setContents(sprites.body);
  for (const auto& l :
       {bodyLayer, cheekL, cheekR, eyeL, eyeR, mouthLayer, handL, handR, bottleLayer, cupLayer,
        clockLayer, steamA, steamB, shadowLayer, alertLayer}) {
    l->setContentsScale(scale);
  }
  cheekL->setContents(sprites.cheek);
  cheekR->setContents(sprites.cheek);
  showHands();
  bottleLayer->setContents(sprites.bottle);
  cupLayer->setContents(sprites.cup);
  clockLayer->setContents(sprites.clock);
  steamA->setContents(sprites.steam);
  steamB->setContents(sprites.steam);
  shadowLayer->setContents(sprites.shadow);
  alertLayer->setContents(sprites.alert);
  cape.installSprites(sprites.scarf, sprites.scarfTails, scale);
  // The figure's pictures are drawn at the sprites' scale, so the sprites
  // land on them pixel for pixel.
  poseLayer->setRasterizationScale(scale);
  cape.back->setRasterizationScale(scale);
  applyFaceContents();
}

void GlimmetRig::apply(GlimmetState state) {
  // Nothing is restored here because the new state's pose is set just below.
  cancelBehavior(false);
  state_ = state;
  flying = false;
  const bool sleeping = state == GlimmetState::sleeping;
  // The picture cache follows cape.tailsSwingSteps(), so it is refitted whenever the cape's sleep
  // changes.
  if (cape.sleeping() != sleeping) {
    cape.setSleeping(sleeping);
    fitFigurePictures();
  }
  motions_->stopStateMotion();
  setPose(GlimmetPose::forState(state), intensity_ == AnimationIntensity::off ? 0 : 0.35);
  if (active_ && intensity_ != AnimationIntensity::off) {
    // The first state shown starts the float too.
    if (floatIsSlow_ != sleeping || !floatLayer->animationForKey("float")) motions_->startFloat();
    motions_->startStateMotion(state);
  }
  // The first state shown also starts the cape's idle loop.
  cape.ensureIdle();
}

// The control point is the shoulder–hand midpoint pushed sideways by the bulge. With the left
// shoulder at (38, 160), the hand at (101, 142) and a bulge of 16, the control is (53.5, 151).
QPainterPath GlimmetRig::armPath(QPointF shoulder, QPointF hand, double bulge, HandSide side) {
  const double outward = side == HandSide::left ? -bulge : bulge;
  QPainterPath path;
  path.moveTo(shoulder);
  path.quadTo(QPointF((hand.x() + shoulder.x()) / 2 + outward, (hand.y() + shoulder.y()) / 2),
              hand);
  return path;
}

bool GlimmetRig::armVisible(const GlimmetPose& pose, HandSide side) {
  if (pose.showArms || pose.raisedArm == side) return true;
  const QPointF offset = side == HandSide::left ? pose.handL : pose.handR;
  // A hand farther than 22 units from its base shows the arm. For example, the offset (−18, −40)
  // has a length of about 43.9, so the arm shows.
  return std::hypot(offset.x(), offset.y()) > 22;
}

void GlimmetRig::setPose(const GlimmetPose& pose, double duration) {
  pose_ = pose;
  // A zero, negative or non-finite duration makes every change inside the transaction instant.
  const bool animated = duration > 0 && std::isfinite(duration);
  {
    TransactionScope transaction(animated ? duration : 0, TimingFunction::easeInEaseOut(),
                                 !animated);
    LayerTransform t = LayerTransform::rotated(pose.tilt);
    t.sx = pose.scaleX;
    t.sy = pose.scaleY;
    poseLayer->setTransform(t);
    // drop sinks the figure, since layer y points up.
    poseLayer->setPosition({footPoint.x(), footPoint.y() - pose.drop});

    handL->setPosition(layerPoint(handBase[0] + pose.handL));
    handR->setPosition(layerPoint(handBase[1] + pose.handR));
    // The arm paths use the hand positions just set, so each arm ends where its hand ends. The
    // shoulders are fixed at (38, 160) and (182, 160).
    armL->setArmPath(armPath({38, 160}, handL->position(), pose.armBulge, HandSide::left));
    armR->setArmPath(armPath({182, 160}, handR->position(), pose.armBulge, HandSide::right));
    armL->setOpacity(armVisible(pose, HandSide::left) ? 1 : 0);
    armR->setOpacity(armVisible(pose, HandSide::right) ? 1 : 0);

    cheekL->setTransform(LayerTransform::scaled(pose.cheekScale, pose.cheekScale));
    cheekR->setTransform(LayerTransform::scaled(pose.cheekScale, pose.cheekScale));

    bottleLayer->setOpacity(pose.prop == GlimmetProp::bottle ? 1 : 0);
    cupLayer->setOpacity(pose.prop == GlimmetProp::cup ? 1 : 0);
    clockLayer->setOpacity(pose.prop == GlimmetProp::clock ? 1 : 0);
    // setPose always hides the steam.
    steamA->setOpacity(0);
    steamB->setOpacity(0);
  }
  // Pictures are swapped after the transaction closes, with fades of their own: 0.15 s for hands
  // and 0.12 s for the face, or none when the pose jumps.
  if (!sprites_) return;
  const double handFade = animated ? 0.15 : 0;
  const double faceFade = animated ? 0.12 : 0;
  swapContents(handL, imageOr(sprites_->hands, {pose_.handStyle, HandSide::left}), handFade);
  swapContents(handR, imageOr(sprites_->hands, {pose_.handStyle, HandSide::right}), handFade);
  const QImage eye = imageOr(sprites_->eyes, pose_.eyes);
  swapContents(eyeL, eye, faceFade);
  swapContents(eyeR, eye, faceFade);
  swapContents(mouthLayer, imageOr(sprites_->mouths, pose_.mouth), faceFade);
}

void GlimmetRig::swapContents(const LayerPtr& layer, const QImage& image, double fade) {
  // An unchanged image needs no fade (and no frames).
  if (layer->contents().cacheKey() == image.cacheKey()) return;
  if (fade > 0) layer->addAnimation(FadeTransition::make(fade), "swap");
  ActionsDisabled quiet;
  layer->setContents(image);
}

void GlimmetRig::setCapeColor(CapeColor color, bool animated) {
  cape.setColor(color, animated);
}

void GlimmetRig::setIntensity(AnimationIntensity intensity) {
  if (intensity == intensity_) return;
  // The running behaviour is cancelled and the pose restored before the intensity changes. Motions
  // are then restarted at the new amplitude, and at off restartMotion starts none.
  cancelBehavior(true);
  intensity_ = intensity;
  cape.setIntensity(intensity);
  fitFigurePictures();
  restartMotion();
}

void GlimmetRig::fitFigurePictures() {
  // One picture for each step of the scarf tails' swing (the cape's back,
  // beneath, keeps its own), and a little room for the looks a blink or a
  // glance passes through: those are let go first, never the swing's.
  poseLayer->setRasterCacheEntries(cape.tailsSwingSteps() + 6);
}

void GlimmetRig::setActive(bool active) {
  // Repeated calls with the same value return early, so motions are not needlessly restarted.
  if (active == active_) return;
  active_ = active;
  cape.setActive(active);
  restartMotion();
}

void GlimmetRig::restartMotion() {
  motions_->removeAllMotion();
  if (active_ && intensity_ != AnimationIntensity::off) {
    motions_->startFloat();
    motions_->startStateMotion(state_);
  }
}

void GlimmetRig::look(std::optional<QPointF> offset) {
  if (!active_ || intensity_ == AnimationIntensity::off) return;
  // With no offset, d is (0, 0), so the eyes return home over 0.5 s; an aimed look takes 0.18 s.
  // The y of 182 is 310 − 128, the eyes' placement height, and the face follows at 45% of the
  // eyes' shift.
  const QPointF d = offset.value_or(QPointF());
  TransactionScope transaction(offset ? 0.18 : 0.5, TimingFunction::easeOut());
  eyeL->setPosition({83 + d.x(), 182 + d.y()});
  eyeR->setPosition({137 + d.x(), 182 + d.y()});
  faceLayer->setPosition({0.45 * d.x(), 0.45 * d.y()});
}

double GlimmetRig::perform(IdleBehavior behavior) {
  return behaviors_->perform(behavior);
}
void GlimmetRig::blink() {
  behaviors_->blink();
}
void GlimmetRig::lookAround() {
  behaviors_->lookAround();
}
void GlimmetRig::wave() {
  behaviors_->wave();
}
void GlimmetRig::sleepyEyes(bool on) {
  behaviors_->sleepyEyes(on);
}
double GlimmetRig::summon(SummonStyle style) {
  return summons_->summon(style);
}
void GlimmetRig::tumble() {
  summons_->tumble();
}
void GlimmetRig::removeTornado() {
  summons_->removeTornado();
}
void GlimmetRig::burst() {
  motions_->burst();
}

void GlimmetRig::later(double delay, std::function<void()> step) {
  // Each handle is kept so that cancelBehavior can cancel it; the list grows until cancelBehavior
  // or finishBehavior clears it.
  behaviorWork.push_back(animation_clock::scheduler().after(delay, std::move(step)));
}

void GlimmetRig::cancelBehavior(bool restorePose) {
  for (auto& work : behaviorWork) work.cancel();
  behaviorWork.clear();
  // Only these layers lose "behavior" animations. The eyes, the left cheek and the arms keep
  // theirs, such as a wave or a blink.
  for (const auto& l : {hopLayer, breathLayer, poseLayer, faceLayer, cheekR, shadowLayer}) {
    l->removeAnimations("behavior");
  }
  BehaviorPlayer::removeGlyphs(*this);
  removeTornado();
  // The pose is restored only while a behaviour is recorded, so cancelling when idle leaves the
  // pose alone.
  if (performing_) {
    performing_.reset();
    if (restorePose) setPose(GlimmetPose::forState(state_), 0.2);
  }
}

void GlimmetRig::finishBehavior() {
  // The handles are dropped without cancelling. Every step the behaviour scripts here queue is due
  // before their returned length, when this runs, so those have already run.
  behaviorWork.clear();
  BehaviorPlayer::removeGlyphs(*this);
  removeTornado();
  performing_.reset();
}

void GlimmetRig::showHands() {
  // Without sprites there is nothing to show; installSprites calls this again once they arrive.
  if (!sprites_) return;
  handL->setContents(imageOr(sprites_->hands, {pose_.handStyle, HandSide::left}));
  handR->setContents(imageOr(sprites_->hands, {pose_.handStyle, HandSide::right}));
}

void GlimmetRig::applyFaceContents() {
  // The pictures are set directly, with no fade, to match pose_ as it is now.
  if (!sprites_) return;
  const QImage eye = imageOr(sprites_->eyes, pose_.eyes);
  eyeL->setContents(eye);
  eyeR->setContents(eye);
  mouthLayer->setContents(imageOr(sprites_->mouths, pose_.mouth));
}

}  // namespace pimble
