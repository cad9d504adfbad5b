// The spatial engine's hold on the default output, kept apart from the
// PipeWire connection so that its decisions can be followed event by event.
//
// PipeWire's "default" metadata carries two keys: the user's choice
// (default.configured.audio.sink) and the output the session manager
// elected from it (default.audio.sink). Both are SPA JSON, { "name": ... }.
// The claim makes the virtual sink the configured default while the
// codec's sink is the user's output, and later puts the user's choice back.
//
// Events of that metadata are not a reliable stream. The session manager
// holds it and PipeWire's daemon passes each change on to the clients, but
// a change that comes while another client is still binding the metadata
// goes to that client alone: a long-lived listener misses it and keeps the
// old value until the next change (pactl or a desktop mixer connecting is
// enough to open that window). So the claim goes by the user's configured
// choice when it names the codec, which holds even when the session
// manager's election of the codec is never heard; it takes its own writes
// as done rather than waiting for their echo, and never takes its own
// value, heard late, for the user's choice. The elected default decides
// only when no configured choice names the codec (none made, or one for
// another sink); that case still waits to hear the election.
#pragma once

#include <optional>
#include <string>

namespace aurivo {

inline constexpr char kDefaultSinkKey[] = "default.audio.sink";
inline constexpr char kConfiguredSinkKey[] = "default.configured.audio.sink";

class DefaultSinkClaim {
 public:
  // A write to the metadata's core subject: kConfiguredSinkKey set to
  // `value` (type Spa:String:JSON), or removed when `value` is empty.
  struct Write {
    std::optional<std::string> value;
  };

  explicit DefaultSinkClaim(std::string virtualSink);

  // A property event of the metadata on the core subject; a null key
  // clears everything.
  void OnProperty(const char* key, const char* value);
  // The metadata went away (the session manager or the whole server
  // restarted, or the connection broke): nothing is held or elected. The
  // user's choice is kept, so that the default is taken again when the
  // metadata is back and given back to what the user had chosen, even
  // when the session manager restores our own value as the choice.
  void Forget();

  // The write that makes the virtual sink the default, when it is not held
  // and the codec's sink (`codecSink`, empty while unplugged) is the user's
  // output; the claim is held from then on.
  std::optional<Write> Take(const std::string& codecSink);
  // The write that puts the user's choice back, when the claim is held.
  std::optional<Write> GiveBack();

  bool held() const { return held_; }

 private:
  std::string virtualSink_;
  std::string elected_;                    // name in default.audio.sink, as last heard
  std::optional<std::string> userChoice_;  // raw value of the configured key, when not ours
  bool held_ = false;
};

// The "name" of a default-sink metadata value ({ "name": "..." }); empty
// for a null or nameless value.
std::string DefaultSinkName(const char* value);

}  // namespace aurivo
