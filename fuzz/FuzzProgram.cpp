/*
 * Runs the whole program without a screen, for fuzz targets to drive. ScratchProgramRoot prepares
 * the folders once, FuzzProgram builds the program over them with simulated devices and the shared
 * picture cache, and Start comes before the input. Click and ShowPage then feed the form pointer
 * events at named controls, and a name that is not found aborts the process.
 */
#include "FuzzProgram.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

#include "base/FilePath.h"
#include "ui/Form.h"
#include "ui/ValueRanges.h"

namespace aurivo::fuzz {

namespace fs = std::filesystem;

const fs::path& ScratchProgramRoot(const char* name) {
  // The static is set on the first call only, so later calls get the same root whatever name they
  // pass.
  static const fs::path kRoot = [name] {
    const fs::path root = fs::temp_directory_path() / ("aurivo-fuzz-" + std::to_string(::getpid()) + "-" + name);
    std::error_code error;
    // Clears what an earlier process with the same id may have left; the error is ignored, as
    // usually there is nothing to remove.
    fs::remove_all(root, error);
    fs::create_directories(root / "appdata");
    fs::create_directories(root / "user");
    fs::copy(AURIVO_DATA_DIR, root / "program", fs::copy_options::recursive);
    return root;
  }();
  return kRoot;
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t RememberedPictures::Load(const std::u16string& path, Picture& picture) {
  auto found = decoded_.find(path);
  if (found == decoded_.end()) {
    Picture fresh;
    const std::uint32_t result = real_->Load(path, fresh);
    // Failures are remembered as well, so a file that did not load is not tried again.
    found = decoded_.emplace(path, std::make_pair(result, std::move(fresh))).first;
  }
  // On failure the caller's picture stays untouched.
  if (found->second.first == kPictureOk) picture = found->second.second;
  return found->second.first;
}

RememberedPictures& SharedPictures() {
  static RememberedPictures pictures;
  return pictures;
}

// folders refers to realFolders, which must therefore be declared before it in the struct.
FuzzProgram::FuzzProgram(const fs::path& root)
    : folders(*realFolders, FromFsPath(root / "program") + u"/", FromFsPath(root / "appdata"),
              FromFsPath(root / "user")) {
  // The codec is plugged in before the program is built, so it is present from the start.
  devices.codec.Plug();
  program = std::make_unique<Program>(
      ProgramParts{SystemServices{*store, folders, *cipher, SharedPictures(), host, host}, devices.services()});
  form = &program->form();
}

bool FuzzProgram::Start() { return program->Start().ok(); }

void FuzzProgram::Click(const char16_t* name, int dy) {
  Control* control = FindControlByName(form->form(), name);
  if (control == nullptr) std::abort();
  const int x = control->Left + control->Width / 2;
  const int y = control->Top + control->Height / 2;
  host.MovePointerTo(x, y);
  form->HandleAppMessage(PointerMessage::kLeftPress);
  form->MouseDown(control, MouseButton::kLeft);
  // With dy = 10 the pointer goes to y + 10, y - 10 and y + 5, so the release comes off the
  // centre; with 0 all three moves stay on it.
  for (int move : {dy, -dy, dy / 2}) {
    host.MovePointerTo(x, y + move);
    form->HandleAppMessage(PointerMessage::kMove);
  }
  form->HandleAppMessage(PointerMessage::kLeftRelease);
  form->MouseUp(control, MouseButton::kLeft);
}

void FuzzProgram::ShowPage(const char16_t* tab) {
  Control* label = FindControlByName(form->form(), tab);
  if (label == nullptr) std::abort();
  form->MouseDown(label, MouseButton::kLeft);
}

int FuzzProgram::SkinIndex(const std::u16string& caption) const {
  for (std::size_t i = 0; i < host.skinMenu.size(); ++i) {
    if (host.skinMenu[i].caption == caption) return static_cast<int>(i);
  }
  return -1;
}

void FuzzProgram::Close() {
  host.CloseWindow();
  program->End();
}

void CheckPlaces(const Form& form) {
  for (const Control& control : form.controls) {
    // The limits themselves are allowed, and only the top left corner is tested, not the far
    // edges.
    if (control.Left < kMinCoordinate || control.Left > kMaxCoordinate || control.Top < kMinCoordinate ||
        control.Top > kMaxCoordinate) {
      std::abort();
    }
  }
}

}  // namespace aurivo::fuzz
