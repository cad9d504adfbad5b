// One copy of the whole program on the headless host and the simulated
// codec, started on a copy of the shipped data, with helpers that press
// keys and click and drag controls as a host reports them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AudioMainForm.h"
#include "base/FilePath.h"
#include "platform/api/Backends.h"
#include "platform/null/NullWindowHost.h"
#include "platform/null/RedirectedFolders.h"
#include "platform/sim/SimulatedDevices.h"
#include "support/TempDir.h"
#include "ui/FocusModel.h"
#include "ui/MainFormLayout.h"

namespace aurivo::test {

// One copy of the program started on a copy of the shipped data, with
// the codec plugged in or not.
class ProgramSession {
 public:
  explicit ProgramSession(bool plugged) {
    std::filesystem::copy(AURIVO_DATA_DIR, dir_.path() / "program", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir_.path() / "appdata");
    if (plugged) codec.Plug();
    form = std::make_unique<TAudioMainForm>(system_, devices_.services());
    started = form->StartUp().ok();
    form->FormCreate();
    form->FormActivate();
    codec.ClearWireLog();
  }

  Control& operator[](MainControl id) { return form->window()[id]; }
  Form& model() { return form->form(); }
  std::vector<std::u16string> Order() {
    std::vector<std::u16string> names;
    for (std::size_t index : FocusOrder(model())) names.push_back(model().controls[index].name);
    return names;
  }
  void Press(Key key, KeyModifiers modifiers = {}) { form->KeyPressed(key, modifiers); }
  void Tabs(int count) {
    for (int i = 0; i < count; ++i) Press(Key::kTab);
  }
  // Tab until the control has the focus; false when the walk never
  // reaches it.
  bool FocusOn(const Control& control) {
    for (std::size_t i = 0; i <= model().controls.size(); ++i) {
      if (FocusedControl(model()) == &control) return true;
      Press(Key::kTab);
    }
    return false;
  }
  // A left click as a host reports it: the hook at the control's centre,
  // then the control's press and release.
  void Click(Control& control) {
    host.MovePointerTo(control.Left + control.Width / 2, control.Top + control.Height / 2);
    form->HandleAppMessage(PointerMessage::kLeftPress);
    form->MouseDown(&control, MouseButton::kLeft);
    form->HandleAppMessage(PointerMessage::kLeftRelease);
    form->MouseUp(&control, MouseButton::kLeft);
  }
  // A drag of control by (dx, dy), pressed at its centre.
  void Drag(Control& control, int dx, int dy) {
    const int x = control.Left + control.Width / 2;
    const int y = control.Top + control.Height / 2;
    host.MovePointerTo(x, y);
    form->HandleAppMessage(PointerMessage::kLeftPress);
    form->MouseDown(&control, MouseButton::kLeft);
    host.MovePointerTo(x + dx, y + dy);
    form->HandleAppMessage(PointerMessage::kMove);
    form->HandleAppMessage(PointerMessage::kLeftRelease);
    form->MouseUp(&control, MouseButton::kLeft);
  }
  const std::vector<std::string>& wire() const { return codec.wireLog(); }

 private:
  TempDir dir_;
  sim::SimulatedDevices devices_;

 public:
  sim::SimCodec& codec = devices_.codec;

 private:
  std::unique_ptr<ProfileStore> store_ = MakeProfileStore();
  std::unique_ptr<Folders> realFolders_ = MakeFolders();
  RedirectedFolders folders_{*realFolders_, FromFsPath(dir_.path() / "program") + u"/",
                             FromFsPath(dir_.path() / "appdata"), FromFsPath(dir_.path())};
  std::unique_ptr<DesCipher> cipher_ = MakeDesCipher();
  std::unique_ptr<Pictures> pictures_ = MakePictures();
  NullSystem desktop_;

 public:
  NullWindowHost host{desktop_};

 private:
  SystemServices system_{*store_, folders_, *cipher_, *pictures_, host, host};

 public:
  std::unique_ptr<TAudioMainForm> form;
  bool started = false;
};

}  // namespace aurivo::test
