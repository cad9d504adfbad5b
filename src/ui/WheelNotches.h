// The mouse wheel in whole notches. Both window systems report a turn in
// 120ths of a notch (precise wheels and touch pads send less at a time);
// a host sums them and hands whole notches to the program.
#pragma once

#include <algorithm>

namespace aurivo {

inline constexpr int kWheelUnitsPerNotch = 120;

class WheelNotches {
 public:
  // Adds a turn (positive away from the user) and returns the whole
  // notches it completes; the rest waits for the next turn the same way.
  int Add(int units) {
    // A turn the other way drops what was left of the last one.
    if ((rest_ > 0 && units < 0) || (rest_ < 0 && units > 0)) rest_ = 0;
    rest_ = std::clamp(rest_ + units, -kMostUnits, kMostUnits);
    const int notches = rest_ / kWheelUnitsPerNotch;
    rest_ -= notches * kWheelUnitsPerNotch;
    return notches;
  }

 private:
  // Far more than a hand turns between two reports; keeps the sum small.
  static constexpr int kMostUnits = 1000 * kWheelUnitsPerNotch;
  int rest_ = 0;
};

}  // namespace aurivo
