// ApplyWindowRegion on arbitrary "MainForm_Frame.rgn" files, with the real
// folders and picture backends behind the window and a host that keeps the
// outline it is given. The outline must be what ParseRegionData makes of
// the same bytes (empty when it rejects them), and every rectangle in it
// must have an area and come from the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzFile.h"
#include "platform/api/Backends.h"
#include "platform/null/NullWindowHost.h"
#include "platform/posix/IniProfileStore.h"
#include "skin/SkinApplication.h"

namespace {

using namespace aurivo;

// The headless host, counting the outlines it is given.
class OutlineHost final : public NullWindowHost {
 public:
  explicit OutlineHost(NullSystem& desktop) : NullWindowHost(desktop) {}
  void SetWindowRegion(const std::vector<RegionRect>& rects) override {
    NullWindowHost::SetWindowRegion(rects);
    ++regionCalls;
  }

  int regionCalls = 0;
};

// The rectangle in the given 16-byte slot after the header: four 32-bit
// little-endian values.
RegionRect SlotAt(const std::uint8_t* data, std::size_t slot) {
  auto value = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t{data[32 + slot * 16 + at + i]} << (8 * i);
    return static_cast<std::int32_t>(v);
  };
  return {value(0), value(4), value(8), value(12)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string path = fuzz::WriteScratchFile(data, size, "rgn");
  IniProfileStore store;
  const auto folders = MakeFolders();
  const auto pictures = MakePictures();
  NullSystem desktop;
  OutlineHost host(desktop);
  SkinnedWindow window(store, *folders, *pictures, host);
  if (!ApplyWindowRegion(window, path).ok() || host.regionCalls != 1) std::abort();

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto parsed = ParseRegionData(bytes);
  if (host.region != (parsed ? *parsed : std::vector<RegionRect>())) std::abort();
  if (parsed && parsed->empty()) std::abort();
  // The rectangles, in order, are among the 16-byte slots after the
  // 32-byte header.
  const std::size_t slots = size < 32 ? 0 : (size - 32) / 16;
  std::size_t slot = 0;
  for (const RegionRect& rect : host.region) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) std::abort();
    while (slot < slots && SlotAt(data, slot) != rect) ++slot;
    if (slot == slots) std::abort();
    ++slot;
  }
  return 0;
}
