// The request vocabulary other programs speak to a running copy: one line
// of words per request ("preset 2", "band 300 0x9A0", "effect theater"),
// parsed here into a request the main window carries out as the matching
// clicks, and the status written as text or as one JSON object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/api/ControlRequests.h"

namespace aurivo {

// The longest request line taken, line end excluded.
inline constexpr std::size_t kMaxRequestBytes = 4096;

enum class RequestKind {
  kStatus,
  kWatch,
  kEq,         // on: value 1
  k3D,         // on: value 1
  kPreset,     // value 1..4
  kBand,       // value: band 0..4 (60 Hz first), code 0..4095
  kEffect,     // value 1..5 (none .. stone-gallery), the window's effect numbers
  kVirtual,    // on: value 1
  kRotate,     // value 0 off, 1 cw, 2 ccw
  kLed,        // on: value 1
  kMicVolume,  // value 0..100
  kMicMute,    // on: value 1
  kMicBoost,   // on: value 1
  kResetEq,
  kResetVirtual,
  kLoad,  // path
  kSave,  // path
  kShow,
  kHide,
  kQuit,
};

struct ControlRequest {
  RequestKind kind = RequestKind::kStatus;
  int value = 0;
  std::uint16_t code = 0;
  std::string path;  // UTF-8, absolute

  bool operator==(const ControlRequest&) const = default;
};

// A request, or the reason it is not one (naming the bad word).
struct ParsedRequest {
  std::optional<ControlRequest> request;
  std::string error;
};

// Parses one line: words separated by blanks, the request's name first;
// a FILE is the rest of the line and must be an absolute path (the
// program's working folder is not the client's). A line longer than
// kMaxRequestBytes, with a control character or that is not UTF-8 is
// refused whole.
ParsedRequest ParseRequest(std::string_view line);

// Whether a request changes the device's sound, and so needs the device.
bool NeedsDevice(RequestKind kind);

// The names the vocabulary and the status use.
const char* EffectName(int effect);  // 1..5; "none" for anything else
const char* RotateName(int rotate);  // 0 off, 1 cw, 2 ccw
const char* PageName(int page);      // the window's page numbers

// The status as lines of "name value" text (its JSON: StatusJson).
std::string StatusText(const ControlStatus& status);

// Reads back what StatusJson wrote (a client that gets the JSON and
// prints text); nothing when the text is not such an object.
std::optional<ControlStatus> ParseStatusJson(std::string_view json);

}  // namespace aurivo
