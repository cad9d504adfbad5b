/*
 * Makes libpulse's asynchronous calls blocking and keeps the connection alive across server
 * restarts. A query hands Wait a function that starts an operation; the callback runs on the
 * loop's thread, fills a struct on the caller's stack and signals the loop, which wakes the
 * caller. Context state changes arrive in OnContextState, which either schedules a retry or raises
 * readyCount_ to wake the hook thread. Hooks need that separate thread because a blocking call
 * made on the loop's thread would wait for an answer that only this thread can deliver. The loop's
 * lock guards the context and the retry state, while hookLock_ and wakeLock_ guard the hook side.
 */
#include "platform/linux/sound/PulseConnection.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace aurivo::pulse {

namespace {

// What a list or a single answer collects, with a flag the callbacks set
// when the server said everything.
template <typename T>
struct Answer {
  pa_threaded_mainloop* loop;
  std::vector<T> items;
  bool success = true;
  bool done = false;
};

template <typename T>
void Finish(Answer<T>& answer) {
  // Called from list callbacks, thus on the loop's thread with its lock held. The signal wakes
  // every waiter, so each one checks its own condition again.
  answer.done = true;
  pa_threaded_mainloop_signal(answer.loop, 0);
}

std::optional<std::uint16_t> PropertyId(const pa_proplist* properties, const char* key) {
  // A missing key needs no test of its own: pa_proplist_gets answers null for it, and ParseUsbId
  // turns null into nullopt.
  return properties != nullptr ? ParseUsbId(pa_proplist_gets(properties, key)) : std::nullopt;
}

}  // namespace

std::optional<std::uint16_t> ParseUsbId(const char* text) {
  if (text == nullptr) return std::nullopt;
  std::string_view view(text);
  if (view.starts_with("0x") || view.starts_with("0X")) view.remove_prefix(2);
  // At most four digits keeps the value within 16 bits, so the final cast loses nothing. A bare
  // "0x" is refused as empty.
  if (view.empty() || view.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : view) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // "0x0a1b" goes through 0, 10, 161 and 2587, which is 0x0a1b.
    value = value * 16 + digit;
  }
  return static_cast<std::uint16_t>(value);
}

Connection::Connection() {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ != nullptr) {
    // Locked before the loop starts, so no callback can run until the context is stored and the
    // wait below has begun.
    pa_threaded_mainloop_lock(loop_);
    if (pa_threaded_mainloop_start(loop_) == 0) {
      StartContext();
      // The first try's outcome; a later try (after a failure) is not
      // waited for.
      pa_context* const first = context_;
      // While this waits, a retry on the loop's thread may replace the context and release the
      // first one. Comparing the pointers before asking for the state avoids touching a released
      // context.
      while (first != nullptr && context_ == first) {
        const pa_context_state_t state = pa_context_get_state(first);
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) break;
        pa_threaded_mainloop_wait(loop_);
      }
      pa_threaded_mainloop_unlock(loop_);
    } else {
      pa_threaded_mainloop_unlock(loop_);
      // With loop_ null, connected() and Wait return false at once, so the object stays usable
      // without a loop.
      pa_threaded_mainloop_free(loop_);
      loop_ = nullptr;
    }
  }
  // Started even without a loop, so that the destructor can join it in every case.
  hookThread_ = std::thread([this] { RunHooks(); });
}

Connection::~Connection() {
  {
    // Setting the flag under the lock keeps it from falling between the hook thread's check and
    // its sleep, where the wake-up would be lost.
    std::lock_guard<std::mutex> guard(wakeLock_);
    ending_ = true;
  }
  wake_.notify_one();
  // The join comes before the loop is stopped: a hook still running may be inside a blocking call
  // that needs the loop to finish.
  hookThread_.join();
  if (loop_ == nullptr) return;
  // Must be called without the loop's lock. Once it returns no callback runs any more, so the rest
  // is taken down without locking.
  pa_threaded_mainloop_stop(loop_);
  if (retry_ != nullptr) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    api->time_free(retry_);
  }
  if (context_ != nullptr) {
    // Disconnecting changes the state; with the callback still set, OnContextState would schedule
    // a retry on a loop about to be freed.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  pa_threaded_mainloop_free(loop_);
}

void Connection::StartContext() {
  if (context_ != nullptr) {
    // The old context is silenced first, or its disconnection would count as a failure and
    // schedule another try.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Aurivo");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "aurivo");
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Aurivo", properties);
  pa_proplist_free(properties);
  if (context_ == nullptr) return ScheduleRetry();
  pa_context_set_state_callback(context_, &OnContextState, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) ScheduleRetry();
}

void Connection::ScheduleRetry() {
  // One failure can be reported both by StartContext and by OnContextState. Only the first report
  // sets the timer and doubles the pause.
  if (retryPending_) return;
  retryPending_ = true;
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  timeval when{};
  pa_gettimeofday(&when);
  pa_timeval_add(&when, pa_usec_t{retryMs_} * PA_USEC_PER_MSEC);
  // The timer event is created once and re-armed afterwards, so there is a single one for the
  // destructor to free.
  if (retry_ == nullptr) {
    retry_ = api->time_new(api, &when, &Connection::OnRetry, this);
  } else {
    api->time_restart(retry_, &when);
  }
  // Doubled after use: the pauses run 250, 500, 1000, 2000, 4000 and then stay at 4000 ms.
  retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
}

void Connection::OnRetry(pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
  auto& self = *static_cast<Connection*>(data);
  // Cleared before the new try, because a connect that fails at once must be able to schedule the
  // next one.
  self.retryPending_ = false;
  self.StartContext();
}

void Connection::OnContextState(pa_context* context, void* data) {
  auto& self = *static_cast<Connection*>(data);
  if (context != self.context_) return;
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_READY) {
    // A success puts the pause back to its start, so the next outage is again answered quickly.
    self.retryMs_ = kFirstRetryMs;
    {
      std::lock_guard<std::mutex> guard(self.wakeLock_);
      ++self.readyCount_;
    }
    self.wake_.notify_one();
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    self.ScheduleRetry();
  }
  // Signalled on every state change, since Wait and the constructor also watch the context's
  // state. Without it a caller would sleep on after the server went away in the middle of an
  // operation.
  pa_threaded_mainloop_signal(self.loop_, 0);
}

void Connection::RunHooks() {
  std::unique_lock<std::mutex> wake(wakeLock_);
  // Connections counted before the thread gets here do not run the hook; only later ones do.
  std::uint64_t seen = readyCount_;
  for (;;) {
    wake_.wait(wake, [&] { return ending_ || readyCount_ != seen; });
    if (ending_) return;
    // Several connections during one hook run lead to one further run: if the count goes from 3 to
    // 5 meanwhile, the next pass takes 5 as seen.
    seen = readyCount_;
    // Released while the hook runs. Otherwise OnContextState would block the loop's thread on
    // wakeLock_ while the hook waits for that same thread.
    wake.unlock();
    {
      std::lock_guard<std::mutex> guard(hookLock_);
      if (hook_) hook_();
    }
    wake.lock();
  }
}

void Connection::SetReadyHook(std::function<void()> hook) {
  // The hook runs with this lock held, so a hook that called SetReadyHook itself would deadlock.
  std::lock_guard<std::mutex> guard(hookLock_);
  hook_ = std::move(hook);
}

bool Connection::connected() {
  if (loop_ == nullptr) return false;
  pa_threaded_mainloop_lock(loop_);
  const bool ready = context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY;
  pa_threaded_mainloop_unlock(loop_);
  return ready;
}

// Must not be called on the loop's thread. The result is false when there is no ready context,
// when the operation could not begin, or when the connection was lost before it finished.
template <typename Start>
bool Connection::Wait(Start start) {
  if (loop_ == nullptr) return false;
  pa_threaded_mainloop_lock(loop_);
  bool finished = false;
  if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) {
    pa_operation* operation = start();
    if (operation != nullptr) {
      while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING &&
             pa_context_get_state(context_) == PA_CONTEXT_READY) {
        pa_threaded_mainloop_wait(loop_);
      }
      // Done means that the server answered, not that it agreed; callers that change something
      // check the success flag from their callback too.
      finished = pa_operation_get_state(operation) == PA_OPERATION_DONE;
      pa_operation_unref(operation);
    }
  }
  pa_threaded_mainloop_unlock(loop_);
  return finished;
}

std::vector<SourceInfo> Connection::Sources() {
  // A failed query is not reported as such: the caller gets the entries that arrived, or an empty
  // list.
  Answer<SourceInfo> answer{loop_, {}};
  Wait([&] {
    return pa_context_get_source_info_list(
        context_,
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
          auto& list = *static_cast<Answer<SourceInfo>*>(data);
          // A non-zero eol marks the end of the list and, when negative, an error; both end the
          // collecting.
          if (eol != 0 || info == nullptr) return Finish(list);
          SourceInfo source;
          source.index = info->index;
          source.name = info->name != nullptr ? info->name : "";
          source.description = info->description != nullptr ? info->description : "";
          source.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
          source.vendor = PropertyId(info->proplist, "device.vendor.id");
          source.product = PropertyId(info->proplist, "device.product.id");
          // The card number is looked up under two property names, the second only when the first
          // is absent.
          const char* card = pa_proplist_gets(info->proplist, "alsa.card");
          if (card == nullptr) card = pa_proplist_gets(info->proplist, "api.alsa.card");
          if (card != nullptr) {
            char* end = nullptr;
            const long number = std::strtol(card, &end, 10);
            // The whole text must be a number from 0 to 1023: "2" is taken, while "2x" or an empty
            // text leaves alsaCard unset.
            if (end != card && *end == '\0' && number >= 0 && number < 1024) source.alsaCard = static_cast<int>(number);
          }
          source.volume = info->volume;
          source.muted = info->mute != 0;
          list.items.push_back(std::move(source));
        },
        &answer);
  });
  return answer.items;
}

std::optional<SourceInfo> Connection::Source(const std::string& name) {
  // Goes through the full list for an exact match, so an unknown name and a failed query both end
  // in nullopt.
  for (SourceInfo& source : Sources()) {
    if (source.name == name) return std::move(source);
  }
  return std::nullopt;
}

std::vector<SinkInfo> Connection::Sinks() {
  Answer<SinkInfo> answer{loop_, {}};
  Wait([&] {
    return pa_context_get_sink_info_list(
        context_,
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
          auto& list = *static_cast<Answer<SinkInfo>*>(data);
          if (eol != 0 || info == nullptr) return Finish(list);
          list.items.push_back({info->name != nullptr ? info->name : "", PropertyId(info->proplist, "device.vendor.id"),
                                PropertyId(info->proplist, "device.product.id")});
        },
        &answer);
  });
  return answer.items;
}

std::string Connection::DefaultSourceName() {
  struct Name {
    pa_threaded_mainloop* loop;
    std::string text;
  } name{loop_, {}};
  Wait([&] {
    return pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* data) {
          auto& answer = *static_cast<Name*>(data);
          // There is one answer and no end marker here; a null info leaves the text empty.
          if (info != nullptr && info->default_source_name != nullptr) answer.text = info->default_source_name;
          pa_threaded_mainloop_signal(answer.loop, 0);
        },
        &name);
  });
  return name.text;
}

std::vector<ModuleInfo> Connection::Modules() {
  Answer<ModuleInfo> answer{loop_, {}};
  Wait([&] {
    return pa_context_get_module_info_list(
        context_,
        [](pa_context*, const pa_module_info* info, int eol, void* data) {
          auto& list = *static_cast<Answer<ModuleInfo>*>(data);
          if (eol != 0 || info == nullptr) return Finish(list);
          list.items.push_back(
              {info->index, info->name != nullptr ? info->name : "", info->argument != nullptr ? info->argument : ""});
        },
        &answer);
  });
  return answer.items;
}

namespace {

struct Result {
  pa_threaded_mainloop* loop;
  // Starts as false, so an operation that ends without its callback counts as a failure.
  bool success = false;
  std::uint32_t index = PA_INVALID_INDEX;
};

void OnSuccess(pa_context*, int success, void* data) {
  auto& result = *static_cast<Result*>(data);
  result.success = success != 0;
  pa_threaded_mainloop_signal(result.loop, 0);
}

}  // namespace

bool Connection::SetSourceVolume(const std::string& name, const pa_cvolume& volume) {
  Result result{loop_};
  const bool done =
      Wait([&] { return pa_context_set_source_volume_by_name(context_, name.c_str(), &volume, &OnSuccess, &result); });
  return done && result.success;
}

bool Connection::SetSourceMute(const std::string& name, bool muted) {
  Result result{loop_};
  const bool done = Wait(
      [&] { return pa_context_set_source_mute_by_name(context_, name.c_str(), muted ? 1 : 0, &OnSuccess, &result); });
  return done && result.success;
}

std::optional<std::uint32_t> Connection::LoadModule(const std::string& name, const std::string& argument) {
  Result result{loop_};
  const bool done = Wait([&] {
    return pa_context_load_module(
        context_, name.c_str(), argument.c_str(),
        [](pa_context*, std::uint32_t index, void* data) {
          auto& loaded = *static_cast<Result*>(data);
          loaded.index = index;
          // Loading answers with an index instead of a success flag, and the invalid index stands
          // for failure.
          loaded.success = index != PA_INVALID_INDEX;
          pa_threaded_mainloop_signal(loaded.loop, 0);
        },
        &result);
  });
  if (!done || !result.success) return std::nullopt;
  return result.index;
}

bool Connection::UnloadModule(std::uint32_t index) {
  Result result{loop_};
  const bool done = Wait([&] { return pa_context_unload_module(context_, index, &OnSuccess, &result); });
  return done && result.success;
}

}  // namespace aurivo::pulse
