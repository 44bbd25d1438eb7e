/*
 * Setters for the tour's state: each stores the value and then emits its change signal, with no
 * comparison to the old value, so listeners see every call.
 */
#include "settings/tour/onboarding_state.h"

namespace pimble {

OnboardingState::OnboardingState(QObject* parent) : QObject(parent) {}

void OnboardingState::setStep(OnboardingStep step) {
  step_ = step;
  emit stepChanged(step);
}

void OnboardingState::setFrequency(ReminderFrequency frequency) {
  frequency_ = frequency;
  emit frequencyChanged(frequency);
}

void OnboardingState::setWantsAwareness(bool wants) {
  wantsAwareness_ = wants;
  emit wantsAwarenessChanged(wants);
}

void OnboardingState::setOpenAtLogin(bool open) {
  openAtLogin_ = open;
  emit openAtLoginChanged(open);
}

}  // namespace pimble
