// Every caption of the shipped skins and languages can be read: on every
// page a user can open, in every state a button can show, the colour of a
// visible caption stands out from the skin pictures under it by at least
// 4.5 : 1 (the usual contrast rule for normal text), and so does the About
// window's notice line on that window's plain face.
//
// The pictures are composed as the Windows window host draws the form:
// the form's face colour first, then every visible control in component
// order (pictures alpha-blended, stretched to their control or cut at its
// edges, a transparent control's fully opaque picture keyed on its
// bottom-left pixel; bevels as a one-pixel line at their right edge). A
// caption is measured against what lies under it: the pictures drawn
// before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/WideText.h"
#include "skin/Captions.h"
#include "skin/PictureButtons.h"
#include "skin/SkinApplication.h"
#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

constexpr double kMinimumContrast = 4.5;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// The colours Windows gives the system colours the forms use (the window
// host draws with the system's own): button face for the forms' plain
// background, button shadow for the bevel lines.
bool ResolveColor(Color color, Rgb& rgb) {
  if (color >= 0) {
    const auto value = static_cast<std::uint32_t>(color);
    rgb = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
           static_cast<std::uint8_t>((value >> 16) & 0xFF)};
    return true;
  }
  if (color == kColorButtonFace) {
    rgb = {240, 240, 240};
    return true;
  }
  if (color == SystemColor(16)) {  // button shadow
    rgb = {160, 160, 160};
    return true;
  }
  return false;  // a caption left with a system colour: the language gave it none
}

// Relative luminance and contrast ratio as the usual text contrast rule
// defines them (sRGB channels linearised).
double Linear(std::uint8_t channel) {
  const double v = channel / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(Rgb c) {
  static const std::array<double, 256> kLinear = [] {
    std::array<double, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = Linear(static_cast<std::uint8_t>(i));
    return table;
  }();
  return 0.2126 * kLinear[c.r] + 0.7152 * kLinear[c.g] + 0.0722 * kLinear[c.b];
}

double Contrast(Rgb a, Rgb b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string Hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

// The window's pixels as the host paints them, pictures only.
class Canvas {
 public:
  Canvas(int width, int height, Rgb face)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, face) {}

  void DrawPicture(const Control& image) {
    if (!image.picture) return;
    const Picture& picture = *image.picture;
    if (picture.width <= 0 || picture.height <= 0) return;
    int width = image.Width;
    int height = image.Height;
    if (!image.Stretch) {
      width = std::min(picture.width, image.Width);
      height = std::min(picture.height, image.Height);
    }
    if (width <= 0 || height <= 0) return;
    if (picture.rgba.size() < 4 * static_cast<std::size_t>(picture.width) * picture.height) return;
    const std::uint8_t* key = &picture.rgba[4 * static_cast<std::size_t>(picture.width) * (picture.height - 1)];
    const bool keyed = image.Transparent && IsOpaque(picture);
    for (int y = 0; y < height; ++y) {
      const int ty = image.Top + y;
      if (ty < 0 || ty >= height_) continue;
      const int sy = image.Stretch ? y * picture.height / height : y;
      for (int x = 0; x < width; ++x) {
        const int tx = image.Left + x;
        if (tx < 0 || tx >= width_) continue;
        const int sx = image.Stretch ? x * picture.width / width : x;
        const std::uint8_t* in = &picture.rgba[4 * (static_cast<std::size_t>(sy) * picture.width + sx)];
        if (keyed && in[0] == key[0] && in[1] == key[1] && in[2] == key[2]) continue;
        Rgb& out = pixels_[static_cast<std::size_t>(ty) * width_ + tx];
        const unsigned alpha = in[3];
        auto blend = [alpha](std::uint8_t source, std::uint8_t target) {
          return static_cast<std::uint8_t>((source * alpha + target * (255 - alpha) + 127) / 255);
        };
        out = {blend(in[0], out.r), blend(in[1], out.g), blend(in[2], out.b)};
      }
    }
  }

  void DrawBevel(const Control& bevel, Rgb shadow) {
    if (bevel.Width <= 0 || bevel.Height <= 0) return;
    const int x = bevel.Left + bevel.Width - 1;
    if (x < 0 || x >= width_) return;
    for (int y = std::max(0, bevel.Top); y < std::min(height_, bevel.Top + bevel.Height); ++y) {
      pixels_[static_cast<std::size_t>(y) * width_ + x] = shadow;
    }
  }

  // The median colour, by luminance, of the pixels in a control's box
  // inside the window; false when the box lies outside it.
  bool MedianUnder(const Control& control, Rgb& median) const {
    std::vector<Rgb> under;
    for (int y = std::max(0, control.Top); y < std::min(height_, control.Top + control.Height); ++y) {
      for (int x = std::max(0, control.Left); x < std::min(width_, control.Left + control.Width); ++x) {
        under.push_back(pixels_[static_cast<std::size_t>(y) * width_ + x]);
      }
    }
    if (under.empty()) return false;
    auto middle = under.begin() + static_cast<std::ptrdiff_t>(under.size() / 2);
    std::nth_element(under.begin(), middle, under.end(), [](Rgb a, Rgb b) { return Luminance(a) < Luminance(b); });
    median = *middle;
    return true;
  }

 private:
  static bool IsOpaque(const Picture& picture) {
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) {
      if (picture.rgba[i] != 255) return false;
    }
    return true;
  }

  int width_;
  int height_;
  std::vector<Rgb> pixels_;
};

struct Failure {
  std::string where;
  std::string label;
  double ratio;
  std::string colours;
};

std::string Describe(const std::vector<Failure>& failures) {
  std::ostringstream out;
  for (const Failure& f : failures) {
    out << "\n  " << f.where << ", " << f.label << ": contrast " << std::fixed;
    out.precision(2);
    out << f.ratio << " : 1 (" << f.colours << ")";
  }
  return out.str();
}

// Composes form and measures every visible caption against what lies
// under it; each one below the minimum is added to failures.
void CheckCaptions(const Form& form, const std::string& where, std::vector<Failure>& failures,
                   std::set<std::u16string>* measured = nullptr) {
  Rgb face;
  Rgb shadow;
  ASSERT_TRUE(ResolveColor(form.BackgroundColor, face));
  ASSERT_TRUE(ResolveColor(SystemColor(16), shadow));
  Canvas canvas(form.ClientWidth, form.ClientHeight, face);
  for (const Control& control : form.controls) {
    if (!control.Visible) continue;
    switch (control.kind) {
      case ControlKind::kImage: canvas.DrawPicture(control); break;
      case ControlKind::kBevel: canvas.DrawBevel(control, shadow); break;
      case ControlKind::kLabel: {
        if (control.Caption.empty()) break;
        Rgb text;
        Rgb under;
        if (!ResolveColor(control.Font.color, text)) {
          failures.push_back({where, ToUtf8(control.name), 0.0, "no colour of its own"});
          break;
        }
        if (!canvas.MedianUnder(control, under)) break;  // outside the window: never seen
        if (measured != nullptr) measured->insert(control.name);
        const double ratio = Contrast(text, under);
        if (ratio < kMinimumContrast) {
          failures.push_back({where, ToUtf8(control.name), ratio, "text " + Hex(text) + " on " + Hex(under)});
        }
        break;
      }
      default: break;
    }
  }
}

// The states the pictures and captions can show: between them every
// two-state button is drawn off and on and every preset and effect
// button selected and not.
std::vector<ShownSettings> States() {
  std::vector<ShownSettings> states;
  for (int i = 0; i < 5; ++i) {
    ShownSettings s;
    const int on = i % 2;
    s.EqEnabled = s.D3Enabled = s.FbmOn = s.MicBoostOn = s.MicMuteOn = on;
    s.VirtualEnabled = s.RotateClockwise = s.RotateCounterclockwise = on;
    s.LedOn = on;
    s.DeviceActive = on;
    s.CurrentPreset = 1 + i % 4;
    s.CurrentEffect = 1 + i;
    s.MicVolumePercent = 100 * i / 4;
    states.push_back(s);
  }
  return states;
}

// The buttons that show their Down picture and selected colour only while
// pressed, with the page they are on.
struct MomentaryButton {
  int tag;
  int page;
  SkinKey down;
};
constexpr std::array<MomentaryButton, 5> kMomentaryButtons = {{
    {2, 0, SkinKey::Menu1ImageDown},
    {3, 0, SkinKey::Menu2ImageDown},
    {4, 0, SkinKey::Menu3ImageDown},
    {5, 1, SkinKey::EQResetImageDown},
    {48, 4, SkinKey::VirtualResetDownImage},
}};

// The pages a user can open: the shipped layout has no tab for the 3D
// page (5).
constexpr std::array<int, 4> kPages = {1, 2, 3, 4};
constexpr std::array<const char*, 6> kPageNames = {"", "EQ", "Effect", "Mic", "Virtual7.1", "3D"};

class CaptionContrast : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.programFolder = FromUtf8(AURIVO_DATA_DIR) + u"\\";
    window_.SkinFolderName = u"Skins";
    window_.LanguageFolderName = u"Languages";
    ASSERT_TRUE(BuildSkinMenu(*folders_, host_, SkinRootFolder(window_.programFolder, window_.SkinFolderName), u"",
                              window_.skinMenu, window_.SkinCount)
                    .ok());
    BuildLanguageMenu(*store_, *folders_, host_, window_.ProgramConfig(), LanguageRoot(), u"English",
                      window_.languageMenu, window_[MainControl::ListBoxLanguageMap]);
    languages_ = window_[MainControl::ListBoxLanguageMap].Items;
    ASSERT_GE(window_.skinMenu.size(), 2u);
    ASSERT_GE(languages_.size(), 3u);
  }

  std::u16string LanguageRoot() const { return LanguageRootFolder(window_.programFolder, window_.LanguageFolderName); }

  void LoadSkin(const std::u16string& skin) {
    window_.currentSkin = skin;
    ASSERT_TRUE(LoadSkinDescription(*store_, window_.CurrentSkinFolder() + u"SkinSetting.ini", 0, window_.skin).ok());
  }

  void LoadLanguage(const std::u16string& language) {
    window_.currentLanguage = language;
    LoadLanguageFile(*store_, LanguageRoot(), language, 0, window_.MultiLanguage);
  }

  // The caption record shown on a main window label.
  const LABEL_TEXT_DEFINE* RecordOf(const Control& label) {
    for (std::size_t i = 0; i < kLabelKeyCount; ++i) {
      const auto key = static_cast<LabelKey>(i);
      if (InfoOf(key).label != MainControl::kCount && &window_[InfoOf(key).label] == &label) {
        return &window_.MultiLanguage[key];
      }
    }
    return nullptr;
  }

  test::FakeHost host_;
  std::unique_ptr<ProfileStore> store_ = MakeProfileStore();
  std::unique_ptr<Folders> folders_ = MakeFolders();
  std::unique_ptr<Pictures> pictures_ = MakePictures();
  SkinnedWindow window_{*store_, *folders_, *pictures_, host_};
  std::vector<std::u16string> languages_;
};

TEST_F(CaptionContrast, EveryVisibleCaptionOfEveryPageStandsOutFromTheSkin) {
  std::vector<Failure> failures;
  std::set<std::u16string> measured;
  const std::vector<ShownSettings> states = States();
  for (const MenuItem& skinItem : window_.skinMenu) {
    LoadSkin(skinItem.caption);
    for (std::size_t s = 0; s < states.size(); ++s) {
      const ShownSettings& settings = states[s];
      ASSERT_TRUE(ApplySkin(window_, settings).ok());
      for (const std::u16string& language : languages_) {
        LoadLanguage(language);
        ApplyCaptions(window_, settings);
        for (int page : kPages) {
          ShowPage(window_, settings, page);
          const std::string where = ToUtf8(skinItem.caption) + ", " + ToUtf8(language) + ", page " +
                                    kPageNames[static_cast<std::size_t>(page)] + ", state " + std::to_string(s);
          CheckCaptions(window_.form, where, failures, &measured);
        }
      }
    }
  }
  // Every caption of the four pages was seen: all but the idle
  // Synchronization caption, the 3D page's and the About window's.
  std::set<std::u16string> expected;
  for (std::size_t i = 0; i < kLabelKeyCount; ++i) {
    const auto key = static_cast<LabelKey>(i);
    const LabelKeyInfo& info = InfoOf(key);
    if (info.label == MainControl::kCount || info.defaultPage == 5 || key == LabelKey::LabelSync ||
        key == LabelKey::LabelPage3D) {
      continue;
    }
    expected.insert(window_[info.label].name);
  }
  EXPECT_EQ(measured, expected);
  EXPECT_TRUE(failures.empty()) << failures.size() << " caption(s) below " << kMinimumContrast << " : 1"
                                << Describe(failures);
}

TEST_F(CaptionContrast, APressedButtonsCaptionStandsOutFromItsDownPicture) {
  std::vector<Failure> failures;
  const ShownSettings settings;
  for (const MenuItem& skinItem : window_.skinMenu) {
    LoadSkin(skinItem.caption);
    for (const std::u16string& language : languages_) {
      LoadLanguage(language);
      for (const MomentaryButton& button : kMomentaryButtons) {
        ASSERT_TRUE(ApplySkin(window_, settings).ok());
        ApplyCaptions(window_, settings);
        // The page is shown as a tab click shows it: current first.
        window_.currentPage = button.page == 0 ? 1 : button.page;
        ShowPage(window_, settings, window_.currentPage);
        // A press draws the Down picture and the selected colour.
        Control* image = FindImageByTag(window_.form, button.tag);
        Control* label = FindLabelByTag(window_.form, button.tag);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(ApplyPictureEntry(window_, window_.skin[button.down], *image).ok());
        const LABEL_TEXT_DEFINE* record = RecordOf(*label);
        ASSERT_NE(record, nullptr);
        label->Font.color = record->colorDown;
        const std::string where =
            ToUtf8(skinItem.caption) + ", " + ToUtf8(language) + ", " + ToUtf8(image->name) + " pressed";
        CheckCaptions(window_.form, where, failures);
      }
    }
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " caption(s) below " << kMinimumContrast << " : 1"
                                << Describe(failures);
}

TEST_F(CaptionContrast, TheAboutNoticeStandsOutFromTheAboutWindow) {
  std::vector<Failure> failures;
  for (const MenuItem& skinItem : window_.skinMenu) {
    LoadSkin(skinItem.caption);
    for (const std::u16string& language : languages_) {
      LoadLanguage(language);
      Form& about = window_.aboutForm;
      Control& notice = At(about, AboutControl::AboutLabel);
      ApplyLabelText(window_.MultiLanguage[LabelKey::LabelAbout], notice, true, window_.MultiLanguage.global(), host_,
                     window_.vistaOrLater);
      ASSERT_TRUE(
          ApplyPictureEntry(window_, window_.skin[SkinKey::AboutLogoImage], At(about, AboutControl::AboutLogoImage))
              .ok());
      EXPECT_TRUE(notice.Visible && !notice.Caption.empty()) << ToUtf8(language);
      CheckCaptions(about, ToUtf8(skinItem.caption) + ", " + ToUtf8(language) + ", About window", failures);
    }
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " caption(s) below " << kMinimumContrast << " : 1"
                                << Describe(failures);
}

// The measure itself, on small windows: a caption is judged against the
// pictures drawn before it, keyed transparency lets the face show
// through, alpha blends, and the ratio is the rule's.
TEST(CaptionContrastMeasure, JudgesACaptionByThePicturesUnderIt) {
  EXPECT_NEAR(Contrast({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
  EXPECT_NEAR(Contrast({119, 119, 119}, {255, 255, 255}), 4.48, 0.01);

  Form form;
  form.ClientWidth = 40;
  form.ClientHeight = 20;
  auto solid = [](Rgb c, std::uint8_t alpha) {
    auto picture = std::make_shared<Picture>();
    picture->width = 2;
    picture->height = 2;
    picture->rgba.assign(16, alpha);
    for (std::size_t i = 0; i < 16; i += 4) {
      picture->rgba[i] = c.r;
      picture->rgba[i + 1] = c.g;
      picture->rgba[i + 2] = c.b;
    }
    return picture;
  };
  Control dark;
  dark.kind = ControlKind::kImage;
  dark.Left = 0;
  dark.Width = 20;
  dark.Height = 20;
  dark.Stretch = true;
  dark.picture = solid({20, 20, 20}, 255);
  Control keyed = dark;  // fully opaque and transparent: keyed away, the face shows
  keyed.Left = 20;
  keyed.Transparent = true;
  auto label = [](const char16_t* name, int left, Color color) {
    Control c;
    c.kind = ControlKind::kLabel;
    c.name = name;
    c.Caption = u"x";
    c.Left = left;
    c.Width = 20;
    c.Height = 20;
    c.Font.color = color;
    return c;
  };
  form.controls = {dark, keyed, label(u"PaleOnDark", 0, 0x00F0F0F0), label(u"PaleOnFace", 20, 0x00E0E0E0),
                   label(u"DarkOnFace", 20, 0x00202020)};

  std::vector<Failure> failures;
  CheckCaptions(form, "fixture", failures);
  ASSERT_EQ(failures.size(), 1u) << Describe(failures);
  EXPECT_EQ(failures[0].label, "PaleOnFace");
  EXPECT_NEAR(failures[0].ratio, Contrast({224, 224, 224}, {240, 240, 240}), 1e-9);

  // A picture drawn after a caption does not count as under it.
  form.controls = {label(u"DarkOnFace", 0, 0x00202020), dark};
  failures.clear();
  CheckCaptions(form, "fixture", failures);
  EXPECT_TRUE(failures.empty()) << Describe(failures);

  // A half-transparent black picture blends with the face under it:
  // (240 x 127 + 127) / 255 = 120.
  Control veil = dark;
  veil.picture = solid({0, 0, 0}, 128);
  form.controls = {veil, label(u"GreyOnVeil", 0, 0x00808080)};
  failures.clear();
  CheckCaptions(form, "fixture", failures);
  ASSERT_EQ(failures.size(), 1u) << Describe(failures);
  EXPECT_NEAR(failures[0].ratio, Contrast({128, 128, 128}, {120, 120, 120}), 1e-9);
}

}  // namespace
}  // namespace aurivo
