/*
 * Runs two PipeWire streams for a test, one feeding a signal into a sink and one capturing what a
 * sink plays, and adds helpers for shell commands, waiting and CPU time. PlayAndRecord starts the
 * capture first, waits for its first buffer, then connects the playback. From there Play and
 * Record run as process callbacks on PipeWire's realtime thread while the calling thread polls.
 * The two sides meet only in the played counter, the started flag and the mutex-guarded recording,
 * all locals of PlayAndRecord, so both streams must be destroyed before it returns.
 */
#include "PipeWireRig.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace aurivo::test {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The returned pod lies in the builder's buffer, which must therefore live until pw_stream_connect
// has read it. Channel counts other than 1 and 8 get the stereo positions.
const spa_pod* AudioFormat(spa_pod_builder* builder, unsigned channels) {
  spa_audio_info_raw info{};
  info.format = SPA_AUDIO_FORMAT_F32;
  info.rate = 48000;
  info.channels = channels;
  if (channels == 8) {
    // This order is also the order of samples within a frame that an 8-channel signal must follow.
    const std::uint32_t positions[8] = {SPA_AUDIO_CHANNEL_FL,  SPA_AUDIO_CHANNEL_FR, SPA_AUDIO_CHANNEL_FC,
                                        SPA_AUDIO_CHANNEL_LFE, SPA_AUDIO_CHANNEL_RL, SPA_AUDIO_CHANNEL_RR,
                                        SPA_AUDIO_CHANNEL_SL,  SPA_AUDIO_CHANNEL_SR};
    std::memcpy(info.position, positions, sizeof positions);
  } else if (channels == 1) {
    info.position[0] = SPA_AUDIO_CHANNEL_MONO;
  } else {
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
  }
  return spa_format_audio_raw_build(builder, SPA_PARAM_EnumFormat, &info);
}
#pragma GCC diagnostic pop

}  // namespace

struct PipeWireRig::Impl {
  pw_thread_loop* loop = nullptr;
};

namespace {

// Points at the caller's variables and owns none of them. The stream is filled in after creation,
// because creating it already needs this state's address.
struct PlayState {
  const std::vector<float>* signal;
  unsigned channels;
  std::atomic<std::size_t>* played;
  pw_stream* stream = nullptr;
};

struct RecordState {
  std::mutex* lock;
  Recording* recording;
  std::atomic<bool>* started;
  pw_stream* stream = nullptr;
};

void Play(void* data) {
  auto& state = *static_cast<PlayState*>(data);
  pw_buffer* buffer = pw_stream_dequeue_buffer(state.stream);
  if (buffer == nullptr) return;
  spa_data& chunk = buffer->buffer->datas[0];
  if (chunk.data == nullptr) return;
  const std::size_t stride = sizeof(float) * state.channels;
  // With 8 channels the stride is 32 bytes, so a 32768-byte buffer holds 1024 frames; a request
  // for 256 lowers that to 256, while a request of 0 leaves the full buffer.
  std::size_t frames = chunk.maxsize / stride;
  if (buffer->requested != 0 && buffer->requested < frames) frames = buffer->requested;
  auto* out = static_cast<float*>(chunk.data);
  const std::size_t total = state.signal->size() / state.channels;
  const std::size_t at = state.played->load();
  for (std::size_t i = 0; i < frames; ++i) {
    for (unsigned c = 0; c < state.channels; ++c) {
      // Past the end of the signal comes silence, which keeps the stream running through the tail.
      // With 1000 frames in all, 900 played and 256 wanted, 100 are signal and 156 are zeros.
      out[i * state.channels + c] = at + i < total ? (*state.signal)[(at + i) * state.channels + c] : 0.0f;
    }
  }
  // Counts frames handed to the stream, silence included, so it runs ahead of what is heard and
  // can pass the signal's length. Play is the only writer, so a plain store is enough.
  state.played->store(at + frames);
  chunk.chunk->offset = 0;
  chunk.chunk->stride = static_cast<std::int32_t>(stride);
  chunk.chunk->size = static_cast<std::uint32_t>(frames * stride);
  pw_stream_queue_buffer(state.stream, buffer);
}

void Record(void* data) {
  auto& state = *static_cast<RecordState*>(data);
  pw_buffer* buffer = pw_stream_dequeue_buffer(state.stream);
  if (buffer == nullptr) return;
  const spa_data& chunk = buffer->buffer->datas[0];
  if (chunk.data != nullptr) {
    const auto* in = static_cast<const float*>(SPA_PTROFF(chunk.data, chunk.chunk->offset, void));
    // Two floats make a frame, matching the stereo format the capture asks for: 2048 bytes are 256
    // frames.
    const std::size_t frames = chunk.chunk->size / (2 * sizeof(float));
    std::lock_guard<std::mutex> guard(*state.lock);
    for (std::size_t i = 0; i < frames; ++i) {
      state.recording->left.push_back(in[2 * i]);
      state.recording->right.push_back(in[2 * i + 1]);
    }
    state.started->store(true);
  }
  pw_stream_queue_buffer(state.stream, buffer);
}

}  // namespace

PipeWireRig::PipeWireRig() : impl_(std::make_unique<Impl>()) {
  pw_init(nullptr, nullptr);
  impl_->loop = pw_thread_loop_new("aurivo-test-rig", nullptr);
  if (impl_->loop != nullptr) pw_thread_loop_start(impl_->loop);
}

PipeWireRig::~PipeWireRig() {
  if (impl_->loop != nullptr) {
    // The loop's thread must have ended before the loop is destroyed, and the library is released
    // last.
    pw_thread_loop_stop(impl_->loop);
    pw_thread_loop_destroy(impl_->loop);
  }
  pw_deinit();
}

bool PipeWireRig::connected() const { return impl_->loop != nullptr; }

Recording PipeWireRig::PlayAndRecord(const std::string& playTo, unsigned channels, const std::vector<float>& signal,
                                     const std::string& recordFrom, double tailSeconds,
                                     const std::function<void(std::size_t played)>& whilePlaying) {
  Recording recording;
  std::mutex lock;
  std::atomic<bool> started{false};
  std::atomic<std::size_t> played{0};
  PlayState playState{&signal, channels, &played};
  RecordState recordState{&lock, &recording, &started};
  // The stream keeps a pointer to this table, so it is static; what differs between calls travels
  // through the state pointer instead.
  static const pw_stream_events kPlayEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.process = &Play;
    return events;
  }();
  static const pw_stream_events kRecordEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.process = &Record;
    return events;
  }();
  pw_loop* loop = pw_thread_loop_get_loop(impl_->loop);

  // The loop's thread is already running, so stream calls need its lock. It is released before the
  // waits below, or the loop could not bring the stream up.
  pw_thread_loop_lock(impl_->loop);
  // The capture-sink property makes the target a sink's output rather than a microphone. The new
  // stream takes ownership of the properties.
  pw_properties* recordProps =
      pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Music",
                        PW_KEY_TARGET_OBJECT, recordFrom.c_str(), PW_KEY_STREAM_CAPTURE_SINK, "true", nullptr);
  recordState.stream = pw_stream_new_simple(loop, "aurivo-test-record", recordProps, &kRecordEvents, &recordState);
  std::uint8_t recordFormat[1024];
  spa_pod_builder recordBuilder = SPA_POD_BUILDER_INIT(recordFormat, sizeof recordFormat);
  const spa_pod* recordParams[1] = {AudioFormat(&recordBuilder, 2)};
  pw_stream_connect(
      recordState.stream, PW_DIRECTION_INPUT, PW_ID_ANY,
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS),
      recordParams, 1);
  pw_thread_loop_unlock(impl_->loop);

  // Let the recording run before anything plays.
  WaitFor([&] { return started.load(); }, 5.0);
  // At 48 kHz this adds about 9600 frames of lead-in ahead of the signal.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  pw_thread_loop_lock(impl_->loop);
  pw_properties* playProps =
      pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Music",
                        PW_KEY_TARGET_OBJECT, playTo.c_str(), PW_KEY_NODE_DONT_RECONNECT, "true", nullptr);
  playState.stream = pw_stream_new_simple(loop, "aurivo-test-play", playProps, &kPlayEvents, &playState);
  std::uint8_t playFormat[1024];
  spa_pod_builder playBuilder = SPA_POD_BUILDER_INIT(playFormat, sizeof playFormat);
  const spa_pod* playParams[1] = {AudioFormat(&playBuilder, channels)};
  pw_stream_connect(
      playState.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS),
      playParams, 1);
  pw_thread_loop_unlock(impl_->loop);

  const std::size_t total = signal.size() / channels;
  // Ten seconds more than the signal lasts: 96000 frames give 12 seconds. A stream that stalls
  // thus cannot hang the test.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(static_cast<double>(total) / 48000.0 + 10.0);
  while (played.load() < total && std::chrono::steady_clock::now() < deadline) {
    // Called without the loop lock, so a slow callback does not hold up the loop.
    if (whilePlaying) whilePlaying(played.load());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(tailSeconds));

  // Once both streams are gone no callback can touch the locals they point to.
  pw_thread_loop_lock(impl_->loop);
  pw_stream_destroy(playState.stream);
  pw_stream_destroy(recordState.stream);
  pw_thread_loop_unlock(impl_->loop);
  std::lock_guard<std::mutex> guard(lock);
  return recording;
}

// Gives -1 when the command did not exit by itself, for instance when a signal killed it.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Empty if the command could not be started; its exit status is dropped.
std::string ShellOutput(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r"); pipe != nullptr) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// The condition is tested before the clock, so it is tried at least once even with zero seconds.
bool WaitFor(const std::function<bool()>& condition, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

namespace {

// Runs nothing unless the variable holds an absolute path. The quotes keep a path with spaces in
// one piece.
bool SoundServer(const char* action) {
  const char* control = std::getenv("AURIVO_TEST_SOUND_SERVER");
  if (control == nullptr || control[0] != '/') return false;
  return Shell("'" + std::string(control) + "' " + action) == 0;
}

}  // namespace

bool StopSoundServer() { return SoundServer("stop"); }

bool StartSoundServer() { return SoundServer("start"); }

// User plus system time over all threads, without child processes; compare two readings to get the
// cost of a stretch of work.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace aurivo::test
