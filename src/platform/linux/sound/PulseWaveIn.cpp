/*
 * Records the default source on libpulse's thread and passes full buffers to the program's thread
 * by token. OnRead feeds Receive, which fills the buffer at the front of queue_, moves its token
 * to ready_ when full and raises the eventfd; the program takes the token, reads the buffer and
 * requeues it. The loop lock guards the stream and the wish to record, lock_ guards the buffers;
 * where both are held, the loop lock is taken first.
 */
#include "platform/linux/sound/PulseWaveIn.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace aurivo {

namespace {

// How long a recording that comes back waits for the default source.
constexpr unsigned kSourceWaitMs = 10000;
constexpr unsigned kSourcePollMs = 100;

}  // namespace

// Non-blocking, so that taking tokens returns at once when none wait.
PulseWaveIn::PulseWaveIn() : eventFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // The server came back: a recording that was running records again,
  // from the default source once that is there (a sound card's source
  // comes a little after the server; a stream opened before it would
  // record something else and stay there).
  connection_.SetReadyHook([this] {
    // The wait runs without the loop lock. After 100 tries the stream is opened anyway, on
    // whatever the default then is.
    for (unsigned waited = 0; waited < kSourceWaitMs && !ending_.load(); waited += kSourcePollMs) {
      const auto source = connection_.Source(connection_.DefaultSourceName());
      if (source && !source->monitor) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(kSourcePollMs));
    }
    pa_threaded_mainloop* loop = connection_.loop();
    pa_threaded_mainloop_lock(loop);
    // Checked again under the lock, since Stop may have run during the wait. If the open fails,
    // wanted_ stays set and the next return of the server tries again.
    if (wanted_ && !ending_.load()) {
      CloseStream();
      OpenStream();
    }
    pa_threaded_mainloop_unlock(loop);
  });
}

PulseWaveIn::~PulseWaveIn() {
  // Set first so that a hook still waiting for its source gives up. The eventfd is closed after
  // Stop, because Receive writes to it while the stream lives.
  ending_.store(true);
  connection_.SetReadyHook({});
  Stop();
  if (eventFd_ >= 0) close(eventFd_);
}

bool PulseWaveIn::Start() {
  pa_threaded_mainloop* loop = connection_.loop();
  if (loop == nullptr) return false;
  pa_threaded_mainloop_lock(loop);
  // A second Start fails and leaves the running recording alone.
  if (wanted_) {
    pa_threaded_mainloop_unlock(loop);
    return false;
  }
  {
    // The buffers are reset before the stream opens, as OnRead can already run while OpenStream
    // waits. Tokens are the buffer index plus one.
    std::lock_guard<std::mutex> guard(lock_);
    states_ = {BufferState::kQueued, BufferState::kQueued};
    filled_ = {0, 0};
    queue_ = {1, 2};
    ready_.clear();
  }
  // With the server away the recording waits for it (the connection's
  // hook opens it); a server that refuses it is a failure.
  const bool connected =
      connection_.context() != nullptr && pa_context_get_state(connection_.context()) == PA_CONTEXT_READY;
  wanted_ = !connected || OpenStream();
  const bool started = wanted_;
  pa_threaded_mainloop_unlock(loop);
  return started;
}

bool PulseWaveIn::OpenStream() {
  pa_threaded_mainloop* loop = connection_.loop();
  // One byte a sample at 8000 a second, so a 400-byte buffer holds 50 ms.
  const pa_sample_spec spec{PA_SAMPLE_U8, 8000, 1};
  stream_ = pa_stream_new(connection_.context(), "Aurivo microphone level", &spec, nullptr);
  if (stream_ == nullptr) return false;
  pa_stream_set_read_callback(stream_, &PulseWaveIn::OnRead, this);
  // This only wakes the wait below, which releases the loop lock while it sleeps.
  pa_stream_set_state_callback(
      stream_, [](pa_stream*, void* data) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(data), 0); },
      loop);
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.fragsize = static_cast<std::uint32_t>(kWaveInBufferBytes);
  bool started = pa_stream_connect_record(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) >= 0;
  // Wait until the stream records or fails.
  while (started) {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    if (state == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(state))
      started = false;
    else
      pa_threaded_mainloop_wait(loop);
  }
  if (!started) CloseStream();
  return started;
}

void PulseWaveIn::CloseStream() {
  if (stream_ == nullptr) return;
  // The callbacks go first, so the disconnect cannot call back into this object.
  pa_stream_set_read_callback(stream_, nullptr, nullptr);
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

void PulseWaveIn::OnRead(pa_stream* stream, std::size_t, void* data) {
  auto& self = *static_cast<PulseWaveIn*>(data);
  const void* bytes = nullptr;
  std::size_t size = 0;
  while (pa_stream_readable_size(stream) > 0) {
    if (pa_stream_peek(stream, &bytes, &size) < 0) return;
    if (size == 0) break;
    // A null pointer with a size marks a gap. 128 is the middle of unsigned 8-bit sound; 0 would
    // be a full negative peak.
    if (bytes != nullptr) {
      self.Receive(static_cast<const std::uint8_t*>(bytes), size);
    } else {
      // A hole in the recording: silence.
      std::vector<std::uint8_t> silence(size, 128);
      self.Receive(silence.data(), size);
    }
    pa_stream_drop(stream);
  }
}

// Splits a block across buffers: with 300 bytes filled and 250 arriving, 100 complete the buffer
// and 150 start the next queued one, or are dropped if none is queued.
void PulseWaveIn::Receive(const std::uint8_t* bytes, std::size_t size) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    while (size > 0 && !queue_.empty()) {
      const std::size_t index = queue_.front() - 1;
      std::size_t& filled = filled_[index];
      const std::size_t take = std::min(size, kWaveInBufferBytes - filled);
      std::memcpy(buffers_[index].data() + filled, bytes, take);
      states_[index] = BufferState::kFilling;
      filled += take;
      bytes += take;
      size -= take;
      if (filled == kWaveInBufferBytes) {
        states_[index] = BufferState::kFilled;
        ready_.push_back(queue_.front());
        queue_.pop_front();
        wake = true;
      }
    }
  }
  if (wake && eventFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(eventFd_, &one, sizeof one);
  }
}

std::vector<std::uintptr_t> PulseWaveIn::TakeReadyTokens() {
  // The counter is cleared before the tokens are taken. A buffer filled in between causes at worst
  // a wake with nothing to take, not a token without a wake.
  if (eventFd_ >= 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(eventFd_, &count, sizeof count);
  }
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<std::uintptr_t> tokens;
  tokens.swap(ready_);
  return tokens;
}

std::span<const std::uint8_t> PulseWaveIn::FilledBuffer(std::uintptr_t token) {
  std::lock_guard<std::mutex> guard(lock_);
  // Receive does not write to a filled buffer, so the span can be read without the lock until the
  // token is requeued.
  if (token < 1 || token > buffers_.size() || states_[token - 1] != BufferState::kFilled) return {};
  return buffers_[token - 1];
}

void PulseWaveIn::Requeue(std::uintptr_t token) {
  std::lock_guard<std::mutex> guard(lock_);
  // A token requeued twice, or after Stop, is no longer filled and is ignored; otherwise it could
  // stand in the queue twice.
  if (token < 1 || token > buffers_.size() || states_[token - 1] != BufferState::kFilled) return;
  states_[token - 1] = BufferState::kQueued;
  filled_[token - 1] = 0;
  queue_.push_back(token);
}

void PulseWaveIn::Stop() {
  pa_threaded_mainloop* loop = connection_.loop();
  if (loop != nullptr) {
    pa_threaded_mainloop_lock(loop);
    wanted_ = false;
    // The stream closes before the buffers are cleared, so no late sound lands in the reset queue.
    CloseStream();
    pa_threaded_mainloop_unlock(loop);
  }
  std::lock_guard<std::mutex> guard(lock_);
  states_ = {BufferState::kFree, BufferState::kFree};
  queue_.clear();
  ready_.clear();
}

}  // namespace aurivo
