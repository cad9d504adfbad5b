// The virtual sink's filter graph as the spatial engine hands it to
// PipeWire's filter-chain, and the live controls of a layout or room change,
// read without a sound server.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/linux/sound/FilterGraph.h"

namespace aurivo {
namespace {

// Layout angles (radians from the listener's right, counter-clockwise) of
// the reset layout, in speaker order L R C SUB LS RS LB RB.
constexpr std::array<float, 8> kResetAngles = {2.3561925f, 0.7853975f, 1.5707963f, 1.5707963f,
                                               3.1415926f, 0.0f,       3.9269875f, 5.4977825f};

SpeakerLayout ResetLayout(bool on) {
  SpeakerLayout layout;
  layout.on = on;
  layout.gains.fill(0.5f);
  layout.angles = kResetAngles;
  return layout;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(FilterGraph, TheVirtualSinkPlaysThroughThePluginToTheCodec) {
  const std::string arguments =
      FilterChainArguments("/opt/aurivo/aurivo_hrtf.so", ResetLayout(true), 0, "alsa_output.usb-Aurivo");
  EXPECT_TRUE(Has(arguments, "capture.props = { node.name = \"aurivo_virtual71\""));
  EXPECT_TRUE(Has(arguments, "node.description = \"Aurivo Virtual 7.1\""));
  EXPECT_TRUE(
      Has(arguments, "media.class = Audio/Sink audio.channels = 8 audio.position = [ FL FR FC LFE RL RR SL SR ]"));
  EXPECT_TRUE(Has(arguments, "playback.props = { node.name = \"aurivo_virtual71.output\""));
  EXPECT_TRUE(Has(arguments, "target.object = \"alsa_output.usb-Aurivo\" node.dont-reconnect = true"));
  EXPECT_TRUE(
      Has(arguments, "{ type = ladspa name = hrtf plugin = \"/opt/aurivo/aurivo_hrtf.so\" label = aurivo_binaural"));
  // The sink's channels FL FR FC LFE RL RR SL SR are the speakers L R C SUB LB RB LS RS.
  EXPECT_TRUE(Has(arguments,
                  "inputs = [ \"hrtf:In L\" \"hrtf:In R\" \"hrtf:In C\" \"hrtf:In SUB\" \"hrtf:In LB\" "
                  "\"hrtf:In RB\" \"hrtf:In LS\" \"hrtf:In RS\" ]"));
  // The layout goes in as the plugin's starting controls.
  EXPECT_TRUE(Has(arguments, "control = { \"Enable\" = 1 \"Gain 1\" = 0.500000 \"Azimuth 1\" = 44.9998"));
  EXPECT_TRUE(Has(arguments, "\"Azimuth 2\" = -45.0000"));
  EXPECT_TRUE(Has(arguments, "\"Azimuth 6\" = -90.000000"));
  EXPECT_TRUE(Has(FilterChainArguments("p.so", ResetLayout(false), 0, "c"), "\"Enable\" = 0 "));
}

TEST(FilterGraph, TheRoomPluginFollowsTheBinauralOneWhateverTheRoom) {
  // One graph for every room: the room is a control of the same plugin file.
  for (std::uint32_t room = 0; room <= kRoomCount + 1; ++room) {
    const std::string arguments = FilterChainArguments("/opt/p.so", ResetLayout(true), room, "codec");
    const std::uint32_t played = room <= kRoomCount ? room : 0;  // no such room: none
    EXPECT_TRUE(Has(arguments,
                    "{ type = ladspa name = room plugin = \"/opt/p.so\" label = aurivo_room control = { "
                    "\"Room\" = " +
                        std::to_string(played) + " } }"))
        << room;
    EXPECT_TRUE(Has(arguments,
                    "links = [ { output = \"hrtf:Out L\" input = \"room:In L\" } "
                    "{ output = \"hrtf:Out R\" input = \"room:In R\" } ]"));
    EXPECT_TRUE(Has(arguments, "outputs = [ \"room:Out L\" \"room:Out R\" ]"));
    EXPECT_FALSE(Has(arguments, "convolver"));
  }
}

TEST(FilterGraph, NamesAreQuotedAsSpaJsonStrings) {
  const std::string arguments = FilterChainArguments("/a \"b\"\\c.so", ResetLayout(true), 0, "x\"y");
  EXPECT_TRUE(Has(arguments, "plugin = \"/a \\\"b\\\"\\\\c.so\""));
  EXPECT_TRUE(Has(arguments, "target.object = \"x\\\"y\""));
}

TEST(FilterGraph, LiveControlsNameThePluginsNodeInOrder) {
  SpeakerLayout layout = ResetLayout(true);
  layout.gains[1] = std::numeric_limits<float>::quiet_NaN();
  layout.angles[2] = std::numeric_limits<float>::infinity();
  const auto controls = GraphControls(layout, 3);
  ASSERT_EQ(controls.size(), 18u);
  EXPECT_EQ(controls[0].first, "hrtf:Enable");
  EXPECT_EQ(controls[0].second, 1.0f);
  EXPECT_EQ(controls[1].first, "hrtf:Gain 1");
  EXPECT_EQ(controls[1].second, 0.5f);
  EXPECT_EQ(controls[2].first, "hrtf:Azimuth 1");
  EXPECT_NEAR(controls[2].second, 45.0f, 1e-3f);  // front left: 45 degrees to the left
  EXPECT_EQ(controls[3].second, 0.0f) << "a gain that is not a number goes as 0";
  EXPECT_NEAR(controls[4].second, -45.0f, 1e-3f);
  EXPECT_EQ(controls[6].second, 0.0f) << "an angle that is not finite goes as ahead";
  EXPECT_NEAR(controls[10].second, 90.0f, 1e-3f);   // left side
  EXPECT_NEAR(controls[12].second, -90.0f, 1e-3f);  // right side
  EXPECT_NEAR(controls[14].second, 135.0f, 1e-3f);  // left back
  EXPECT_EQ(controls[16].first, "hrtf:Azimuth 8");
  EXPECT_NEAR(controls[16].second, -135.0f, 1e-3f);  // right back
  EXPECT_EQ(controls[17].first, "room:Room");
  EXPECT_EQ(controls[17].second, 3.0f);
  EXPECT_EQ(GraphControls(ResetLayout(false), 0)[0].second, 0.0f);
  EXPECT_EQ(GraphControls(ResetLayout(false), 9)[17].second, 0.0f) << "no such room: none";
}

}  // namespace
}  // namespace aurivo
