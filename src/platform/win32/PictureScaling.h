// Pictures resized for a denser screen: enlarged with bilinear filtering,
// reduced by averaging the area each new pixel covers (a box filter), each
// axis on its own, in premultiplied colour so see-through pixels lend no
// colour to their neighbours.
#pragma once

#include <cstdint>

namespace aurivo::win32 {

// Resizes width x height straight-alpha RGBA pixels (rows top to bottom)
// to toWidth x toHeight pixels of premultiplied blue, green, red, alpha,
// as a 32-bit top-down bitmap holds them, written to out. Every size must
// be positive.
void ResizeToPremultipliedBgra(const std::uint8_t* rgba, int width, int height, int toWidth, int toHeight,
                               std::uint8_t* out);

}  // namespace aurivo::win32
