// Host cost of the codec command sequences on the simulated codec: every
// sequence enumerates the bus, opens the interface, queries the report
// lengths per report, ends with the idle report and closes.
#include <benchmark/benchmark.h>

#include "device/HidChannel.h"
#include "platform/sim/SimCodec.h"

namespace aurivo {
namespace {

void BM_WriteRegisterSequence(benchmark::State& state) {
  sim::SimCodec codec;
  codec.Plug();
  auto bus = codec.MakeHidBus();
  std::uint8_t value = 0;
  for (auto _ : state) {
    auto device = OpenHidDevice(*bus, sim::kVendorId, sim::kProductId);
    benchmark::DoNotOptimize(WriteCodecRegister(*device, 0x0122, value++));
    benchmark::DoNotOptimize(SendIdleReport(*device));
    device.reset();
    codec.ClearWireLog();
  }
}
BENCHMARK(BM_WriteRegisterSequence);

void BM_ReadModifyWriteSequence(benchmark::State& state) {
  sim::SimCodec codec;
  codec.Plug();
  auto bus = codec.MakeHidBus();
  for (auto _ : state) {
    auto device = OpenHidDevice(*bus, sim::kVendorId, sim::kProductId);
    std::uint8_t value = 0;
    benchmark::DoNotOptimize(ReadCodecRegister(*device, 0x0129, value));
    benchmark::DoNotOptimize(WriteCodecRegister(*device, 0x0129, static_cast<std::uint8_t>(value ^ 0x80)));
    benchmark::DoNotOptimize(SendIdleReport(*device));
    device.reset();
    codec.ClearWireLog();
  }
}
BENCHMARK(BM_ReadModifyWriteSequence);

}  // namespace
}  // namespace aurivo

BENCHMARK_MAIN();
