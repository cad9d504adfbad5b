// The header of a 32-bit device-independent bitmap whose rows run top to
// bottom: one 32-bit word a pixel, blue in the low byte, the first row at
// the lowest address.
#pragma once

#include <windows.h>

namespace aurivo::win32 {

// A 32-bit bitmap of width x height, rows top to bottom (for
// CreateDIBSection and the DIB functions).
inline BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace aurivo::win32
