#include "platform/linux/hrtf/PartitionedConvolver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace aurivo::hrtf {

Fft::Fft(std::size_t size) : size_(size), reversed_(size), twiddles_(size / 2) {
  std::size_t bits = 0;
  while ((std::size_t{1} << bits) < size) ++bits;
  for (std::size_t i = 0; i < size; ++i) {
    std::size_t reversed = 0;
    for (std::size_t b = 0; b < bits; ++b) reversed |= ((i >> b) & 1u) << (bits - 1 - b);
    reversed_[i] = reversed;
  }
  for (std::size_t k = 0; k < size / 2; ++k) {
    const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size);
    twiddles_[k] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
  }
}

void Fft::Transform(std::complex<float>* data, bool inverse) const {
  for (std::size_t i = 0; i < size_; ++i) {
    if (i < reversed_[i]) std::swap(data[i], data[reversed_[i]]);
  }
  const float sign = inverse ? -1.0f : 1.0f;
  for (std::size_t length = 2; length <= size_; length <<= 1) {
    const std::size_t half = length / 2;
    const std::size_t stride = size_ / length;
    for (std::size_t start = 0; start < size_; start += length) {
      for (std::size_t k = 0; k < half; ++k) {
        const std::complex<float> w = twiddles_[k * stride];
        const float wr = w.real();
        const float wi = sign * w.imag();
        const std::complex<float> a = data[start + k];
        const std::complex<float> b = data[start + k + half];
        // Written out: the library's product checks for infinities.
        const float br = b.real() * wr - b.imag() * wi;
        const float bi = b.real() * wi + b.imag() * wr;
        data[start + k] = {a.real() + br, a.imag() + bi};
        data[start + k + half] = {a.real() - br, a.imag() - bi};
      }
    }
  }
}

ConvolverResponse::Level::Level(const std::vector<float>& response, std::size_t block_, std::size_t end)
    : block(block_),
      partitions((end - block_ + block_ - 1) / block_),
      fft(2 * block_),
      real(partitions * (block_ + 1)),
      imag(partitions * (block_ + 1)) {
  const float scale = 1.0f / static_cast<float>(2 * block);
  std::vector<std::complex<float>> work(2 * block);
  for (std::size_t q = 0; q < partitions; ++q) {
    std::fill(work.begin(), work.end(), std::complex<float>{});
    const std::size_t first = (q + 1) * block;
    for (std::size_t i = 0; i < block && first + i < end; ++i) work[i] = {response[first + i] * scale, 0.0f};
    fft.Forward(work.data());
    for (std::size_t k = 0; k <= block; ++k) {
      real[q * (block + 1) + k] = work[k].real();
      imag[q * (block + 1) + k] = work[k].imag();
    }
  }
}

ConvolverResponse::ConvolverResponse(const std::vector<float>& response) : direct(kDirectTaps, 0.0f) {
  for (std::size_t k = 0; k < kDirectTaps && k < response.size(); ++k) direct[kDirectTaps - 1 - k] = response[k];
  if (response.size() > kDirectTaps)
    levels.emplace_back(response, kDirectTaps, std::min(response.size(), kLongPartition));
  if (response.size() > kLongPartition) levels.emplace_back(response, kLongPartition, response.size());
}

// One level of partitions at work. Partition q's share of output block k
// comes from input block k - q (q from 1), so all of it is known when block
// k starts: the level computes the next block's output at the end of each
// input block.
class PartitionedConvolver::Level {
 public:
  explicit Level(const ConvolverResponse::Level& response)
      : response_(response),
        block_(response.block),
        bins_(response.block + 1),
        partitions_(response.partitions),
        inputReal_(partitions_ * bins_),
        inputImag_(partitions_ * bins_),
        sumReal_(bins_),
        sumImag_(bins_),
        frame_(2 * block_),
        work_(2 * block_),
        output_(block_) {}

  // Takes n input samples (not past the end of the current block) and
  // adds the level's share of the same n output samples to out.
  void Run(const float* in, float* out, std::size_t n) {
    std::copy(in, in + n, frame_.begin() + static_cast<std::ptrdiff_t>(block_ + filled_));
    for (std::size_t i = 0; i < n; ++i) out[i] += output_[filled_ + i];
    filled_ += n;
    if (filled_ == block_) EndBlock();
  }

  void Reset() {
    std::fill(inputReal_.begin(), inputReal_.end(), 0.0f);
    std::fill(inputImag_.begin(), inputImag_.end(), 0.0f);
    std::fill(frame_.begin(), frame_.end(), 0.0f);
    std::fill(output_.begin(), output_.end(), 0.0f);
    filled_ = 0;
    newest_ = 0;
  }

 private:
  void EndBlock() {
    filled_ = 0;
    // The spectrum of the last two input blocks joins the delay line.
    for (std::size_t i = 0; i < 2 * block_; ++i) work_[i] = {frame_[i], 0.0f};
    std::copy(frame_.begin() + static_cast<std::ptrdiff_t>(block_), frame_.end(), frame_.begin());
    response_.fft.Forward(work_.data());
    newest_ = newest_ + 1 < partitions_ ? newest_ + 1 : 0;
    float* newestReal = inputReal_.data() + newest_ * bins_;
    float* newestImag = inputImag_.data() + newest_ * bins_;
    for (std::size_t k = 0; k < bins_; ++k) {
      newestReal[k] = work_[k].real();
      newestImag[k] = work_[k].imag();
    }
    // The next output block: partition q times the input q blocks before
    // it, the newest input pairing with the first partition.
    std::fill(sumReal_.begin(), sumReal_.end(), 0.0f);
    std::fill(sumImag_.begin(), sumImag_.end(), 0.0f);
    std::size_t input = newest_;
    for (std::size_t q = 0; q < partitions_; ++q) {
      const float* xr = inputReal_.data() + input * bins_;
      const float* xi = inputImag_.data() + input * bins_;
      const float* hr = response_.real.data() + q * bins_;
      const float* hi = response_.imag.data() + q * bins_;
      for (std::size_t k = 0; k < bins_; ++k) {
        sumReal_[k] += xr[k] * hr[k] - xi[k] * hi[k];
        sumImag_[k] += xr[k] * hi[k] + xi[k] * hr[k];
      }
      input = input > 0 ? input - 1 : partitions_ - 1;
    }
    // A real signal's spectrum: the upper half mirrors the lower.
    for (std::size_t k = 0; k < bins_; ++k) work_[k] = {sumReal_[k], sumImag_[k]};
    for (std::size_t k = 1; k < block_; ++k) work_[2 * block_ - k] = {sumReal_[k], -sumImag_[k]};
    response_.fft.Inverse(work_.data());
    for (std::size_t i = 0; i < block_; ++i) output_[i] = work_[block_ + i].real();
  }

  const ConvolverResponse::Level& response_;
  std::size_t block_;
  std::size_t bins_;
  std::size_t partitions_;
  std::vector<float> inputReal_;  // a ring of input spectra, newest_ the latest
  std::vector<float> inputImag_;
  std::vector<float> sumReal_;
  std::vector<float> sumImag_;
  std::vector<float> frame_;  // the previous input block, then the current one
  std::vector<std::complex<float>> work_;
  std::vector<float> output_;  // this block's share of the output
  std::size_t filled_ = 0;
  std::size_t newest_ = 0;
};

PartitionedConvolver::PartitionedConvolver(std::shared_ptr<const ConvolverResponse> response)
    : response_(std::move(response)), history_(2 * kDirectTaps - 1, 0.0f) {
  for (const ConvolverResponse::Level& level : response_->levels) levels_.push_back(std::make_unique<Level>(level));
}

PartitionedConvolver::~PartitionedConvolver() = default;

void PartitionedConvolver::Process(const float* in, float* out, std::size_t frames) {
  while (frames > 0) {
    // Segments end at the short partitions' boundaries, where levels
    // compute; longer partitions are whole multiples of the short ones.
    const std::size_t n = std::min(frames, kDirectTaps - position_);
    ProcessSegment(in, out, n);
    position_ = (position_ + n) % kDirectTaps;
    in += n;
    out += n;
    frames -= n;
  }
}

void PartitionedConvolver::ProcessSegment(const float* in, float* out, std::size_t n) {
  // The input first: in and out may be the same buffer.
  float* segment = history_.data() + kDirectTaps - 1;
  std::copy(in, in + n, segment);
  std::array<float, kDirectTaps> sum{};
  for (std::size_t k = 0; k < kDirectTaps; ++k) {
    const float tap = response_->direct[k];
    const float* from = history_.data() + k;
    for (std::size_t i = 0; i < n; ++i) sum[i] += tap * from[i];
  }
  for (const auto& level : levels_) level->Run(segment, sum.data(), n);
  std::copy(sum.begin(), sum.begin() + static_cast<std::ptrdiff_t>(n), out);
  std::copy(history_.begin() + static_cast<std::ptrdiff_t>(n),
            history_.begin() + static_cast<std::ptrdiff_t>(n + kDirectTaps - 1), history_.begin());
}

void PartitionedConvolver::Reset() {
  std::fill(history_.begin(), history_.end(), 0.0f);
  for (const auto& level : levels_) level->Reset();
  position_ = 0;
}

}  // namespace aurivo::hrtf
