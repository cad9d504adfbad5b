// Host cost of the 20 ms timer's rotation tick on the simulated codec: one
// rotation step of the eight speaker pictures, the layout computed from
// their new places, and one speaker-layout request through the driver
// channel (open, request, close).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/DeviceDiscovery.h"
#include "device/DriverChannel.h"
#include "platform/Backends.h"
#include "platform/api/WindowHost.h"
#include "platform/sim/SimCodec.h"
#include "skin/SkinnedWindow.h"
#include "sound/SoundSettings.h"
#include "sound/VirtualSpeakers.h"

namespace aurivo {
namespace {

// The rotation tick asks nothing of the window system; this host answers
// with fixed values.
class QuietHost final : public WindowHost {
 public:
  TextExtent MeasureText(const FontSpec&, std::u16string_view, int) override { return {}; }
  int ScreenPixelsPerInch() override { return 96; }
  void SetWindowRegion(const std::vector<RegionRect>&) override {}
  void SetClientSize(int, int) override {}
  std::uint32_t SetApplicationIcon(const std::u16string&) override { return 0; }
  std::uint32_t SetTrayIcon(const std::u16string&) override { return 0; }
  void SetTrayMenu(TraySubmenu, const std::vector<MenuItem>&) override {}
  bool ShowSaveDialog(const std::u16string&, const std::u16string&, const std::u16string&,
                      std::u16string&) override {
    return false;
  }
  bool ShowOpenDialog(const std::u16string&, const std::u16string&, std::u16string&) override { return false; }
};

// The range argument is the direction: 1 clockwise, 0 counter-clockwise.
void BM_RotationTick(benchmark::State& state) {
  sim::SimCodec codec;
  codec.Plug();
  const auto bus = codec.MakeHidBus();
  const auto port = codec.MakeDriverPort();
  DriverChannel driver(*port);
  driver.SetDriverDevicePath(sim::kVendorId, sim::kProductId);
  ActiveDevice device;
  device.DeviceActive = 1;
  SoundSettings settings;
  settings.VirtualEnabled = 1;

  const auto store = MakeProfileStore();
  const auto folders = MakeFolders();
  const auto pictures = MakePictures();
  QuietHost host;
  SkinnedWindow window(*store, *folders, *pictures, host);
  // The shipped skins' speaker circle.
  window.skin.geometry.VirtualCenterX = 580;
  window.skin.geometry.VirtualCenterY = 269;
  window.skin.geometry.VirtualRadius = 95;

  SoundContext context{*bus, driver, device, settings, window};
  if (ResetSpeakerLayout(context) != 0) {
    state.SkipWithError("the reset layout was not sent");
    return;
  }
  settings.RotateClockwise = state.range(0) == 1 ? 1 : 0;
  settings.RotateCounterclockwise = state.range(0) == 1 ? 0 : 1;
  codec.ClearWireLog();

  for (auto _ : state) {
    OnRotationTick(context);
    // Exactly one layout request per tick; the log is emptied so it does
    // not grow over millions of ticks.
    if (codec.wireLog().size() != 1) {
      state.SkipWithError("the tick did not send one layout request");
      break;
    }
    codec.ClearWireLog();
  }
  benchmark::DoNotOptimize(codec.speakerValues());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RotationTick)->ArgName("clockwise")->Arg(1)->Arg(0);

}  // namespace
}  // namespace aurivo
