// Plays into a sink and records what another sink plays, both through
// PipeWire streams of the test's own, so that tests can judge sound as a
// listener would. Frame counts let a test line up what it played, when it
// changed something, and what was heard.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace aurivo::test {

struct Recording {
  std::vector<float> left;
  std::vector<float> right;
};

class PipeWireRig {
 public:
  PipeWireRig();
  ~PipeWireRig();
  PipeWireRig(const PipeWireRig&) = delete;
  PipeWireRig& operator=(const PipeWireRig&) = delete;

  bool connected() const;

  // Records the sink `recordFrom` (2 channels, 48 kHz) while `signal`
  // (interleaved, `channels` per frame) is played into the sink `playTo`,
  // and for `tailSeconds` after it ended. `whilePlaying` runs on the
  // calling thread every few milliseconds with the frames played so far.
  // The recording starts shortly before the signal.
  Recording PlayAndRecord(const std::string& playTo, unsigned channels, const std::vector<float>& signal,
                          const std::string& recordFrom, double tailSeconds,
                          const std::function<void(std::size_t played)>& whilePlaying = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs a shell command; its exit status.
int Shell(const std::string& command);
// A shell command's standard output, without the last newline.
std::string ShellOutput(const std::string& command);
// Waits up to `seconds` for `condition` to hold, checking every 50 ms.
bool WaitFor(const std::function<bool()>& condition, double seconds = 5.0);

// Stops the private sound server's processes (pipewire, wireplumber,
// pipewire-pulse, the stand-in microphone) by PID, or starts them again
// with the stand-in codec, through scripts/with-pipewire; true once done.
// False outside scripts/with-pipewire.
bool StopSoundServer();
bool StartSoundServer();
// CPU time this process has used so far, in seconds.
double ProcessCpuSeconds();

}  // namespace aurivo::test
