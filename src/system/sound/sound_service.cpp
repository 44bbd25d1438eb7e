/*
 * Maps effects to sound-theme event ids and plays them on a worker thread through libcanberra.
 * playAlways only queues the effect under the mutex and wakes the worker. run takes one effect at
 * a time, opens a canberra context when needed, plays it, and posts the result to onPlayed on this
 * object's thread. The destructor sets stopping_, clears the queue and joins the worker, so
 * effects still queued are dropped.
 */
#include "system/sound/sound_service.h"

#include <canberra.h>

#include <array>
#include <cstdio>
#include <string>

namespace pimble {

namespace {
struct Row {
  SoundService::Effect effect;
  std::string_view name;
  std::string_view event;
};
// The one table from our sound names to the theme's event ids.
constexpr std::array<Row, 4> kTable{{
    {SoundService::Effect::reminder, "Glass", "message-new-instant"},
    {SoundService::Effect::done, "Hero", "complete"},
    {SoundService::Effect::click, "Pop", "audio-volume-change"},
    {SoundService::Effect::snooze, "Tink", "message"},
}};

// An effect value without a row falls back to the first row.
const Row& row(SoundService::Effect effect) {
  for (const Row& r : kTable)
    if (r.effect == effect) return r;
  return kTable[0];
}

// Each effect plays under its own id, so a repeat cancels just that one.
uint32_t playId(SoundService::Effect effect) {
  // Gives ids 1 to 4 in enum order, one per effect.
  return static_cast<uint32_t>(effect) + 1;
}
}  // namespace

std::string_view SoundService::name(Effect effect) {
  return row(effect).name;
}
std::string_view SoundService::eventId(Effect effect) {
  return row(effect).event;
}

std::optional<SoundService::Effect> SoundService::effectNamed(std::string_view name) {
  for (const Row& r : kTable)
    if (r.name == name) return r.effect;
  return std::nullopt;
}

// worker_ is declared last, so the mutex, queue and flag exist before the thread starts.
SoundService::SoundService(QObject* parent) : QObject(parent), worker_([this] { run(); }) {}

SoundService::~SoundService() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_one();
  worker_.join();
}

void SoundService::playAlways(Effect effect) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(effect);
  }
  wake_.notify_one();
}

void SoundService::run() {
  ca_context* context = nullptr;
  char volume[16];
  // Formatted once per thread; −6.0 becomes "-6.0".
  std::snprintf(volume, sizeof volume, "%.1f", volumeDecibels);
  for (;;) {
    Effect effect;
    {
      std::unique_lock lock(mutex_);
      // The predicate guards against spurious wakeups. Stopping wins over effects still queued.
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      effect = queue_.front();
      queue_.pop_front();
    }
    // Connect on first use, and again after a failure: the sound server may
    // come up later than we do.
    if (!context && ca_context_create(&context) == CA_SUCCESS) {
      if (ca_context_set_driver(context, "pulse") != CA_SUCCESS ||
          ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Pimble Glimmet",
                                  CA_PROP_APPLICATION_ID, "pimble-glimmet",
                                  nullptr) != CA_SUCCESS ||
          ca_context_open(context) != CA_SUCCESS) {
        // A failure at any setup step discards the context, and the next effect tries again from
        // scratch.
        ca_context_destroy(context);
        context = nullptr;
      }
    }
    bool played = false;
    if (context) {
      const std::string event(eventId(effect));
      // Cancels any sound still playing under this effect's id before replaying it.
      ca_context_cancel(context, playId(effect));
      played = ca_context_play(context, playId(effect), CA_PROP_EVENT_ID, event.c_str(),
                               CA_PROP_CANBERRA_VOLUME, volume, nullptr) == CA_SUCCESS;
      if (!played) {
        // A failed play also discards the context, so the next effect reconnects.
        ca_context_destroy(context);
        context = nullptr;
      }
    }
    // Queued to this object's thread, so onPlayed is read and called there rather than on the
    // worker.
    QMetaObject::invokeMethod(
        this,
        [this, effect, played] {
          if (onPlayed) onPlayed(effect, played);
        },
        Qt::QueuedConnection);
  }
  if (context) ca_context_destroy(context);
}

}  // namespace pimble
