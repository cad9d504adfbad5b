// Requests from outside the window: other programs, scripts and the
// aurivoctl client ask a running copy for its status and for changes, in
// one vocabulary of text lines ("preset 2", "eq on", "status"). The core
// serves them (ControlRequestHandler); a channel carries them in from the
// system (the session bus on Linux, a per-user pipe on Windows, memory in
// the tests) and tells its clients when the status changes.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace aurivo {

// Everything the status request reports, in the client's words: names
// rather than the window's numbers.
struct ControlStatus {
  std::string version;
  bool device = false;
  std::string page;      // eq, 3d, effect, mic, virtual
  std::string skin;      // the skin folder's name
  std::string language;  // the language folder's name
  bool eqEnabled = false;
  int preset = 1;  // 1..4
  // The current preset's band codes as a profile stores them, 60 Hz first.
  std::array<int, 5> bands{};
  bool threeDEnabled = false;
  std::string effect;  // none, theater, bathroom, living-room, stone-gallery
  bool virtualEnabled = false;
  std::string rotate;  // off, cw, ccw
  bool led = false;
  int micVolume = 0;  // 0..100
  bool micMute = false;
  bool micBoost = false;

  bool operator==(const ControlStatus&) const = default;
};

// A JSON string literal of UTF-8 text, quotes included.
inline std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

inline const char* JsonBoolean(bool on) { return on ? "true" : "false"; }

// The status as one JSON object on one line (no line end), as every
// channel and client writes it.
inline std::string StatusJson(const ControlStatus& s) {
  std::string bands;
  for (std::size_t i = 0; i < s.bands.size(); ++i) bands += (i ? "," : "") + std::to_string(s.bands[i]);
  return std::string("{\"version\":") + JsonString(s.version) + ",\"device\":" + JsonBoolean(s.device) +
         ",\"page\":" + JsonString(s.page) + ",\"skin\":" + JsonString(s.skin) +
         ",\"language\":" + JsonString(s.language) + ",\"eq\":{\"enabled\":" + JsonBoolean(s.eqEnabled) +
         ",\"preset\":" + std::to_string(s.preset) + ",\"bands\":[" + bands +
         "]},\"3d\":{\"enabled\":" + JsonBoolean(s.threeDEnabled) + "},\"effect\":" + JsonString(s.effect) +
         ",\"virtual\":{\"enabled\":" + JsonBoolean(s.virtualEnabled) + ",\"rotate\":" + JsonString(s.rotate) +
         "},\"led\":" + JsonBoolean(s.led) + ",\"mic\":{\"volume\":" + std::to_string(s.micVolume) +
         ",\"mute\":" + JsonBoolean(s.micMute) + ",\"boost\":" + JsonBoolean(s.micBoost) + "}}";
}

// The answer to one request: done, or refused with the reason (the device
// warning's text, a bad value named, a profile that could not be read).
struct ControlAnswer {
  bool done = false;
  std::string reason;
};

// What the core offers a channel. Called on the window's thread only.
class ControlRequestHandler {
 public:
  virtual ~ControlRequestHandler() = default;
  // Carries out one request line (without its line end) as the matching
  // clicks would.
  virtual ControlAnswer Handle(std::string_view line) = 0;
  virtual ControlStatus Status() = 0;
};

// A way in for requests. The channel hands every request to the handler on
// the window's thread and never waits on a client there.
class ControlRequestChannel {
 public:
  virtual ~ControlRequestChannel() = default;
  // Starts taking requests for handler, which outlives the channel's use
  // of it; false when the channel cannot be opened (the program runs on
  // without it).
  virtual bool Open(ControlRequestHandler& handler) = 0;
  // The status after a change anything could see (a click, a request, a
  // device arriving): watching clients are told.
  virtual void StatusChanged(const ControlStatus& status) = 0;
};

}  // namespace aurivo
