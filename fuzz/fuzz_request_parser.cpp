// The request vocabulary's parser on any line another program could send:
// a line is a request or an error, never both; every value it takes is in
// its range; a FILE is absolute; the same words with other blanks around
// them are the same request; a control character anywhere refuses the
// whole line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/ControlRequests.h"

namespace {

using namespace aurivo;

void CheckInRange(const ControlRequest& request) {
  auto within = [&](int low, int high) {
    if (request.value < low || request.value > high) std::abort();
  };
  switch (request.kind) {
    case RequestKind::kPreset: within(1, 4); break;
    case RequestKind::kBand:
      within(0, 4);
      if (request.code > 4095) std::abort();
      break;
    case RequestKind::kEffect: within(1, 5); break;
    case RequestKind::kRotate: within(0, 2); break;
    case RequestKind::kMicVolume: within(0, 100); break;
    case RequestKind::kEq:
    case RequestKind::k3D:
    case RequestKind::kVirtual:
    case RequestKind::kLed:
    case RequestKind::kMicMute:
    case RequestKind::kMicBoost: within(0, 1); break;
    case RequestKind::kLoad:
    case RequestKind::kSave:
      if (request.path.empty() || request.path.size() > kMaxRequestBytes) std::abort();
      if (request.path[0] != '/' && request.path[0] != '\\' && request.path[1] != ':') std::abort();
      break;
    default: within(0, 0); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const ParsedRequest parsed = ParseRequest(line);
  if (parsed.request.has_value() == !parsed.error.empty()) std::abort();
  if (!parsed.request) return 0;
  CheckInRange(*parsed.request);
  if (line.size() < kMaxRequestBytes) {
    const ParsedRequest padded = ParseRequest(" " + line);
    if (!padded.request || !(*padded.request == *parsed.request)) std::abort();
    if (ParseRequest(line + "\n").request.has_value()) std::abort();
  }
  return 0;
}
