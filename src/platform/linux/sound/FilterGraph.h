// The spatial engine's filter graph, as text for PipeWire's filter-chain
// module: the binaural plugin (aurivo_hrtf.so) placing the eight speakers
// of the virtual sink, then, when a room is on, one convolver per ear with
// the room's impulse response, played to the codec's sink. Kept apart from
// the PipeWire connection so that the graph can be read without a server.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace aurivo {

// The node name of the virtual sink.
inline constexpr char kVirtualSinkName[] = "aurivo_virtual71";

// The virtual 7.1 speakers, in speaker order L R C SUB LS RS LB RB.
struct SpeakerLayout {
  bool on = false;  // virtual 7.1 on; off, the channels are a plain stereo downmix
  std::array<float, 8> gains{};
  std::array<float, 8> angles{};  // radians from the listener's right, counter-clockwise
};

// The filter-chain module's arguments: the virtual sink (8 channels) with
// the plugin at `pluginPath` set to `layout`, the room's convolvers when
// `roomFile` names its response (a stereo WAV, one channel per ear), and
// the stereo output to `codecSink`.
std::string FilterChainArguments(const std::string& pluginPath, const SpeakerLayout& layout,
                                 const std::optional<std::string>& roomFile, const std::string& codecSink);

// The plugin's controls for `layout` as the running graph takes them
// (named by node, "hrtf:Gain 1"), in the order they are sent.
std::vector<std::pair<std::string, float>> GraphControls(const SpeakerLayout& layout);

}  // namespace aurivo
