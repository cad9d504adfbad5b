#include "platform/win32/PictureScaling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace aurivo::win32 {

namespace {

// One source pixel's share of a new pixel.
struct Tap {
  int index;
  float weight;
};

// For every new pixel along an axis of from pixels made to: the first of
// its taps in taps, and how many.
struct AxisTaps {
  std::vector<Tap> taps;
  std::vector<std::size_t> first;
  std::vector<int> count;
};

AxisTaps TapsFor(int from, int to) {
  AxisTaps axis;
  axis.first.reserve(static_cast<std::size_t>(to));
  axis.count.reserve(static_cast<std::size_t>(to));
  const double step = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    axis.first.push_back(axis.taps.size());
    if (to <= from) {
      // Reduced: the source pixels the new one covers, by how much.
      const double start = i * step;
      const double end = (i + 1) * step;
      const int last = std::min(from - 1, static_cast<int>(std::ceil(end)) - 1);
      for (int j = static_cast<int>(std::floor(start)); j <= last; ++j) {
        const double overlap = std::min(end, j + 1.0) - std::max(start, static_cast<double>(j));
        if (overlap > 0) axis.taps.push_back(Tap{j, static_cast<float>(overlap / step)});
      }
    } else {
      // Enlarged: the two source pixels nearest the new one's centre.
      const double x = std::clamp((i + 0.5) * step - 0.5, 0.0, from - 1.0);
      const int j = static_cast<int>(std::floor(x));
      const float f = static_cast<float>(x - j);
      axis.taps.push_back(Tap{j, 1.0f - f});
      if (f > 0 && j + 1 < from) axis.taps.push_back(Tap{j + 1, f});
    }
    axis.count.push_back(static_cast<int>(axis.taps.size() - axis.first.back()));
  }
  return axis;
}

std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

void ResizeToPremultipliedBgra(const std::uint8_t* rgba, int width, int height, int toWidth, int toHeight,
                               std::uint8_t* out) {
  const AxisTaps columns = TapsFor(width, toWidth);
  const AxisTaps rows = TapsFor(height, toHeight);
  // Row by row: the source rows a new row draws on are mixed first, then
  // the columns; no whole-picture buffer in between.
  std::vector<float> mixed(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < toHeight; ++y) {
    std::fill(mixed.begin(), mixed.end(), 0.0f);
    for (int t = 0; t < rows.count[y]; ++t) {
      const Tap& tap = rows.taps[rows.first[y] + static_cast<std::size_t>(t)];
      const std::uint8_t* in = rgba + static_cast<std::size_t>(tap.index) * width * 4;
      for (int x = 0; x < width; ++x) {
        const float alpha = in[4 * x + 3] * tap.weight;
        float* m = &mixed[static_cast<std::size_t>(x) * 4];
        m[0] += in[4 * x + 0] * alpha / 255.0f;
        m[1] += in[4 * x + 1] * alpha / 255.0f;
        m[2] += in[4 * x + 2] * alpha / 255.0f;
        m[3] += alpha;
      }
    }
    std::uint8_t* row = out + static_cast<std::size_t>(y) * toWidth * 4;
    for (int x = 0; x < toWidth; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int t = 0; t < columns.count[x]; ++t) {
        const Tap& tap = columns.taps[columns.first[x] + static_cast<std::size_t>(t)];
        const float* m = &mixed[static_cast<std::size_t>(tap.index) * 4];
        r += m[0] * tap.weight;
        g += m[1] * tap.weight;
        b += m[2] * tap.weight;
        a += m[3] * tap.weight;
      }
      const std::uint8_t alpha = ToByte(a);
      // Premultiplied colour never exceeds its alpha.
      row[4 * x + 0] = std::min(ToByte(b), alpha);
      row[4 * x + 1] = std::min(ToByte(g), alpha);
      row[4 * x + 2] = std::min(ToByte(r), alpha);
      row[4 * x + 3] = alpha;
    }
  }
}

}  // namespace aurivo::win32
