// The values of a sound profile as LoadProfile applies them: the fuzzed
// file is the last profile the program starts with (a damaged key is
// skipped), then the same file through the Load button (the first value
// that is not an integer stops the load with its message), on the whole
// program with the simulated codec. Every switch must come out 0 or 1, the
// effect 1 to 5, every place in the coordinate range; a save of what was
// loaded must load back to the same bands, switches and effect.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "FuzzProgram.h"
#include "base/FilePath.h"
#include "ui/Form.h"

namespace {

using namespace aurivo;

void CheckSettings(const SoundSettings& s) {
  if (s.EqEnabled > 1 || s.VirtualEnabled > 1 || (s.LedOn != 0 && s.LedOn != 1)) std::abort();
  if (s.CurrentEffect < 1 || s.CurrentEffect > 5 || s.CurrentPreset < 1 || s.CurrentPreset > 4) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const fs::path& root = fuzz::ScratchProgramRoot("profile");
  fs::create_directories(root / "appdata" / "Aurivo");
  fuzz::WriteBytes(root / "appdata" / "Aurivo" / "LastProfile.ini", input);
  fuzz::WriteBytes(root / "user" / "fuzzed.ini", input);

  fuzz::FuzzProgram run(root);
  if (!run.Start()) std::abort();  // the shipped program folder always starts
  CheckSettings(run.form->settings());
  fuzz::CheckPlaces(run.form->form());

  run.host.dialogAnswers.push_back(FromFsPath(root / "user" / "fuzzed.ini"));
  run.Click(u"Menu2Image");
  CheckSettings(run.form->settings());
  fuzz::CheckPlaces(run.form->form());

  // What is loaded saves and loads back unchanged.
  run.host.dialogAnswers.push_back(FromFsPath(root / "user" / "saved.ini"));
  run.Click(u"Menu1Image");
  const SoundSettings saved = run.form->settings();
  run.host.dialogAnswers.push_back(FromFsPath(root / "user" / "saved.ini"));
  run.Click(u"Menu2Image");
  const SoundSettings& again = run.form->settings();
  for (int slot = 0; slot < 4; ++slot) {
    // The bands round-trip; a slot's flag bits follow the record it is
    // packed from, as the load packs them.
    if (UnpackPresetSlot(again.ConfigImage, slot).Bands != UnpackPresetSlot(saved.ConfigImage, slot).Bands) {
      std::abort();
    }
  }
  if (again.EqEnabled != saved.EqEnabled || again.CurrentEffect != saved.CurrentEffect ||
      again.VirtualEnabled != saved.VirtualEnabled || again.LedOn != saved.LedOn) {
    std::abort();
  }
  run.Close();
  return 0;
}
