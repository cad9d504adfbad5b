// The spatial engine's filter graph, as text for PipeWire's filter-chain
// module: the binaural plugin (aurivo_hrtf.so) placing the eight speakers
// of the virtual sink, then its room plugin, played to the codec's sink.
// The room plugin holds every room and switches between them live, so the
// graph is the same whatever the room. Kept apart from the PipeWire
// connection so that the graph can be read without a server.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace aurivo {

// The node name of the virtual sink.
inline constexpr char kVirtualSinkName[] = "aurivo_virtual71";

// Rooms: effect numbers 1 (Theater), 2 (Bathroom), 3 (Living room) and 4
// (StoneGallery); 0 is none.
inline constexpr std::uint32_t kRoomCount = 4;

// The virtual 7.1 speakers, in speaker order L R C SUB LS RS LB RB.
struct SpeakerLayout {
  bool on = false;  // virtual 7.1 on; off, the channels are a plain stereo downmix
  std::array<float, 8> gains{};
  std::array<float, 8> angles{};  // radians from the listener's right, counter-clockwise
};

// The filter-chain module's arguments: the virtual sink (8 channels) with
// the binaural plugin at `pluginPath` set to `layout`, the room plugin of
// the same file set to `room` (0 to kRoomCount), and the stereo output to
// `codecSink`.
std::string FilterChainArguments(const std::string& pluginPath, const SpeakerLayout& layout, std::uint32_t room,
                                 const std::string& codecSink);

// The plugins' controls for `layout` and `room` as the running graph takes
// them (named by node, "hrtf:Gain 1", "room:Room"), in the order they are
// sent.
std::vector<std::pair<std::string, float>> GraphControls(const SpeakerLayout& layout, std::uint32_t room);

}  // namespace aurivo
