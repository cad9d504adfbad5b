#include "data/CaptionFit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "base/WideText.h"
#include "lang/Language.h"
#include "platform/api/Backends.h"
#include "platform/null/NullWindowHost.h"
#include "skin/Captions.h"
#include "skin/SkinnedWindow.h"

namespace aurivo::test {

namespace {

int Scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

// One caption on its label, measured as drawn at scale.
void Measure(WindowHost& measurer, const Control& label, double scale, const std::string& language,
             CaptionFitReport& report) {
  if (!label.Visible || label.Caption.empty() || label.AutoSize) return;
  FontSpec font = label.Font;
  font.height = Scaled(font.height, scale);
  const int boxWidth = Scaled(label.Width, scale);
  const int boxHeight = Scaled(label.Height, scale);
  const int room = boxWidth - 2 * Scaled(kCaptionMargin, scale);
  const TextExtent extent = measurer.MeasureText(font, label.Caption, label.WordWrap ? room : 0);
  ++report.measured;
  if (extent.width > room || extent.height > boxHeight) {
    report.misfits.push_back({language, ToUtf8(label.name), ToUtf8(label.Caption), extent, boxWidth, boxHeight});
  }
}

}  // namespace

CaptionFitReport MeasureShippedCaptions(WindowHost& measurer, const std::u16string& programFolder, double scale) {
  // The window is laid out as the program lays it out, in 96-DPI units on
  // the headless host; only the measuring is the real host's. The boxes
  // come from the language files, so one look serves every language.
  NullSystem desktop;
  NullWindowHost layoutHost(desktop);
  std::unique_ptr<ProfileStore> store = MakeProfileStore();
  std::unique_ptr<Folders> folders = MakeFolders();
  std::unique_ptr<Pictures> pictures = MakePictures();
  SkinnedWindow window(*store, *folders, *pictures, layoutHost);
  window.programFolder = programFolder;
  window.LanguageFolderName = u"Languages";
  const std::u16string root = LanguageRootFolder(window.programFolder, window.LanguageFolderName);
  BuildLanguageMenu(*store, *folders, layoutHost, window.ProgramConfig(), root, u"", window.languageMenu,
                    window[MainControl::ListBoxLanguageMap]);

  CaptionFitReport report;
  for (const std::u16string& language : window[MainControl::ListBoxLanguageMap].Items) {
    LoadLanguageFile(*store, root, language, 0, window.MultiLanguage);
    // With and without a device (the device label's two captions), on
    // every page, the 3D page's parked captions included.
    for (int device : {0, 1}) {
      ShownSettings settings;
      settings.DeviceActive = device;
      ApplyCaptions(window, settings);
      for (int page = 1; page <= 5; ++page) {
        ShowPage(window, settings, page);
        for (std::size_t i = 0; i < kLabelKeyCount; ++i) {
          // Each caption once: an every-page caption on the first page.
          const LabelKeyInfo& info = InfoOf(static_cast<LabelKey>(i));
          if (info.label == MainControl::kCount || std::max(info.defaultPage, 1) != page) continue;
          Measure(measurer, window[info.label], scale, ToUtf8(language), report);
        }
      }
    }
    Control& notice = At(window.aboutForm, AboutControl::AboutLabel);
    ApplyLabelText(window.MultiLanguage[LabelKey::LabelAbout], notice, true, window.MultiLanguage.global(), layoutHost,
                   window.vistaOrLater);
    Measure(measurer, notice, scale, ToUtf8(language), report);
  }
  return report;
}

std::string Describe(const std::vector<CaptionMisfit>& misfits) {
  std::ostringstream out;
  for (const CaptionMisfit& m : misfits) {
    out << "\n  " << m.language << ", " << m.label << " \"" << m.text << "\": text " << m.extent.width << " x "
        << m.extent.height << " in a box of " << m.boxWidth << " x " << m.boxHeight;
  }
  return out.str();
}

}  // namespace aurivo::test
