// Convolution with a long impulse response (a room's reverberation, some
// seconds) without latency and at a cost fit for the real-time thread.
// The first taps are applied directly, sample by sample; the rest in
// frequency-domain partitions whose size grows with their distance from
// the start (uniformly partitioned overlap-save at each size), so that
// every output sample is complete when its input sample arrives.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace aurivo::hrtf {

// A complex radix-2 transform of one power-of-two size; Inverse does not
// scale.
class Fft {
 public:
  explicit Fft(std::size_t size);
  std::size_t size() const { return size_; }
  void Forward(std::complex<float>* data) const { Transform(data, false); }
  void Inverse(std::complex<float>* data) const { Transform(data, true); }

 private:
  void Transform(std::complex<float>* data, bool inverse) const;

  std::size_t size_;
  std::vector<std::size_t> reversed_;
  std::vector<std::complex<float>> twiddles_;  // e^(-2 pi i k / size), k < size / 2
};

// The taps applied directly; also the first partition size.
inline constexpr std::size_t kDirectTaps = 256;
// Taps from here on go in partitions of this size.
inline constexpr std::size_t kLongPartition = 4096;

// An impulse response prepared for PartitionedConvolver: its first taps,
// and the spectra of its partitions. Preparing costs some milliseconds per
// second of response; one prepared response serves any number of
// convolvers.
class ConvolverResponse {
 public:
  explicit ConvolverResponse(const std::vector<float>& response);

  // Taps [block, end) in partitions of `block`: partition q (from 0) holds
  // taps [(q + 1) * block, (q + 2) * block), its spectrum (bins 0 to
  // block, scaled for the unscaled inverse transform) at q * (block + 1).
  struct Level {
    Level(const std::vector<float>& response, std::size_t block, std::size_t end);
    std::size_t block;
    std::size_t partitions;
    Fft fft;  // of 2 * block
    std::vector<float> real;
    std::vector<float> imag;
  };

  std::vector<float> direct;  // the first kDirectTaps taps, reversed, zero-padded
  std::vector<Level> levels;
};

class PartitionedConvolver {
 public:
  explicit PartitionedConvolver(std::shared_ptr<const ConvolverResponse> response);
  explicit PartitionedConvolver(const std::vector<float>& response)
      : PartitionedConvolver(std::make_shared<const ConvolverResponse>(response)) {}
  ~PartitionedConvolver();
  PartitionedConvolver(const PartitionedConvolver&) = delete;
  PartitionedConvolver& operator=(const PartitionedConvolver&) = delete;

  // out[i] = sum over k of response[k] * in[i - k], input before the first
  // Process (or the last Reset) being silence. in and out may be the same.
  void Process(const float* in, float* out, std::size_t frames);

  // Forgets all earlier input.
  void Reset();

 private:
  class Level;

  void ProcessSegment(const float* in, float* out, std::size_t frames);

  std::shared_ptr<const ConvolverResponse> response_;
  std::vector<float> history_;  // kDirectTaps - 1 earlier inputs, then the segment
  std::vector<std::unique_ptr<Level>> levels_;
  std::size_t position_ = 0;  // input samples since the last short-partition boundary
};

}  // namespace aurivo::hrtf
