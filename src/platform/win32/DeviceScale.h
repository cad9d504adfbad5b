// The window's density: how the form model's 96-DPI pixels map to the
// screen's pixels and back. Every edge is mapped with the same rounding,
// so neighbouring boxes still meet at fractional scales.
#pragma once

#include <windows.h>

#include <cstdint>

namespace aurivo::win32 {

class DeviceScale {
 public:
  static constexpr int kModelDpi = 96;

  DeviceScale() = default;
  // Densities outside what any screen reports are taken as the model's.
  explicit DeviceScale(int dpi) : dpi_(dpi >= 24 && dpi <= 1920 ? dpi : kModelDpi) {}

  int dpi() const { return dpi_; }
  bool unit() const { return dpi_ == kModelDpi; }
  double factor() const { return static_cast<double>(dpi_) / kModelDpi; }

  // A model coordinate (or size from 0) on the screen: round(v x s), halves
  // up.
  int ToDevice(int v) const { return static_cast<int>(FloorDiv(std::int64_t{v} * dpi_ + kModelDpi / 2, kModelDpi)); }
  // The model pixel a screen pixel lies in: the largest v with
  // ToDevice(v) <= p, so ToModel(ToDevice(v)) == v for every v.
  int ToModel(int p) const { return static_cast<int>(FloorDiv(std::int64_t{p} * kModelDpi + kModelDpi / 2 - 1, dpi_)); }
  RECT ToDevice(const RECT& r) const {
    return RECT{ToDevice(r.left), ToDevice(r.top), ToDevice(r.right), ToDevice(r.bottom)};
  }
  // The model rectangle whose screen rectangle covers r.
  RECT ToModelCovering(const RECT& r) const {
    return RECT{ToModel(r.left), ToModel(r.top), ToModel(r.right - 1) + 1, ToModel(r.bottom - 1) + 1};
  }
  // A size the screen shows as at least the model size (text extents).
  int ToModelCeil(int p) const { return static_cast<int>(-FloorDiv(-std::int64_t{p} * kModelDpi, dpi_)); }
  // A font's character height (negative) or cell height (positive),
  // rounded to the nearest pixel with halves down: a font of 11 pixels is
  // 16 at 150 %, not 17, so text stays within boxes laid out for it at
  // 96 DPI (hinting widens larger sizes a little on its own).
  int FontHeight(int height) const {
    const std::int64_t size = height < 0 ? -std::int64_t{height} : std::int64_t{height};
    const int scaled = static_cast<int>(FloorDiv(size * dpi_ + kModelDpi / 2 - 1, kModelDpi));
    return height < 0 ? -scaled : scaled;
  }

 private:
  static std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
  }
  int dpi_ = kModelDpi;
};

}  // namespace aurivo::win32
