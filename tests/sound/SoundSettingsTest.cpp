/*
 * Checks the start values of the sound settings and the byte layout of an equaliser preset slot,
 * packed and unpacked again.
 */
#include "sound/SoundSettings.h"

#include <gtest/gtest.h>

namespace aurivo {
namespace {

TEST(SoundSettings, StartValues) {
  const SoundSettings settings;
  EXPECT_EQ(settings.FbmOn, 1u);
  EXPECT_EQ(settings.CurrentPreset, 1);
  EXPECT_EQ(settings.CurrentEffect, 1);
  EXPECT_EQ(settings.LedOn, 1);
  EXPECT_EQ(settings.EqRecord.Bands[2], 1024);
  EXPECT_EQ(settings.EqRecord.Bypass, 1u);
  const D3ParamRecord d3 = DefaultD3Params();
  EXPECT_EQ(d3.Fbm, 1u);
  EXPECT_EQ(d3.LeftAlpha, 10);
  EXPECT_EQ(d3.LeftBeta, 3);
  EXPECT_EQ(d3.RightAlpha, 10);
  EXPECT_EQ(d3.RightBeta, 3);
}

TEST(SoundSettings, PresetSlotsPackTheEqControlLayout) {
  ConfigImageBytes image;
  // With 0xFF everywhere, the zeros written inside the slot and the untouched bytes on either side
  // both show.
  image.fill(0xFF);
  EqPresetRecord record;
  record.Bands = {0x123, 0x456, 0x789, 0xABC, 0xDEF};
  record.Bypass = 0;
  record.Flag5 = 1;
  record.Flag6 = 0;
  record.D3Flag = 1;
  record.Extra = 0x85;
  record.LastSlot = 1;
  PackPresetSlot(record, 2, image);
  // Two bands share three bytes: 0x123 and 0x456 become 23 61 45. Byte 7 holds the last band's top
  // nibble D and, above it, D3Flag as 0x10 and Flag5 as 0x20.
  const std::array<std::uint8_t, 16> expected = {0x23, 0x61, 0x45, 0x89, 0xC7, 0xAB, 0xEF, 0x3D,
                                                 0,    0,    0,    0,    0,    0,    0x85, 0x85};
  // Slot 2 starts at 0x100 + 2 * 0x10 = 0x120 and ends at 0x12F.
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(image[0x120 + i], expected[i]) << i;
  EXPECT_EQ(image[0x11F], 0xFF);
  EXPECT_EQ(image[0x130], 0xFF);

  const EqPresetRecord back = UnpackPresetSlot(image, 2);
  EXPECT_EQ(back.Bands, record.Bands);
  EXPECT_EQ(back.Bypass, 0u);
  EXPECT_EQ(back.Flag5, 1u);
  EXPECT_EQ(back.Flag6, 0u);
  EXPECT_EQ(back.D3Flag, 1u);
  EXPECT_EQ(back.Extra, 0x85);
  EXPECT_EQ(back.LastSlot, 1u);

  PackPresetSlot(kDefaultEqRecord, 0, image);
  EXPECT_EQ(image[0x107], 0xE4);  // band 5 high nibble 4, Flag5, Flag6, Bypass
  EXPECT_EQ(image[0x10F], 0x80);
}

}  // namespace
}  // namespace aurivo
