// The spatial engine's hold on the default output, fed the "default"
// metadata's events as PipeWire delivers them, and without the ones it
// does not deliver: a change the session manager makes while another
// client (pactl, a desktop mixer) is binding the metadata reaches only
// that client, so the engine never hears it.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/sound/DefaultSinkClaim.h"

namespace aurivo {
namespace {

constexpr char kCodec[] = "aurivo_codec";
constexpr char kVirtual[] = "aurivo_virtual71";
constexpr char kOther[] = "alsa_output.hdmi-stereo";

std::string Json(const std::string& name) { return "{ \"name\": \"" + name + "\" }"; }

class Claim : public ::testing::Test {
 protected:
  void Configured(const std::string& name) { claim_.OnProperty(kConfiguredSinkKey, Json(name).c_str()); }
  void Elected(const std::string& name) { claim_.OnProperty(kDefaultSinkKey, Json(name).c_str()); }
  // The name the write makes the configured default ("" when it removes the key).
  static std::string Target(const DefaultSinkClaim::Write& write) {
    return write.value ? DefaultSinkName(write.value->c_str()) : "";
  }

  DefaultSinkClaim claim_{kVirtual};
};

TEST_F(Claim, TakesAgainAfterGivingBackWithoutHearingTheElection) {
  Configured(kCodec);
  Elected(kCodec);
  const auto take = claim_.Take(kCodec);
  ASSERT_TRUE(take);
  EXPECT_EQ(Target(*take), kVirtual);
  Configured(kVirtual);
  Elected(kVirtual);
  EXPECT_FALSE(claim_.Take(kCodec)) << "held already";

  const auto give = claim_.GiveBack();
  ASSERT_TRUE(give);
  EXPECT_EQ(give->value, Json(kCodec));
  // The session manager elects the codec again, and the engine hears
  // neither that nor its own write: a room switched on right away still
  // takes the default.
  const auto again = claim_.Take(kCodec);
  ASSERT_TRUE(again);
  EXPECT_EQ(Target(*again), kVirtual);
  const auto giveAgain = claim_.GiveBack();
  ASSERT_TRUE(giveAgain);
  EXPECT_EQ(giveAgain->value, Json(kCodec));
}

TEST_F(Claim, TakesWhenTheCodecReturnsBeforeItsElectionIsHeard) {
  Configured(kCodec);
  Elected(kCodec);
  ASSERT_TRUE(claim_.Take(kCodec));
  Configured(kVirtual);
  Elected(kVirtual);
  // Unplugged: the user's choice goes back, the session manager elects
  // what is left.
  const auto give = claim_.GiveBack();
  ASSERT_TRUE(give);
  EXPECT_EQ(give->value, Json(kCodec));
  Configured(kCodec);
  Elected("aurivo_codec_mic_in");
  EXPECT_FALSE(claim_.Take("")) << "no codec, nothing to take";
  // Plugged again; the election of the codec's sink is not heard.
  const auto take = claim_.Take(kCodec);
  ASSERT_TRUE(take);
  EXPECT_EQ(Target(*take), kVirtual);
}

TEST_F(Claim, ItsOwnValueHeardLateIsNeverGivenBack) {
  Configured(kCodec);
  Elected(kCodec);
  ASSERT_TRUE(claim_.Take(kCodec));
  // Switched off before the take's echo arrived; the echo comes after the
  // give-back was written.
  ASSERT_TRUE(claim_.GiveBack());
  Configured(kVirtual);
  Elected(kVirtual);
  ASSERT_TRUE(claim_.Take(kCodec)) << "the user's output is still the codec";
  const auto give = claim_.GiveBack();
  ASSERT_TRUE(give);
  EXPECT_EQ(give->value, Json(kCodec)) << "the user's choice, not the virtual sink";
  // The first give-back's echo, heard late while ours is the default
  // again, reads as a choice of the codec: the next take claims it again.
  ASSERT_TRUE(claim_.Take(kCodec));
  Configured(kCodec);
  EXPECT_FALSE(claim_.held());
  EXPECT_TRUE(claim_.Take(kCodec));
}

TEST_F(Claim, LeavesAnotherChosenOutputAlone) {
  Configured(kOther);
  Elected(kOther);
  EXPECT_FALSE(claim_.Take(kCodec));
  // The user picks the codec: the virtual sink takes over.
  Configured(kCodec);
  ASSERT_TRUE(claim_.Take(kCodec));
  Configured(kVirtual);
  Elected(kVirtual);
  // The user picks another output while ours is the default: theirs stays.
  Configured(kOther);
  Elected(kOther);
  EXPECT_FALSE(claim_.held());
  EXPECT_FALSE(claim_.GiveBack());
  EXPECT_FALSE(claim_.Take(kCodec));
  // Picking the codec again lets the virtual sink take over again.
  Configured(kCodec);
  const auto again = claim_.Take(kCodec);
  ASSERT_TRUE(again);
  EXPECT_EQ(Target(*again), kVirtual);
}

TEST_F(Claim, TakesAgainAfterTheServerRestartsAndGivesBackTheUsersChoice) {
  Configured(kCodec);
  Elected(kCodec);
  ASSERT_TRUE(claim_.Take(kCodec));
  Configured(kVirtual);
  Elected(kVirtual);
  // The server goes; the session manager comes back with our value as
  // the configured one (it kept it) and elects the codec while the
  // virtual sink is not there yet.
  claim_.Forget();
  EXPECT_FALSE(claim_.held());
  EXPECT_FALSE(claim_.GiveBack()) << "nothing is held while the server is away";
  Configured(kVirtual);
  Elected(kCodec);
  const auto take = claim_.Take(kCodec);
  ASSERT_TRUE(take);
  EXPECT_EQ(Target(*take), kVirtual);
  const auto give = claim_.GiveBack();
  ASSERT_TRUE(give);
  EXPECT_EQ(give->value, Json(kCodec)) << "the user's choice from before the restart";
}

TEST_F(Claim, WithNoChoiceMadeFollowsTheElectedOutput) {
  Elected(kOther);
  EXPECT_FALSE(claim_.Take(kCodec));
  Elected(kCodec);
  const auto take = claim_.Take(kCodec);
  ASSERT_TRUE(take);
  EXPECT_EQ(Target(*take), kVirtual);
  const auto give = claim_.GiveBack();
  ASSERT_TRUE(give);
  EXPECT_FALSE(give->value) << "no choice was made: the key is removed again";
  // Everything cleared, then the metadata gone: nothing is held.
  claim_.OnProperty(nullptr, nullptr);
  EXPECT_FALSE(claim_.Take(kCodec));
  Elected(kCodec);
  ASSERT_TRUE(claim_.Take(kCodec));
  claim_.Forget();
  EXPECT_FALSE(claim_.held());
  EXPECT_FALSE(claim_.GiveBack());
}

}  // namespace
}  // namespace aurivo
