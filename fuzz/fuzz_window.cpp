// A fuzzed "SkinSetting.ini" and a fuzzed "Language.ini" on the whole
// window: the program starts on the headless host and the simulated codec
// over a scratch copy of the shipped program folder whose Graphite skin and
// English language take the two files, then shows every page, drags the
// band, 3D and Mic knobs and a speaker, rotates, switches skin and
// language, saves and loads a profile and closes. The input is the skin
// file, a line "##LANGUAGE##", then the language file (without that line
// the input is the skin file and the language is the shipped one).
//
// Whatever the files hold, nothing may overflow or crash (the sanitizers
// stop the run), and every control's place stays in the coordinate range.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "FuzzProgram.h"
#include "base/FilePath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace aurivo;
  namespace fs = std::filesystem;
  constexpr std::string_view kLanguageMark = "##LANGUAGE##\n";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const fs::path& root = fuzz::ScratchProgramRoot("window");
  const fs::path program = root / "program";
  const std::size_t mark = input.find(kLanguageMark);
  fuzz::WriteBytes(program / "Skins" / "Graphite" / "SkinSetting.ini", input.substr(0, mark));
  const fs::path language = program / "Languages" / "English" / "Language.ini";
  if (mark != std::string_view::npos) {
    fuzz::WriteBytes(language, input.substr(mark + kLanguageMark.size()));
  } else {
    fs::copy_file(fs::path(AURIVO_DATA_DIR) / "Languages" / "English" / "Language.ini", language,
                  fs::copy_options::overwrite_existing);
  }
  std::error_code error;
  fs::remove_all(root / "appdata" / "Aurivo", error);

  fuzz::FuzzProgram run(root);
  if (!run.Start()) return 0;  // a file the program refuses, with its message
  fuzz::CheckPlaces(run.form->form());

  for (const char16_t* tab : {u"PageMicLabel", u"PageVirtual7p1Label", u"PageEffectLabel", u"PageEQLabel"}) {
    run.ShowPage(tab);
  }
  for (const char16_t* knob : {u"EQ60HzSliderImage", u"EQ12000HzSliderImage", u"D3LAlphaSliderImage"}) {
    run.Click(knob, 100000);
  }
  run.Click(u"EQ300HzBarImage");
  run.Click(u"EQS3Image");
  run.Click(u"EQEQENImage");
  run.ShowPage(u"PageMicLabel");
  run.Click(u"MicSliderImage", -100000);
  run.Click(u"MicBarImage");
  run.ShowPage(u"PageVirtual7p1Label");
  run.Click(u"VirtualLImage", 7);
  run.Click(u"VirtualClockwiseImage");
  run.form->TimerTimer();
  run.Click(u"VirtualResetImage");
  fuzz::CheckPlaces(run.form->form());

  // A skin switch away and back, and a language switch, redraw it all.
  if (const int porcelain = run.SkinIndex(u"Porcelain"); porcelain >= 0) run.form->SkinMenuClick(porcelain);
  if (const int graphite = run.SkinIndex(u"Graphite"); graphite >= 0) run.form->SkinMenuClick(graphite);
  run.form->LanguageMenuClick(0);
  fuzz::CheckPlaces(run.form->form());

  // A profile of its own, saved and loaded again.
  run.host.dialogAnswers.push_back(FromFsPath(root / "user" / "p.ini"));
  run.Click(u"Menu1Image");
  run.host.dialogAnswers.push_back(FromFsPath(root / "user" / "p.ini"));
  run.Click(u"Menu2Image");
  fuzz::CheckPlaces(run.form->form());
  run.Close();
  return 0;
}
