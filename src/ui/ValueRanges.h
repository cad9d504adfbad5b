// The ranges the numbers of skin, language and profile files are held to
// where the files are read. Everything the window computes from them (a
// knob's place from a band code, a tab chained after another, a font's
// height, a label's text extent) then stays far inside 32 bits; the
// arithmetic itself is done in 64 bits as well, so a value that did not
// come through a reader cannot overflow it either.
//
// A window is a few hundred pixels across. Windows keeps window and mouse
// coordinates in 16 bits, so nothing a skin places outside -32768..32767
// could be shown or clicked anyway; sizes and track lengths get the same
// bound. A caption of 1000 points is more than a metre tall on a screen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace aurivo {

// Left, top, a track's top, the speaker circle's centre.
inline constexpr std::int32_t kMinCoordinate = -32768;
inline constexpr std::int32_t kMaxCoordinate = 32767;
// Width, height, a track's or the level bar's length, the circle's radius.
// Negative sizes stay negative (such a control is never drawn or hit).
inline constexpr std::int32_t kMinExtent = -32768;
inline constexpr std::int32_t kMaxExtent = 32767;
// A caption's font size in points (negative: a character height in pixels,
// as the class library reads it).
inline constexpr std::int32_t kMinFontPoints = -1000;
inline constexpr std::int32_t kMaxFontPoints = 1000;

inline std::int32_t ClampCoordinate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, kMinCoordinate, kMaxCoordinate));
}

inline std::int32_t ClampExtent(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, kMinExtent, kMaxExtent));
}

inline std::int32_t ClampFontPoints(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, kMinFontPoints, kMaxFontPoints));
}

// A 64-bit result brought back into an int, holding at its ends.
inline int SaturateToInt(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace aurivo
