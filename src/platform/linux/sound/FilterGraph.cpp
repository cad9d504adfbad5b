#include "platform/linux/sound/FilterGraph.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace aurivo {

namespace {

constexpr char kVirtualSinkDescription[] = "Aurivo Virtual 7.1";

// Speaker order of the layout (L R C SUB LS RS LB RB) against the sink's
// channel order FL FR FC LFE RL RR SL SR: the plugin input of each sink
// channel.
constexpr std::array<const char*, 8> kSinkChannelInputs = {"In L",  "In R",  "In C",  "In SUB",
                                                           "In LB", "In RB", "In LS", "In RS"};

// A node name as a quoted SPA JSON string.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

std::string FloatText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", std::isfinite(value) ? static_cast<double>(value) : 0.0);
  return text;
}

// The plugin's azimuth (degrees, 0 ahead, positive to the left) of a
// layout angle (radians from the listener's right, counter-clockwise).
float AzimuthDegrees(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  double degrees = std::fmod((static_cast<double>(angle) - std::numbers::pi / 2) * 180.0 / std::numbers::pi, 360.0);
  if (degrees > 180.0) degrees -= 360.0;
  if (degrees <= -180.0) degrees += 360.0;
  return static_cast<float>(degrees);
}

// A room number the plugin knows: one that is not plays no room.
std::uint32_t RoomNumber(std::uint32_t room) { return room <= kRoomCount ? room : 0; }

}  // namespace

std::string FilterChainArguments(const std::string& pluginPath, const SpeakerLayout& layout, std::uint32_t room,
                                 const std::string& codecSink) {
  std::string controls = std::string("\"Enable\" = ") + (layout.on ? "1" : "0");
  for (std::size_t s = 0; s < 8; ++s) {
    controls += " \"Gain " + std::to_string(s + 1) + "\" = " + FloatText(layout.gains[s]);
    controls += " \"Azimuth " + std::to_string(s + 1) + "\" = " + FloatText(AzimuthDegrees(layout.angles[s]));
  }
  const std::string plugin = Quoted(pluginPath);
  const std::string nodes = "{ type = ladspa name = hrtf plugin = " + plugin + " label = aurivo_binaural control = { " +
                            controls + " } }" + " { type = ladspa name = room plugin = " + plugin +
                            " label = aurivo_room control = { \"Room\" = " + std::to_string(RoomNumber(room)) + " } }";
  const std::string links =
      "{ output = \"hrtf:Out L\" input = \"room:In L\" } { output = \"hrtf:Out R\" input = \"room:In R\" }";
  const std::string outputs = "\"room:Out L\" \"room:Out R\"";
  std::string inputs;
  for (const char* input : kSinkChannelInputs) inputs += std::string(" \"hrtf:") + input + "\"";
  return std::string("{ node.description = ") + Quoted(kVirtualSinkDescription) +
         " media.name = " + Quoted(kVirtualSinkDescription) + " filter.graph = { nodes = [ " + nodes + " ] links = [ " +
         links + " ] inputs = [" + inputs + " ] outputs = [ " + outputs + " ] }" +
         " capture.props = { node.name = " + Quoted(kVirtualSinkName) +
         " node.description = " + Quoted(kVirtualSinkDescription) +
         " media.class = Audio/Sink audio.channels = 8 audio.position = [ FL FR FC LFE RL RR SL SR ] }" +
         " playback.props = { node.name = " + Quoted(std::string(kVirtualSinkName) + ".output") +
         " node.passive = true audio.channels = 2 audio.position = [ FL FR ] target.object = " + Quoted(codecSink) +
         " node.dont-reconnect = true stream.dont-remix = true } }";
}

std::vector<std::pair<std::string, float>> GraphControls(const SpeakerLayout& layout, std::uint32_t room) {
  auto finite = [](float value) { return std::isfinite(value) ? value : 0.0f; };
  std::vector<std::pair<std::string, float>> controls;
  controls.emplace_back("hrtf:Enable", layout.on ? 1.0f : 0.0f);
  for (std::size_t s = 0; s < 8; ++s) {
    controls.emplace_back("hrtf:Gain " + std::to_string(s + 1), finite(layout.gains[s]));
    controls.emplace_back("hrtf:Azimuth " + std::to_string(s + 1), AzimuthDegrees(layout.angles[s]));
  }
  controls.emplace_back("room:Room", static_cast<float>(RoomNumber(room)));
  return controls;
}

}  // namespace aurivo
