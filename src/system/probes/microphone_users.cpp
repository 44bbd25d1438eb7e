/*
 * Keeps a live table of recording streams and known sources from the sound server, driven only by
 * asynchronous libpulse callbacks on the Qt loop. connectToServer creates a context and waits for
 * stateChanged. Once the context is ready, it subscribes to source and source-output events and
 * requests both full lists. sourceInfo and streamInfo then fill sourceIsMonitor_ and streams_, and
 * subscriptionEvent refreshes or erases one entry per event. On failure the context is torn down,
 * which empties both tables, and a single-shot timer retries; recorders() filters the table
 * without contacting the server.
 */
#include "system/probes/microphone_users.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>

#include <QTimer>
#include <charconv>
#include <cstring>

namespace pimble {

namespace {
// Delay before a retry. scheduleReconnect never restarts a running timer, so several failures
// within this delay still lead to one attempt.
constexpr int kReconnectMs = 5000;

std::string proplistText(const pa_proplist* list, const char* key) {
  if (!list) return {};
  const char* value = pa_proplist_gets(list, key);
  return value ? std::string(value) : std::string();
}

// Accepts only a whole decimal string: an empty string, trailing characters, zero, negatives or
// values above 32-bit signed range all give 0, the Recorder's "not given". For example, "1234x"
// stops parsing at 'x', so end is short of the string's end and the result is 0.
pid_t pidFrom(const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0 ||
      value > 0x7fffffff) {
    return 0;
  }
  return static_cast<pid_t>(value);
}
}  // namespace

MicrophoneUsers::MicrophoneUsers(QObject* parent) : QObject(parent) {
  // A child of this object, so it is freed with it and cannot fire afterwards.
  reconnect_ = new QTimer(this);
  reconnect_->setSingleShot(true);
  connect(reconnect_, &QTimer::timeout, this, [this] { connectToServer(); });
  // The table starts filling once the event loop runs, since every answer arrives through loop_.
  connectToServer();
}

MicrophoneUsers::~MicrophoneUsers() {
  disconnectFromServer();
}

void MicrophoneUsers::connectToServer() {
  // Drops any previous context first, so a retry never leaves two contexts calling back into this
  // object.
  disconnectFromServer();
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Pimble Glimmet");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "pimble-glimmet");
  context_ = pa_context_new_with_proplist(loop_.api(), "Pimble Glimmet", props);
  pa_proplist_free(props);
  if (!context_) {
    scheduleReconnect();
    return;
  }
  // Registered before connecting, so no state transition is missed.
  pa_context_set_state_callback(context_, &MicrophoneUsers::stateChanged, this);
  // Connecting never waits: the answer comes through the state callback.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    // A synchronous failure gets the same teardown and retry as a FAILED state.
    disconnectFromServer();
    scheduleReconnect();
  }
}

void MicrophoneUsers::disconnectFromServer() {
  // Observers are told only when they could have seen streams, so tearing down an empty table
  // stays silent.
  const bool hadStreams = !streams_.empty();
  ready_ = false;
  streams_.clear();
  sourceIsMonitor_.clear();
  if (context_) {
    // Callbacks are cleared before disconnecting, so nothing calls into this object during or
    // after the release, including from the destructor.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  if (hadStreams) changed();
}

void MicrophoneUsers::scheduleReconnect() {
  if (!reconnect_->isActive()) reconnect_->start(kReconnectMs);
}

void MicrophoneUsers::stateChanged(pa_context* context, void* raw) {
  auto* self = static_cast<MicrophoneUsers*>(raw);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
      self->ready_ = true;
      pa_context_set_subscribe_callback(
          context,
          [](pa_context* c, pa_subscription_event_type_t type, std::uint32_t index, void* s) {
            subscriptionEvent(c, static_cast<int>(type), index, s);
          },
          self);
      // Nothing waits on these operations; unref drops only this side's reference while the
      // request proceeds.
      pa_operation* op = pa_context_subscribe(
          context,
          static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE |
                                              PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT),
          nullptr, nullptr);
      if (op) pa_operation_unref(op);
      // The sources first, so that every stream finds its source known.
      if ((op = pa_context_get_source_info_list(context, &MicrophoneUsers::sourceInfo, self))) {
        pa_operation_unref(op);
      }
      if ((op = pa_context_get_source_output_info_list(context, &MicrophoneUsers::streamInfo,
                                                       self))) {
        pa_operation_unref(op);
      }
      break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      // Leave the callback first: the context is released here.
      QMetaObject::invokeMethod(
          self,
          [self] {
            self->disconnectFromServer();
            self->scheduleReconnect();
          },
          Qt::QueuedConnection);
      break;
    default:
      break;
  }
}

void MicrophoneUsers::subscriptionEvent(pa_context* context, int rawType, std::uint32_t index,
                                        void* raw) {
  auto* self = static_cast<MicrophoneUsers*>(raw);
  const auto type = static_cast<pa_subscription_event_type_t>(rawType);
  // The event value packs the facility and the kind. A new or changed entry is re-queried by
  // index, and a removal is applied at once.
  const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const bool removed = (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
  pa_operation* op = nullptr;
  if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
    if (removed) {
      self->sourceIsMonitor_.erase(index);
      // Streams on a removed source become "source unknown", which recorders() counts as
      // microphone use, so observers are told.
      self->changed();
    } else {
      op = pa_context_get_source_info_by_index(context, index, &MicrophoneUsers::sourceInfo, self);
    }
  } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT) {
    if (removed) {
      // Only a stream that was in the table triggers a notification.
      if (self->streams_.erase(index) != 0) self->changed();
    } else {
      op = pa_context_get_source_output_info(context, index, &MicrophoneUsers::streamInfo, self);
    }
  }
  if (op) pa_operation_unref(op);
}

void MicrophoneUsers::sourceInfo(pa_context*, const pa_source_info* info, int eol, void* raw) {
  // The list callbacks are called once more at the end with eol set and no info; that call carries
  // no entry.
  if (eol || !info) return;
  auto* self = static_cast<MicrophoneUsers*>(raw);
  // monitor_of_sink holds a sink index for monitor sources and PA_INVALID_INDEX for real inputs.
  self->sourceIsMonitor_[info->index] = info->monitor_of_sink != PA_INVALID_INDEX;
  self->changed();
}

void MicrophoneUsers::streamInfo(pa_context*, const pa_source_output_info* info, int eol,
                                 void* raw) {
  if (eol || !info) return;
  auto* self = static_cast<MicrophoneUsers*>(raw);
  Stream stream;
  stream.recorder.pid = pidFrom(proplistText(info->proplist, PA_PROP_APPLICATION_PROCESS_ID));
  stream.recorder.name = proplistText(info->proplist, PA_PROP_APPLICATION_NAME);
  stream.source = info->source;
  stream.corked = info->corked != 0;
  // Replaces any earlier entry for the index, so new and change events share this path.
  self->streams_[info->index] = stream;
  self->changed();
}

void MicrophoneUsers::changed() {
  if (onChange) onChange();
}

// For example, a stream on source 3 with sourceIsMonitor_[3] true is skipped, and an uncorked
// stream on source 5 is kept.
std::vector<MicrophoneUsers::Recorder> MicrophoneUsers::recorders() const {
  std::vector<Recorder> result;
  for (const auto& [index, stream] : streams_) {
    if (stream.corked) continue;
    const auto source = sourceIsMonitor_.find(stream.source);
    // A stream whose source is not known yet counts as a microphone user.
    if (source != sourceIsMonitor_.end() && source->second) continue;
    result.push_back(stream.recorder);
  }
  return result;
}

}  // namespace pimble
