// The whole program for fuzz targets: the main window on the headless host
// and the simulated codec (plugged in), over a scratch copy of the shipped
// program folder made once per process.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/Program.h"
#include "platform/api/Backends.h"
#include "platform/null/NullWindowHost.h"
#include "platform/null/RedirectedFolders.h"
#include "platform/sim/SimulatedDevices.h"

namespace aurivo::fuzz {

// This process's scratch folder with "program" (a copy of the shipped
// folder), "appdata" and "user"; name tells the targets apart.
const std::filesystem::path& ScratchProgramRoot(const char* name);

void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// The shipped pictures do not change between inputs: each file is decoded
// once per process, so the runs spend their time on the window.
class RememberedPictures final : public Pictures {
 public:
  std::uint32_t Load(const std::u16string& path, Picture& picture) override;

 private:
  std::unique_ptr<Pictures> real_ = MakePictures();
  std::map<std::u16string, std::pair<std::uint32_t, Picture>> decoded_;
};

// One run of the program over root.
struct FuzzProgram {
  explicit FuzzProgram(const std::filesystem::path& root);

  // StartUp, FormCreate, FormActivate; false when the start was refused.
  bool Start();
  // A left click on the named control at its centre through the pointer
  // hook, with the pointer moved by dy and back before the release.
  void Click(const char16_t* name, int dy = 0);
  void ShowPage(const char16_t* tab);
  int SkinIndex(const std::u16string& caption) const;
  void Close();

  sim::SimulatedDevices devices;
  std::unique_ptr<ProfileStore> store = MakeProfileStore();
  std::unique_ptr<Folders> realFolders = MakeFolders();
  RedirectedFolders folders;
  std::unique_ptr<DesCipher> cipher = MakeDesCipher();
  NullSystem desktop;
  NullWindowHost host{desktop};
  std::unique_ptr<Program> program;
  TAudioMainForm* form = nullptr;  // the program's main window
};

RememberedPictures& SharedPictures();

// Aborts when a control of form lies outside the coordinate range.
void CheckPlaces(const Form& form);

}  // namespace aurivo::fuzz
