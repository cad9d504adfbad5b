// Host cost of the sound features on the simulated codec: the 20 ms
// timer's rotation tick (one rotation step of the eight speaker pictures,
// the layout computed from their new places, one speaker-layout request),
// one equaliser band drag step, one recorded buffer of the level meter,
// and one profile save and load.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device/DeviceDiscovery.h"
#include "device/DriverChannel.h"
#include "platform/api/Backends.h"
#include "platform/null/NullWindowHost.h"
#include "platform/sim/SimCodec.h"
#include "skin/EqSliders.h"
#include "skin/SkinnedWindow.h"
#include "sound/CodecCommands.h"
#include "sound/MicPage.h"
#include "sound/Profiles.h"
#include "sound/SoundSettings.h"
#include "platform/sim/SimAudio.h"
#include "base/FilePath.h"
#include <filesystem>
#include "sound/VirtualSpeakers.h"

namespace aurivo {
namespace {

// The rotation tick asks nothing of the window system; this host answers
// with fixed values.
// The headless host on a desktop of its own.
class QuietHost final {
 public:
  operator WindowHost&() { return host_; }  // NOLINT: used where a host is expected

 private:
  NullSystem desktop_;
  NullWindowHost host_{desktop_};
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

// The simulated codec plugged in and opened, with a window whose sliders
// have the shipped skins' tracks.
struct World {
  World() {
    codec.Plug();
    window.skin.geometry.EqTrackTop = 147;
    window.skin.geometry.EqTrackLength = 120;
    window.skin.geometry.MicProgressLength = 203;
    OpenDevice(device, *bus, driver, sim::kHardwareId);
    settings.EqEnabled = 1;
  }

  sim::SimCodec codec;
  sim::SimAudio audio{codec};
  std::unique_ptr<HidBus> bus = codec.MakeHidBus();
  std::unique_ptr<DriverPort> port = codec.MakeDriverPort();
  DriverChannel driver{*port};
  ActiveDevice device;
  SoundSettings settings;
  std::unique_ptr<ProfileStore> store = MakeProfileStore();
  std::unique_ptr<Folders> folders = MakeFolders();
  std::unique_ptr<Pictures> pictures = MakePictures();
  QuietHost host;
  SkinnedWindow window{*store, *folders, *pictures, host};
  SoundContext context{*bus, driver, device, settings, window};
};

// One mouse move over the 12000 Hz slider: its code read from its place,
// the band command with its inner equaliser switch, the preset slot stored
// and all five sliders placed.
void BM_EqBandDragStep(benchmark::State& state) {
  World world;
  Control& slider = world.window[MainControl::EQ12000HzSliderImage];
  int step = 0;
  for (auto _ : state) {
    slider.Top = 147 + (step++ % 120);
    benchmark::DoNotOptimize(ApplyEqBand(world.context, 4, BandCodeOfSlider(world.window, 4)));
    StorePresetSlot(world.context, 0);
    benchmark::DoNotOptimize(ShowPreset(world.context, 0).ok());
    world.codec.ClearWireLog();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EqBandDragStep);

// One 400-byte recording buffer measured into the level bar.
void BM_MicDataBuffer(benchmark::State& state) {
  World world;
  const auto mic = world.audio.MakeMicControl();
  const auto wave = world.audio.MakeWaveIn();
  LevelMeter meter(*wave);
  MicContext context{*mic, meter, world.device, world.settings, world.window};
  meter.StartMicMeter();
  world.audio.signal = sim::WaveSignal::kSquare;
  for (auto _ : state) {
    if (!OnMicData(context, world.audio.DeliverBuffer())) {
      state.SkipWithError("the buffer was not measured");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MicDataBuffer);

// A profile written and read back (through the files, as at exit and start).
void BM_ProfileSaveAndLoad(benchmark::State& state) {
  World world;
  if (!InitEqPresets(world.context).ok()) {
    state.SkipWithError("the presets did not initialise");
    return;
  }
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "aurivo-bench-profile.ini";
  const std::u16string path = FromFsPath(file);
  for (auto _ : state) {
    SaveProfile(world.context, world.context.window.store, path);
    if (!LoadProfile(world.context, world.context.window.store, path).ok()) {
      state.SkipWithError("the profile did not load");
      break;
    }
    world.codec.ClearWireLog();
  }
  std::error_code error;
  std::filesystem::remove(file, error);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileSaveAndLoad);

}  // namespace
}  // namespace aurivo
