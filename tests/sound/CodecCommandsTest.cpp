/*
 * Runs the sound commands against a simulated codec and compares the stored setting, the codec
 * registers and the exact sequence of HID reports. A register command typically stores its
 * setting, opens a handle of its own, writes registers if the device is synchronised, sends an
 * all-zero idle report and closes the handle. When a step fails, the idle report is left out and
 * an error code is returned, but the setting stays changed. Within one test the settings and
 * registers carry over from call to call, while ClearWireLog limits a log check to what follows
 * it.
 */
#include "sound/CodecCommands.h"

#include <gtest/gtest.h>

#include "sound/SoundFixture.h"

#include <string>
#include <vector>

#include "device/HidChannel.h"
#include "platform/sim/SimCodec.h"
#include "ui/Form.h"
#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

using Log = std::vector<std::string>;

// The base fixture supplies the context, settings, device state, codec and window that the
// commands work on; this class adds only the slider geometry and an image lookup.
class Commands : public test::SoundFixture {
 protected:
  Commands() {
    // A track from 100 to 220 makes the expected knob places easy to work out: top 100, middle
    // 160, bottom 220.
    fixture_.window.skin.geometry.EqTrackTop = 100;
    fixture_.window.skin.geometry.EqTrackLength = 120;
  }

  // The tag must belong to an image on the form, because the lookup result is dereferenced
  // directly.
  Control& Image(int tag) { return *FindImageByTag(fixture_.window.form, tag); }
};

TEST_F(Commands, EqEnableIsAReadModifyWriteOfBitSeven) {
  EXPECT_EQ(ApplyEqEnable(context_, 1), 0u);
  EXPECT_EQ(settings_.EqRecord.Bypass, 0u);
  // A register write takes two output reports: one selects the address (29 01 is 0x129), the next
  // carries the value. A read selects the address too, then takes the value from the input report.
  // Here 0xE4 with bit 7 cleared becomes 0x64. Bit 7 is the bypass, so enabling the EQ clears it.
  EXPECT_EQ(codec_.wireLog(),
            (Log{"hid open", "hid out 00 60 29 01 10", "hid in 00 00 e4 00 00", "hid out 00 60 29 01 10",
                 "hid out 00 60 64 01 20", "hid out 00 00 00 00 00", "hid close"}));
  // Not synchronised: the setting changes, only the idle report goes out.
  device_.SyncOn = 0;
  codec_.ClearWireLog();
  EXPECT_EQ(ApplyEqEnable(context_, 0), 0u);
  EXPECT_EQ(settings_.EqRecord.Bypass, 1u);
  EXPECT_EQ(codec_.wireLog(), (Log{"hid open", "hid out 00 00 00 00 00", "hid close"}));
  // The register still holds the value of the first call, although the setting now says bypass.
  EXPECT_EQ(codec_.Register(kEqControl), 0x64);
}

TEST_F(Commands, AFailedReadEndsTheCommandWithoutIdle) {
  // The address is selected but no input report arrives, so there is no value to modify and
  // nothing is written. The handle is closed all the same.
  codec_.FailInputReport(1);
  EXPECT_EQ(ApplyEq3DFlag(context_, 1), kCommandReadFailed);
  EXPECT_EQ(settings_.EqRecord.D3Flag, 1u) << "the setting is never rolled back";
  EXPECT_EQ(codec_.wireLog(), (Log{"hid open", "hid out 00 60 29 01 10", "hid close"}));
}

TEST_F(Commands, BandFiveMergesItsHighNibbleIntoEqControl) {
  settings_.EqEnabled = 1;
  const int knob = Image(33).Top;
  // A band value has 12 bits. For band five, 4095 (0xFFF) puts 0xFF in register 0x128, and its top
  // four bits share register 0x129 with the flags, which is why that register has to be read
  // first.
  EXPECT_EQ(ApplyEqBand(context_, 4, 4095), 0u);
  EXPECT_EQ(Image(33).Top, knob) << "the command leaves the knob where it is";
  EXPECT_EQ(settings_.EqRecord.Bands[4], 4095);
  EXPECT_EQ(codec_.Register(0x128), 0xFF);
  EXPECT_EQ(codec_.Register(kEqControl), 0x6F);  // bypass off from ApplyEqEnable, flags kept, nibble F
  const Log& log = codec_.wireLog();
  // A complete ApplyEqEnable first, then the band through its own handle.
  ASSERT_EQ(log.size(), 7u + 9u);
  EXPECT_EQ(log[6], "hid close");
  EXPECT_EQ((Log(log.begin() + 7, log.end())),
            (Log{"hid open", "hid out 00 60 28 01 10", "hid out 00 60 ff 01 20", "hid out 00 60 29 01 10",
                 "hid in 00 00 64 00 00", "hid out 00 60 29 01 10", "hid out 00 60 6f 01 20", "hid out 00 00 00 00 00",
                 "hid close"}));

  // Bands 1 to 4 write their high byte whole, bits 4 to 7 zero.
  codec_.SetRegister(0x121, 0xF7);
  codec_.ClearWireLog();
  // 0x3AB splits into 0xAB and 0x03. The register was preset to 0xF7, so a merge would have left
  // 0xF3 instead of 0x03.
  EXPECT_EQ(ApplyEqBand(context_, 0, 0x3AB), 0u);
  EXPECT_EQ(settings_.EqRecord.Bands[0], 0x3AB);
  EXPECT_EQ(codec_.Register(0x120), 0xAB);
  EXPECT_EQ(codec_.Register(0x121), 0x03);

  // A band that does not exist changes nothing and sends nothing.
  const EqPresetRecord before = settings_.EqRecord;
  codec_.ClearWireLog();
  // Valid bands are 0 to 4, so -1 and 5 test both edges. The result is still 0, which means a
  // caller cannot tell an ignored band from a written one.
  for (int band : {-1, 5, 29}) EXPECT_EQ(ApplyEqBand(context_, band, 0), 0u) << band;
  EXPECT_EQ(settings_.EqRecord.Bands, before.Bands);
  EXPECT_EQ(settings_.EqRecord.Bypass, before.Bypass);
  EXPECT_TRUE(codec_.wireLog().empty());
}

TEST_F(Commands, ProcessingAnd3DSwitches) {
  settings_.EqRecord.Bands = {0x111, 0x222, 0x333, 0x444, 0x555};
  EXPECT_EQ(ApplyProcessingEnable(context_, 1), 0u);
  EXPECT_EQ(codec_.Register(kDspControl), 0x05);
  // Each band fills two registers, low byte first: 0x111 gives 0x11, 0x01. The last byte holds the
  // high digit 5 of band five below the flag bits 0xE0.
  const std::uint8_t expected[10] = {0x11, 0x01, 0x22, 0x02, 0x33, 0x03, 0x44, 0x04, 0x55, 0xE5};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(codec_.Register(static_cast<std::uint16_t>(0x120 + i)), expected[i]) << i;

  EXPECT_EQ(ApplyProcessingEnable(context_, 0), 0u);
  EXPECT_EQ(codec_.Register(kDspControl), 0x01);

  // The order is FBM, left alpha, left beta, right alpha, right beta. Alpha goes into the high
  // four bits and beta into the low four, so left 7 and 2 become 0x72.
  settings_.D3Params = {0, 7, 2, 5, 9};
  EXPECT_EQ(Apply3DEnable(context_, 1), 0u);
  EXPECT_EQ(codec_.Register(kD3Control), 0x44);  // 3D on, FBM from the record (off), bit 2 kept
  EXPECT_EQ(codec_.Register(kD3Left), 0x72);
  EXPECT_EQ(codec_.Register(kD3Right), 0x59);
  EXPECT_EQ(Apply3DEnable(context_, 0), 0u);
  EXPECT_EQ(codec_.Register(kD3Control), 0x04);  // only bit 2 survives

  // Without the presence handle, switching off writes nothing.
  device_.presence.reset();
  codec_.SetRegister(kDspControl, 0x05);
  codec_.ClearWireLog();
  // The command still reports success and sends the idle report, so only the register shows that
  // the switch-off was skipped.
  EXPECT_EQ(ApplyProcessingEnable(context_, 0), 0u);
  EXPECT_EQ(codec_.Register(kDspControl), 0x05);
  EXPECT_EQ(codec_.wireLog(), (Log{"hid open", "hid out 00 00 00 00 00", "hid close"}));
}

TEST_F(Commands, FbmIsWrittenEvenWhenNotSynchronisedAndThreeDSidesAreNot) {
  device_.SyncOn = 0;
  // FBM goes to the codec even with SyncOn at 0, unlike the 3D side below, which stores its values
  // and sends only the idle report.
  EXPECT_EQ(ApplyFbm(context_, 0), 0u);
  EXPECT_EQ(codec_.Register(kD3Control), 0x04);
  codec_.ClearWireLog();
  EXPECT_EQ(Apply3DLeft(context_, 0, 15), 0u);
  EXPECT_EQ(settings_.D3Params.LeftBeta, 15);
  EXPECT_EQ(settings_.D3Params.LeftAlpha, 0);
  EXPECT_EQ(codec_.wireLog(), (Log{"hid open", "hid out 00 00 00 00 00", "hid close"}));
}

TEST_F(Commands, AThreeDSideSendsTheFbmBitAndBothPairs) {
  settings_.D3Params = {1, 2, 3, 4, 5};
  codec_.SetRegister(kD3Control, 0x44);
  codec_.ClearWireLog();
  // Only the right side is changed, yet both pairs are sent from the record: left 2 and 3 as 0x23,
  // right 9 and 7 as 0x97. The FBM value 1 sets bit 0, turning 0x44 into 0x45.
  EXPECT_EQ(Apply3DRight(context_, 9, 7), 0u);
  EXPECT_EQ(settings_.D3Params.RightAlpha, 9);
  EXPECT_EQ(settings_.D3Params.RightBeta, 7);
  EXPECT_EQ(settings_.D3Params.LeftAlpha, 2) << "the other side keeps its values";
  // The FBM bit's read-modify-write, then left before right, then idle.
  EXPECT_EQ(codec_.wireLog(),
            (Log{"hid open", "hid out 00 60 8a 01 10", "hid in 00 00 44 00 00", "hid out 00 60 8a 01 10",
                 "hid out 00 60 45 01 20", "hid out 00 60 8b 01 10", "hid out 00 60 23 01 20", "hid out 00 60 8c 01 10",
                 "hid out 00 60 97 01 20", "hid out 00 00 00 00 00", "hid close"}));
}

TEST_F(Commands, AThreeDValueOutOfRangeStopsBothPairs) {
  // 253 does not fit into four bits. The range check must come before the address of the left pair
  // is selected, and the error also keeps the right pair from being sent, so both registers stay
  // at 0xA3.
  EXPECT_EQ(Apply3DLeft(context_, 15, 253), kCommandValueOutOfRange);
  EXPECT_EQ(settings_.D3Params.LeftBeta, 253) << "the setting is never rolled back";
  EXPECT_EQ(codec_.Register(kD3Left), 0xA3);
  EXPECT_EQ(codec_.Register(kD3Right), 0xA3);
  for (const std::string& line : codec_.wireLog()) {
    EXPECT_NE(line, "hid out 00 60 8b 01 10") << "no pair is written";
    EXPECT_NE(line, "hid out 00 00 00 00 00") << "no idle report after a failed step";
  }
}

TEST_F(Commands, LedAndRoomEffect) {
  EXPECT_EQ(ApplyLed(context_, 0), 0u);
  EXPECT_EQ(codec_.wireLog(), (Log{"hid open", "hid out 00 60 00 ff 3c", "hid out 00 00 00 00 00", "hid close"}));
  codec_.ClearWireLog();
  // Switching the LED on also reads an input report before the idle report; switching it off does
  // not.
  EXPECT_EQ(ApplyLed(context_, 1), 0u);
  EXPECT_EQ(codec_.wireLog(), (Log{"hid open", "hid out 00 60 00 00 30", "hid in 00 00 00 00 00",
                                   "hid out 00 00 00 00 00", "hid close"}));

  codec_.ClearWireLog();
  // Effects are numbered 1 to 5 in the settings but from 0 in the driver, so 5 is sent as 4.
  // Numbers outside that range return ok and leave both the setting and the log alone.
  EXPECT_TRUE(ApplyRoomEffect(context_, 5).ok());
  EXPECT_EQ(settings_.CurrentEffect, 5);
  EXPECT_EQ(codec_.roomEffect(), 4u);
  EXPECT_EQ(codec_.wireLog(), Log{"drv 002230F0 00 00 00 00 04 00 00 00"});
  for (int invalid : {0, 6, -1}) EXPECT_TRUE(ApplyRoomEffect(context_, invalid).ok());
  EXPECT_EQ(settings_.CurrentEffect, 5);
  EXPECT_EQ(codec_.wireLog().size(), 1u);
}

TEST_F(Commands, PresetsAreStoredRecalledAndShown) {
  // The presets must be initialised first: this fills the configuration image from which slots are
  // later read and places the knobs.
  ASSERT_TRUE(InitEqPresets(context_).ok());
  const ConfigImageBytes& image = settings_.ConfigImage;
  for (int i = 0; i < 256; ++i) EXPECT_EQ(image[i], DefaultConfigBlock[i]) << i;
  EXPECT_EQ(image[0x107], 0xE4);
  EXPECT_EQ(image[0x13F], 0x80);
  EXPECT_EQ(image[0x140], 0xFF);
  EXPECT_EQ(image[0x7FF], 0xFF);
  EXPECT_EQ(Image(31).Top, 160);
  EXPECT_EQ(FindLabelByTag(fixture_.window.form, 31)->Caption, u"400");

  // The values cover both ends and both halves of the track. 1024 sits in the middle at 160, 0 at
  // 220 and 4095 at 100; 2559 is about halfway from 1024 to 4095 and so lands at 130. The two
  // halves therefore have different scales.
  settings_.EqRecord.Bands = {0, 4095, 1024, 2559, 7};
  StorePresetSlot(context_, 1);
  EXPECT_EQ(settings_.EqRecord.LastSlot, 0u);
  // Storing and showing count slots from 0, while RecallPreset and CurrentPreset count from 1:
  // slot 1 here is preset 2 below.
  ASSERT_TRUE(ShowPreset(context_, 1).ok());
  EXPECT_EQ(Image(29).Top, 220);
  EXPECT_EQ(Image(30).Top, 100);
  EXPECT_EQ(Image(32).Top, 130);
  // The labels show the value in lower-case hexadecimal without leading zeros, so 4095 reads fff
  // and 7 stays 7.
  EXPECT_EQ(FindLabelByTag(fixture_.window.form, 30)->Caption, u"fff");
  EXPECT_EQ(FindLabelByTag(fixture_.window.form, 33)->Caption, u"7");

  // Recalled while a profile is written: the record changes, no register does.
  settings_.ProfileSaving = 1;
  codec_.ClearWireLog();
  EXPECT_EQ(RecallPreset(context_, 2), 0u);
  EXPECT_EQ(settings_.EqRecord.Bands[1], 4095);
  EXPECT_EQ(codec_.wireLog(), (Log{"hid open", "hid out 00 00 00 00 00", "hid close"}));
  settings_.ProfileSaving = 0;
  // With saving over, the same recall does reach the codec: 4095 is split into 0xFF and 0x0F.
  EXPECT_EQ(RecallPreset(context_, 2), 0u);
  EXPECT_EQ(codec_.Register(0x122), 0xFF);
  EXPECT_EQ(codec_.Register(0x123), 0x0F);

  // Reset puts the current preset back to flat.
  settings_.CurrentPreset = 2;
  ASSERT_TRUE(ResetEq(context_).ok());
  // Flat is 1024 (0x400) for a band. The reset has to reach the stored slot, the knob and the
  // registers, 0x00 and 0x04, alike.
  EXPECT_EQ(UnpackPresetSlot(settings_.ConfigImage, 1).Bands[1], 1024);
  EXPECT_EQ(Image(30).Top, 160);
  EXPECT_EQ(codec_.Register(0x122), 0x00);
  EXPECT_EQ(codec_.Register(0x123), 0x04);
}

TEST_F(Commands, ThreeDResetPlacesTheSliders) {
  settings_.D3Params = {0, 1, 1, 1, 1};
  settings_.FbmOn = 0;
  // The register starts away from the reset value, so 0xA3 (alpha 10, beta 3) can only come from
  // the reset.
  codec_.SetRegister(kD3Left, 0x11);
  ASSERT_TRUE(Reset3D(context_).ok());
  EXPECT_EQ(settings_.FbmOn, 1u);
  EXPECT_EQ(Image(34).Top, 201);  // beta 3
  EXPECT_EQ(Image(35).Top, 145);  // alpha 10
  EXPECT_EQ(codec_.Register(kD3Left), 0xA3);
  EXPECT_EQ(codec_.wireLog().back(), "hid close") << "no idle report after a 3D reset";
}

TEST_F(Commands, WithoutTheDeviceSettingsStillChange) {
  codec_.Unplug();
  codec_.ClearWireLog();
  // The setting is stored before the device is looked for, so it changes even though the command
  // fails. The log stays empty because no handle could be opened.
  EXPECT_EQ(ApplyEqEnable(context_, 1), kCommandNoDevice);
  EXPECT_EQ(settings_.EqRecord.Bypass, 0u);
  EXPECT_EQ(ApplyFbm(context_, 0), kCommandNoDevice);
  EXPECT_EQ(settings_.D3Params.Fbm, 0u);
  EXPECT_TRUE(codec_.wireLog().empty());
}

}  // namespace
}  // namespace aurivo

namespace aurivo {
namespace {

// The EQ-EN and 3D-EN button sequences: processing (DspControl bit 2)
// stays on while either effect is on.
TEST_F(Commands, ProcessingFollowsEitherEffect) {
  // Each button touches the processing switch only while the other effect is off. Without that
  // test, turning one effect off would also silence the other.
  auto eqButton = [&] {
    settings_.EqEnabled ^= 1;
    ApplyEqEnable(context_, settings_.EqEnabled);
    if (settings_.D3Enabled == 0) ApplyProcessingEnable(context_, settings_.EqEnabled);
    StorePresetSlot(context_, settings_.CurrentPreset - 1);
  };
  auto d3Button = [&] {
    settings_.D3Enabled ^= 1;
    if (settings_.EqEnabled == 0) ApplyProcessingEnable(context_, settings_.D3Enabled);
    Apply3DEnable(context_, settings_.D3Enabled);
    ApplyEq3DFlag(context_, settings_.D3Enabled);
  };
  // Moves bit 2 down to bit 0, so the result is 0 or 1.
  auto processing = [&] { return (codec_.Register(kDspControl) >> 2) & 1; };
  eqButton();  // EQ on
  EXPECT_EQ(processing(), 1);
  d3Button();  // 3D on
  EXPECT_EQ(processing(), 1);
  // The mask 0x90 picks bit 7, the bypass, and bit 4, the 3D flag.
  EXPECT_EQ(codec_.Register(kEqControl) & 0x90, 0x10);  // bypass off, 3D flag on
  eqButton();                                           // EQ off: 3D still on
  EXPECT_EQ(processing(), 1);
  d3Button();  // 3D off: nothing left on
  EXPECT_EQ(processing(), 0);
  d3Button();  // 3D alone
  EXPECT_EQ(processing(), 1);
  d3Button();
  EXPECT_EQ(processing(), 0);
}

TEST_F(Commands, SelectingAPresetRewritesTheBlockThenTheFlags) {
  ASSERT_TRUE(InitEqPresets(context_).ok());
  settings_.EqRecord.Bands = {0x123, 0x456, 0x789, 0xABC, 0xDEF};
  StorePresetSlot(context_, 1);
  settings_.EqEnabled = 1;
  codec_.ClearWireLog();
  settings_.CurrentPreset = 2;
  // The recall comes before the two flag commands because it rewrites register 0x129 whole, flags
  // included; in the other order it would overwrite what they set.
  RecallPreset(context_, 2);
  ASSERT_TRUE(ShowPreset(context_, 1).ok());
  ApplyEqEnable(context_, settings_.EqEnabled);
  ApplyEq3DFlag(context_, settings_.D3Enabled);
  // The ten registers 0x120 to 0x129 go out through one handle without any read. Band one, 0x123,
  // is sent as 23 and 01; the last byte, ed, joins the flags 0xE0 with the high digit of 0xDEF.
  const Log expectedBlock = {"hid open",
                             "hid out 00 60 20 01 10",
                             "hid out 00 60 23 01 20",
                             "hid out 00 60 21 01 10",
                             "hid out 00 60 01 01 20",
                             "hid out 00 60 22 01 10",
                             "hid out 00 60 56 01 20",
                             "hid out 00 60 23 01 10",
                             "hid out 00 60 04 01 20",
                             "hid out 00 60 24 01 10",
                             "hid out 00 60 89 01 20",
                             "hid out 00 60 25 01 10",
                             "hid out 00 60 07 01 20",
                             "hid out 00 60 26 01 10",
                             "hid out 00 60 bc 01 20",
                             "hid out 00 60 27 01 10",
                             "hid out 00 60 0a 01 20",
                             "hid out 00 60 28 01 10",
                             "hid out 00 60 ef 01 20",
                             "hid out 00 60 29 01 10",
                             "hid out 00 60 ed 01 20",
                             "hid out 00 00 00 00 00",
                             "hid close"};
  const Log& log = codec_.wireLog();
  ASSERT_GE(log.size(), expectedBlock.size());
  EXPECT_EQ(Log(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(expectedBlock.size())), expectedBlock);
  // Then bit 7 (EQ on) and bit 4 (3D off) are re-asserted.
  EXPECT_EQ(codec_.Register(kEqControl), 0x6D);
}

TEST_F(Commands, Write3DPairRefusesSixteen) {
  auto device = OpenHidDevice(*bus_, sim::kVendorId, sim::kProductId);
  ASSERT_TRUE(device);
  // Clearing the log here drops the line for opening the device, so an empty log proves that a
  // refused pair sends no report at all.
  codec_.ClearWireLog();
  EXPECT_EQ(Write3DPair(*device, kD3Left, 16, 0), kCommandValueOutOfRange);
  EXPECT_EQ(Write3DPair(*device, kD3Left, 0, 16), kCommandValueOutOfRange);
  EXPECT_TRUE(codec_.wireLog().empty());
  // 15 is the largest value that fits into four bits; two of them fill the register as 0xFF.
  EXPECT_EQ(Write3DPair(*device, kD3Left, 15, 15), 0u);
  EXPECT_EQ(codec_.Register(kD3Left), 0xFF);
}

}  // namespace
}  // namespace aurivo
