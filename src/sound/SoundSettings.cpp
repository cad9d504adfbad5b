/*
 * Builds the default 3D parameters and converts equaliser presets to and from their 16-byte slots
 * in the configuration image. The defaults are decoded from a block computed at compile time, so
 * both come from the same three bytes. Packing and unpacking share one bit layout: any change to
 * one must be mirrored in the other.
 */
#include "sound/SoundSettings.h"

namespace aurivo {

namespace {

constexpr std::array<std::uint8_t, 256> MakeDefaultConfigBlock() {
  std::array<std::uint8_t, 256> block{};
  // The bytes nobody reads hold a recognisable filler; the three that
  // are read carry the 3D defaults.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i);
  block[161] = 0x7B;  // bit 6: FBM on
  block[231] = 0xA3;  // left alpha 10, beta 3
  block[232] = 0xA3;  // right alpha 10, beta 3
  return block;
}

}  // namespace

// The initialiser is a constant expression, so the block is already filled when other static
// initialisers run.
const std::array<std::uint8_t, 256> DefaultConfigBlock = MakeDefaultConfigBlock();

D3ParamRecord DefaultD3Params() {
  D3ParamRecord params;
  params.Fbm = (DefaultConfigBlock[161] >> 6) & 1;
  // The high nibble is alpha and the low one beta: 0xA3 gives 10 and 3.
  params.LeftAlpha = DefaultConfigBlock[231] >> 4;
  params.LeftBeta = DefaultConfigBlock[231] & 0x0F;
  params.RightAlpha = DefaultConfigBlock[232] >> 4;
  params.RightBeta = DefaultConfigBlock[232] & 0x0F;
  return params;
}

// Overwrites all 16 bytes of the slot and nothing else; slot 3 starts at 0x130. LastSlot is taken
// from the record, not derived from slot, so the caller must set it.
void PackPresetSlot(const EqPresetRecord& record, int slot, ConfigImageBytes& image) {
  std::uint8_t* p = image.data() + kPresetSlotOffset + kPresetSlotBytes * static_cast<std::size_t>(slot);
  const auto& b = record.Bands;
  p[0] = static_cast<std::uint8_t>(b[0] & 0xFF);
  // Two 12-bit codes share three bytes, the middle one holding the first code's top nibble and the
  // second's low nibble. Codes of 1024 (0x400) give 00 04 40; bits above the twelfth are dropped.
  p[1] = static_cast<std::uint8_t>(((b[0] >> 8) & 0x0F) | ((b[1] & 0x0F) << 4));
  p[2] = static_cast<std::uint8_t>((b[1] >> 4) & 0xFF);
  p[3] = static_cast<std::uint8_t>(b[2] & 0xFF);
  p[4] = static_cast<std::uint8_t>(((b[2] >> 8) & 0x0F) | ((b[3] & 0x0F) << 4));
  p[5] = static_cast<std::uint8_t>((b[3] >> 4) & 0xFF);
  p[6] = static_cast<std::uint8_t>(b[4] & 0xFF);
  p[7] = static_cast<std::uint8_t>(((b[4] >> 8) & 0x0F) | (record.D3Flag != 0 ? 0x10 : 0) |
                                   (record.Flag5 != 0 ? 0x20 : 0) | (record.Flag6 != 0 ? 0x40 : 0) |
                                   (record.Bypass != 0 ? 0x80 : 0));
  for (int i = 8; i < 14; ++i) p[i] = 0;
  p[14] = record.Extra;
  p[15] = static_cast<std::uint8_t>((record.Extra & 0x7F) | (record.LastSlot != 0 ? 0x80 : 0));
}

EqPresetRecord UnpackPresetSlot(const ConfigImageBytes& image, int slot) {
  const std::uint8_t* p = image.data() + kPresetSlotOffset + kPresetSlotBytes * static_cast<std::size_t>(slot);
  EqPresetRecord record;
  record.Bands[0] = static_cast<std::uint16_t>(p[0] | ((p[1] & 0x0F) << 8));
  record.Bands[1] = static_cast<std::uint16_t>((p[1] >> 4) | (p[2] << 4));
  record.Bands[2] = static_cast<std::uint16_t>(p[3] | ((p[4] & 0x0F) << 8));
  record.Bands[3] = static_cast<std::uint16_t>((p[4] >> 4) | (p[5] << 4));
  record.Bands[4] = static_cast<std::uint16_t>(p[6] | ((p[7] & 0x0F) << 8));
  record.D3Flag = (p[7] >> 4) & 1;
  record.Flag5 = (p[7] >> 5) & 1;
  record.Flag6 = (p[7] >> 6) & 1;
  record.Bypass = (p[7] >> 7) & 1;
  // Byte 14 holds all eight bits of Extra; the seven-bit copy in byte 15 is ignored here.
  record.Extra = p[14];
  record.LastSlot = (p[15] >> 7) & 1;
  return record;
}

}  // namespace aurivo
