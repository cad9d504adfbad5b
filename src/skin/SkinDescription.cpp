/*
 * Reads a skin's "SkinSetting.ini" by walking one fixed table of section and key names.
 * LoadSkinDescription fetches and splits each row's value, then either passes it to
 * ParsePictureValue, which tolerates bad numbers, or converts it through StrictItem, which ends
 * the load on one. InfoOf answers from the same table, so the names a key is read under and the
 * names reported for it can't drift apart. The functions at the end are independent of the table:
 * they build the skin folder path, fill the Skin submenu and set the icons.
 */
#include "skin/SkinDescription.h"

#include <algorithm>

#include "settings/ProfileValues.h"
#include "ui/ValueRanges.h"

namespace aurivo {

namespace {

// The keys that are not pictures.
enum class Special {
  // Marks a picture row. Its picture field must then be a real key, because both InfoOf and the
  // loader use it as an array index.
  kNone,
  kBackNotebook,       // read, not used
  kEQSlider,           // top, length
  kEffectPanel,        // read, not used
  kMicPanel,           // read, not used
  kMicSlider,          // top, length
  kMicProgressLength,  // length
  kVirtualPanel,       // read, not used
  kVirtualCenter,      // x, y, radius
};

// One row of the key table. The strings are literals, so the pointers InfoOf copies out of a row
// stay valid for the whole run.
struct KeyRow {
  const char16_t* section;
  const char16_t* key;
  Special special;
  SkinKey picture;  // kCount for a special key
};

// Every key of "SkinSetting.ini" in the order it is read.
const KeyRow kKeyRows[] = {
    {u"Main", u"MainFormImage", Special::kNone, SkinKey::MainFormImage},
    {u"Main", u"CloseImageUp", Special::kNone, SkinKey::CloseImageUp},
    {u"Main", u"CloseImageDown", Special::kNone, SkinKey::CloseImageDown},
    {u"Main", u"MinimizeImageUp", Special::kNone, SkinKey::MinimizeImageUp},
    {u"Main", u"MinimizeImageDown", Special::kNone, SkinKey::MinimizeImageDown},
    {u"Main", u"DeviceActiveImage", Special::kNone, SkinKey::DeviceActiveImage},
    {u"Main", u"Menu1ImageUp", Special::kNone, SkinKey::Menu1ImageUp},
    {u"Main", u"Menu1ImageDown", Special::kNone, SkinKey::Menu1ImageDown},
    {u"Main", u"Menu2ImageUp", Special::kNone, SkinKey::Menu2ImageUp},
    {u"Main", u"Menu2ImageDown", Special::kNone, SkinKey::Menu2ImageDown},
    {u"Main", u"Menu3ImageUp", Special::kNone, SkinKey::Menu3ImageUp},
    {u"Main", u"Menu3ImageDown", Special::kNone, SkinKey::Menu3ImageDown},
    {u"Main", u"LogoImage", Special::kNone, SkinKey::LogoImage},
    {u"Main", u"LedImageUp", Special::kNone, SkinKey::LedImageUp},
    {u"Main", u"LedImageDown", Special::kNone, SkinKey::LedImageDown},
    {u"Main", u"BackNotebook", Special::kBackNotebook, SkinKey::kCount},
    {u"EQ", u"Back_EQImage", Special::kNone, SkinKey::Back_EQImage},
    {u"EQ", u"EQEQENImageUp", Special::kNone, SkinKey::EQEQENImageUp},
    {u"EQ", u"EQEQENImageDown", Special::kNone, SkinKey::EQEQENImageDown},
    {u"EQ", u"EQ3DENImageUp", Special::kNone, SkinKey::EQ3DENImageUp},
    {u"EQ", u"EQ3DENImageDown", Special::kNone, SkinKey::EQ3DENImageDown},
    {u"EQ", u"EQResetImageUp", Special::kNone, SkinKey::EQResetImageUp},
    {u"EQ", u"EQResetImageDown", Special::kNone, SkinKey::EQResetImageDown},
    {u"EQ", u"EQS1ImageUp", Special::kNone, SkinKey::EQS1ImageUp},
    {u"EQ", u"EQS1ImageDown", Special::kNone, SkinKey::EQS1ImageDown},
    {u"EQ", u"EQS2ImageUp", Special::kNone, SkinKey::EQS2ImageUp},
    {u"EQ", u"EQS2ImageDown", Special::kNone, SkinKey::EQS2ImageDown},
    {u"EQ", u"EQS3ImageUp", Special::kNone, SkinKey::EQS3ImageUp},
    {u"EQ", u"EQS3ImageDown", Special::kNone, SkinKey::EQS3ImageDown},
    {u"EQ", u"EQS4ImageUp", Special::kNone, SkinKey::EQS4ImageUp},
    {u"EQ", u"EQS4ImageDown", Special::kNone, SkinKey::EQS4ImageDown},
    {u"EQ", u"EQButtonLineImage1", Special::kNone, SkinKey::EQButtonLineImage1},
    {u"EQ", u"EQButtonLineImage2", Special::kNone, SkinKey::EQButtonLineImage2},
    {u"EQ", u"EQButtonLineImage3", Special::kNone, SkinKey::EQButtonLineImage3},
    {u"EQ", u"EQButtonLineImage4", Special::kNone, SkinKey::EQButtonLineImage4},
    {u"EQ", u"EQButtonLineImage5", Special::kNone, SkinKey::EQButtonLineImage5},
    {u"EQ", u"EQGraduationImage", Special::kNone, SkinKey::EQGraduationImage},
    {u"EQ", u"EQ60HzBarImage", Special::kNone, SkinKey::EQ60HzBarImage},
    {u"EQ", u"EQ300HzBarImage", Special::kNone, SkinKey::EQ300HzBarImage},
    {u"EQ", u"EQ1200HzBarImage", Special::kNone, SkinKey::EQ1200HzBarImage},
    {u"EQ", u"EQ3600HzBarImage", Special::kNone, SkinKey::EQ3600HzBarImage},
    {u"EQ", u"EQ12000HzBarImage", Special::kNone, SkinKey::EQ12000HzBarImage},
    {u"EQ", u"EQ60HzSliderImage", Special::kNone, SkinKey::EQ60HzSliderImage},
    {u"EQ", u"EQ300HzSliderImage", Special::kNone, SkinKey::EQ300HzSliderImage},
    {u"EQ", u"EQ1200HzSliderImage", Special::kNone, SkinKey::EQ1200HzSliderImage},
    {u"EQ", u"EQ3600HzSliderImage", Special::kNone, SkinKey::EQ3600HzSliderImage},
    {u"EQ", u"EQ12000HzSliderImage", Special::kNone, SkinKey::EQ12000HzSliderImage},
    {u"EQ", u"EQSlider", Special::kEQSlider, SkinKey::kCount},
    {u"3D", u"Back_3DImage", Special::kNone, SkinKey::Back_3DImage},
    {u"3D", u"D33DENImageUp", Special::kNone, SkinKey::D33DENImageUp},
    {u"3D", u"D33DENImageDown", Special::kNone, SkinKey::D33DENImageDown},
    {u"3D", u"D3FBMImageUp", Special::kNone, SkinKey::D3FBMImageUp},
    {u"3D", u"D3FBMImageDown", Special::kNone, SkinKey::D3FBMImageDown},
    {u"3D", u"D3ResetImageUp", Special::kNone, SkinKey::D3ResetImageUp},
    {u"3D", u"D3ResetImageDown", Special::kNone, SkinKey::D3ResetImageDown},
    {u"3D", u"D3LChannelImage", Special::kNone, SkinKey::D3LChannelImage},
    {u"3D", u"D3RChannelImage", Special::kNone, SkinKey::D3RChannelImage},
    {u"3D", u"D3ConnectionImage", Special::kNone, SkinKey::D3ConnectionImage},
    {u"3D", u"D3AlphaIndepImage", Special::kNone, SkinKey::D3AlphaIndepImage},
    {u"3D", u"D3AlphaDepImage", Special::kNone, SkinKey::D3AlphaDepImage},
    {u"3D", u"D3AlphaInvImage", Special::kNone, SkinKey::D3AlphaInvImage},
    {u"3D", u"D3BetaIndepImage", Special::kNone, SkinKey::D3BetaIndepImage},
    {u"3D", u"D3BetaDepImage", Special::kNone, SkinKey::D3BetaDepImage},
    {u"3D", u"D3BetaInvImage", Special::kNone, SkinKey::D3BetaInvImage},
    {u"3D", u"D3ButtonLineImage1", Special::kNone, SkinKey::D3ButtonLineImage1},
    {u"3D", u"D3ButtonLineImage2", Special::kNone, SkinKey::D3ButtonLineImage2},
    {u"3D", u"D3LAlphaGraduationImage", Special::kNone, SkinKey::D3LAlphaGraduationImage},
    {u"3D", u"D3LBetaGraduationImage", Special::kNone, SkinKey::D3LBetaGraduationImage},
    {u"3D", u"D3RAlphaGraduationImage", Special::kNone, SkinKey::D3RAlphaGraduationImage},
    {u"3D", u"D3RBetaGraduationImage", Special::kNone, SkinKey::D3RBetaGraduationImage},
    {u"3D", u"D3LAlphaBarImage", Special::kNone, SkinKey::D3LAlphaBarImage},
    {u"3D", u"D3LBetaBarImage", Special::kNone, SkinKey::D3LBetaBarImage},
    {u"3D", u"D3RAlphaBarImage", Special::kNone, SkinKey::D3RAlphaBarImage},
    {u"3D", u"D3RBetaBarImage", Special::kNone, SkinKey::D3RBetaBarImage},
    {u"3D", u"D3LAlphaSliderImage", Special::kNone, SkinKey::D3LAlphaSliderImage},
    {u"3D", u"D3LBetaSliderImage", Special::kNone, SkinKey::D3LBetaSliderImage},
    {u"3D", u"D3RAlphaSliderImage", Special::kNone, SkinKey::D3RAlphaSliderImage},
    {u"3D", u"D3RBetaSliderImage", Special::kNone, SkinKey::D3RBetaSliderImage},
    {u"Effect", u"Back_EffectImage", Special::kNone, SkinKey::Back_EffectImage},
    {u"Effect", u"EffectButtonNonImageUp", Special::kNone, SkinKey::EffectButtonNonImageUp},
    {u"Effect", u"EffectButtonNonImageDown", Special::kNone, SkinKey::EffectButtonNonImageDown},
    {u"Effect", u"EffectButtonTheaterImageUp", Special::kNone, SkinKey::EffectButtonTheaterImageUp},
    {u"Effect", u"EffectButtonTheaterImageDown", Special::kNone, SkinKey::EffectButtonTheaterImageDown},
    {u"Effect", u"EffectButtonBathroomImageUp", Special::kNone, SkinKey::EffectButtonBathroomImageUp},
    {u"Effect", u"EffectButtonBathroomImageDown", Special::kNone, SkinKey::EffectButtonBathroomImageDown},
    {u"Effect", u"EffectButtonLivingroomImageUp", Special::kNone, SkinKey::EffectButtonLivingroomImageUp},
    {u"Effect", u"EffectButtonLivingroomImageDown", Special::kNone, SkinKey::EffectButtonLivingroomImageDown},
    {u"Effect", u"EffectButtonStoneGalleryImageUp", Special::kNone, SkinKey::EffectButtonStoneGalleryImageUp},
    {u"Effect", u"EffectButtonStoneGalleryImageDown", Special::kNone, SkinKey::EffectButtonStoneGalleryImageDown},
    {u"Effect", u"EffectButtonLineImage1", Special::kNone, SkinKey::EffectButtonLineImage1},
    {u"Effect", u"EffectButtonLineImage2", Special::kNone, SkinKey::EffectButtonLineImage2},
    {u"Effect", u"EffectButtonLineImage3", Special::kNone, SkinKey::EffectButtonLineImage3},
    {u"Effect", u"EffectButtonLineImage4", Special::kNone, SkinKey::EffectButtonLineImage4},
    {u"Effect", u"EffectPicNonImage", Special::kNone, SkinKey::EffectPicNonImage},
    {u"Effect", u"EffectPicTheaterImage", Special::kNone, SkinKey::EffectPicTheaterImage},
    {u"Effect", u"EffectPicBathroomImage", Special::kNone, SkinKey::EffectPicBathroomImage},
    {u"Effect", u"EffectPicLivingroomImage", Special::kNone, SkinKey::EffectPicLivingroomImage},
    {u"Effect", u"EffectPicStoneGalleryImage", Special::kNone, SkinKey::EffectPicStoneGalleryImage},
    {u"Effect", u"EffectPanel", Special::kEffectPanel, SkinKey::kCount},
    {u"Mic", u"Back_MicImage", Special::kNone, SkinKey::Back_MicImage},
    {u"Mic", u"MicBoostImageUp", Special::kNone, SkinKey::MicBoostImageUp},
    {u"Mic", u"MicBoostImageDown", Special::kNone, SkinKey::MicBoostImageDown},
    {u"Mic", u"MicMuteImageUp", Special::kNone, SkinKey::MicMuteImageUp},
    {u"Mic", u"MicMuteImageDown", Special::kNone, SkinKey::MicMuteImageDown},
    {u"Mic", u"MicButtonLineImage", Special::kNone, SkinKey::MicButtonLineImage},
    {u"Mic", u"MicPicImage", Special::kNone, SkinKey::MicPicImage},
    {u"Mic", u"MicProgressImage", Special::kNone, SkinKey::MicProgressImage},
    {u"Mic", u"MicGainImage", Special::kNone, SkinKey::MicGainImage},
    {u"Mic", u"MicGraduationImage", Special::kNone, SkinKey::MicGraduationImage},
    {u"Mic", u"MicBarImage", Special::kNone, SkinKey::MicBarImage},
    {u"Mic", u"MicSliderImage", Special::kNone, SkinKey::MicSliderImage},
    {u"Mic", u"MicValueImage", Special::kNone, SkinKey::MicValueImage},
    {u"Mic", u"MicPanel", Special::kMicPanel, SkinKey::kCount},
    {u"Mic", u"MicSlider", Special::kMicSlider, SkinKey::kCount},
    {u"Mic", u"MicProgressLength", Special::kMicProgressLength, SkinKey::kCount},
    {u"Virtual7ch1", u"Back_Virtual7p1Image", Special::kNone, SkinKey::Back_Virtual7p1Image},
    {u"Virtual7ch1", u"VirtualEnableImageUp", Special::kNone, SkinKey::VirtualEnableImageUp},
    {u"Virtual7ch1", u"VirtualEnableImageDown", Special::kNone, SkinKey::VirtualEnableImageDown},
    {u"Virtual7ch1", u"VirtualClockwiseUpImage", Special::kNone, SkinKey::VirtualClockwiseUpImage},
    {u"Virtual7ch1", u"VirtualClockwiseDownImage", Special::kNone, SkinKey::VirtualClockwiseDownImage},
    {u"Virtual7ch1", u"VirtualCounterclockwiseUpImage", Special::kNone, SkinKey::VirtualCounterclockwiseUpImage},
    {u"Virtual7ch1", u"VirtualCounterclockwiseDownImage", Special::kNone, SkinKey::VirtualCounterclockwiseDownImage},
    {u"Virtual7ch1", u"VirtualResetUpImage", Special::kNone, SkinKey::VirtualResetUpImage},
    {u"Virtual7ch1", u"VirtualResetDownImage", Special::kNone, SkinKey::VirtualResetDownImage},
    {u"Virtual7ch1", u"VirtualPicImage", Special::kNone, SkinKey::VirtualPicImage},
    {u"Virtual7ch1", u"VirtualCImage", Special::kNone, SkinKey::VirtualCImage},
    {u"Virtual7ch1", u"VirtualLImage", Special::kNone, SkinKey::VirtualLImage},
    {u"Virtual7ch1", u"VirtualLSImage", Special::kNone, SkinKey::VirtualLSImage},
    {u"Virtual7ch1", u"VirtualLBImage", Special::kNone, SkinKey::VirtualLBImage},
    {u"Virtual7ch1", u"VirtualRBImage", Special::kNone, SkinKey::VirtualRBImage},
    {u"Virtual7ch1", u"VirtualRSImage", Special::kNone, SkinKey::VirtualRSImage},
    {u"Virtual7ch1", u"VirtualRImage", Special::kNone, SkinKey::VirtualRImage},
    {u"Virtual7ch1", u"VirtualSUBImage", Special::kNone, SkinKey::VirtualSUBImage},
    {u"Virtual7ch1", u"VirtualPanel", Special::kVirtualPanel, SkinKey::kCount},
    {u"Virtual7ch1", u"VirtualCenter", Special::kVirtualCenter, SkinKey::kCount},
    {u"About", u"LogoImage", Special::kNone, SkinKey::AboutLogoImage},
};

// Compares names exactly, case included, and gives 0 for any name not listed. The result is more
// than a page number: ParsePictureValue applies the old layout's offset only where it is not 0.
// The numbers do not follow the reading order, since the table holds "3D" (5) before "Effect" (2).
int SectionPage(std::u16string_view section) {
  if (section == u"EQ") return 1;
  if (section == u"Effect") return 2;
  if (section == u"Mic") return 3;
  if (section == u"Virtual7ch1") return 4;
  if (section == u"3D") return 5;
  return 0;  // Main, About
}

// Offsets of the old layout, whose page controls are placed relative to
// the page area at (392, 104).
constexpr int kOldLayoutLeft = 392;
// Also added to the slider tops and the circle's centre, which come from special keys and bypass
// ParsePictureValue.
constexpr int kOldLayoutTop = 104;

// A place moved by the old layout's offset, held to the coordinate range.
std::int32_t Place(std::int32_t value, int by) { return ClampCoordinate(std::int64_t{value} + by); }

// One item of a special key, converted strictly: blanks may lead, then an
// optional sign and decimal digits, nothing else. A missing item is empty
// and fails like any other non-number.
// The error names the file and the key.
struct KeyPlace {
  // A reference, so a KeyPlace must not outlive the file name it was built from. The loader makes
  // a new one for each row and drops it at the end of that row.
  const std::u16string& file;
  const char16_t* section;
  const char16_t* key;
};

// Converts the item at index into value, or returns the error that the caller passes on unchanged.
// No range is applied here; callers clamp the result themselves.
Outcome StrictItem(std::span<const std::u16string> items, std::size_t count, std::size_t index, int& value,
                   const KeyPlace& place) {
  // Checks the index against both the reported count and the real number of slots, so the access
  // stays inside the array even if the count is larger than it.
  const std::u16string text = index < count && index < items.size() ? items[index] : std::u16string();
  // digits is a view into text, which keeps its leading blanks so that the error can quote the
  // item as it was split. Only spaces are skipped here, whereas CLibraryDecimal also skips tabs
  // and line breaks.
  std::u16string_view digits = text;
  while (!digits.empty() && digits.front() == u' ') digits.remove_prefix(1);
  if (!StrictDecimal(digits, value)) return IntegerConversionError(text, place.file, place.section, place.key);
  return {};
}

}  // namespace

// The lookup array is built once, on the first call, and later calls return references into it
// that stay valid. key must be below kCount, as the index is not checked.
const SkinKeyInfo& InfoOf(SkinKey key) {
  static const std::array<SkinKeyInfo, kSkinKeyCount> kInfo = [] {
    std::array<SkinKeyInfo, kSkinKeyCount> info{};
    for (const KeyRow& row : kKeyRows) {
      if (row.special == Special::kNone) {
        // Stored by the row's key and not by its position, so the table may be reordered without
        // breaking the lookup. Special rows have to be skipped before this line because their
        // kCount would index one past the end.
        info[static_cast<std::size_t>(row.picture)] = {row.section, row.key, SectionPage(row.section)};
      }
    }
    return info;
  }();
  return kInfo[static_cast<std::size_t>(key)];
}

// Skips a space and the characters from tab to carriage return, which are the C library's white
// space, and leaves sign, digits and saturation to LenientDecimal. For "\t 42px" the tab and the
// space go first and "42px" is passed on.
int CLibraryDecimal(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || (text.front() >= u'\t' && text.front() <= u'\r'))) {
    text.remove_prefix(1);
  }
  return LenientDecimal(text);
}

// Writes only what the items give and never clears the rest, so the caller must pass a fresh
// entry, as LoadSkinDescription does. Example: items "bg.bmp", "10", "20", "", "40" with section
// page 1 and the old-layout flag set give left 402, top 124, height 40 and page 1, while the width
// stays unset.
void ParsePictureValue(SkinPictureEntry& entry, std::span<const std::u16string> items, std::size_t count,
                       int sectionPage, int oldVersion) {
  // After this cap, testing an index against count alone is enough to keep every access below
  // inside items.
  count = std::min(count, items.size());
  // The section's page is the default. It must be set before the sixth item is looked at, since
  // that item may replace it.
  entry.page = sectionPage;
  if (count >= 1) entry.fileName = KeepWidth(items[0], kSkinFileNameChars);
  // Stores one optional number and marks it as given, which lets a written 0 be told from a
  // missing item. Only an empty item counts as missing: "abc" is read as 0 and still sets the
  // flag. The clamp is a parameter because places and sizes have different ranges.
  auto number = [&](std::size_t index, std::int32_t& field, std::uint8_t& given, auto inRange) {
    if (index < count && !items[index].empty()) {
      field = inRange(CLibraryDecimal(items[index]));
      given = 1;
    }
  };
  number(1, entry.left, entry.hasLeft, ClampCoordinate);
  number(2, entry.top, entry.hasTop, ClampCoordinate);
  number(3, entry.width, entry.hasWidth, ClampExtent);
  number(4, entry.height, entry.hasHeight, ClampExtent);
  // The page is taken as written, without a clamp, and an explicit "0" puts a picture from a paged
  // section on every page.
  if (count >= 6 && !items[5].empty()) entry.page = CLibraryDecimal(items[5]);
  // The test uses the section's page, not entry.page. A picture in "EQ" whose sixth item is 0 is
  // therefore still shifted, and one in "Main" that names page 1 is not.
  if (oldVersion != 0 && sectionPage != 0) {
    // Only a given place is shifted; an unset one stays 0 with its flag clear. The value was
    // clamped when it was read, and Place adds in 64 bits and clamps again, so the sum can neither
    // overflow nor leave the range.
    if (entry.hasLeft) entry.left = Place(entry.left, kOldLayoutLeft);
    if (entry.hasTop) entry.top = Place(entry.top, kOldLayoutTop);
  }
}

// Picture rows cannot fail, so only the strict keys can end the load early, and the rows after the
// failing one are then not read. Unlike the entries, geometry is not cleared at the start: each of
// its fields keeps its earlier value until its own key has been converted.
Outcome LoadSkinDescription(ProfileStore& store, const std::u16string& file, int oldVersion, SkinDescription& skin) {
  // A local object, so it lasts through every read below and ends on the early error returns as
  // well as on success.
  const HeldProfileFile hold(store, file);
  skin.entries = {};
  SkinGeometry& geometry = skin.geometry;
  // With the flag clear both offsets are 0 and Place does nothing but clamp. The special keys that
  // use them all belong to sections with a page of their own, so no test for page 0 is needed as
  // in ParsePictureValue.
  const int oldTop = oldVersion != 0 ? kOldLayoutTop : 0;
  const int oldLeft = oldVersion != 0 ? kOldLayoutLeft : 0;
  for (const KeyRow& row : kKeyRows) {
    const std::u16string value = ReadProfileValue(store, file, row.section, row.key);
    // A value holds at most six items; fresh slots each time, so a short
    // value never sees the items of the key before it.
    std::array<std::u16string, 6> items;
    const std::size_t count = SplitCommaList(value, items);
    int a = 0;
    int b = 0;
    int c = 0;
    const KeyPlace place{file, row.section, row.key};
    switch (row.special) {
      case Special::kNone:
        ParsePictureValue(skin[row.picture], items, count, SectionPage(row.section), oldVersion);
        break;
      // The values of these four keys are fetched and split but not converted, so a missing or
      // malformed one does not stop the load.
      case Special::kBackNotebook:
      case Special::kEffectPanel:
      case Special::kMicPanel:
      case Special::kVirtualPanel: break;
      case Special::kEQSlider:
        if (Outcome o = StrictItem(items, count, 0, a, place); !o.ok()) return o;
        // Stored before the second item is converted, so a bad length ends the load with the new
        // top already in place. Example: "30,120" in the old layout gives top 134 and length 120,
        // because the offset moves places and leaves lengths alone.
        geometry.EqTrackTop = Place(a, oldTop);
        if (Outcome o = StrictItem(items, count, 1, b, place); !o.ok()) return o;
        geometry.EqTrackLength = ClampExtent(b);
        // Copied after the clamp, so the two lengths are equal after each successful read of this
        // key.
        geometry.EqTrackLength3D = geometry.EqTrackLength;
        break;
      case Special::kMicSlider:
        if (Outcome o = StrictItem(items, count, 0, a, place); !o.ok()) return o;
        // Follows the same pattern as the EQ slider, with the vertical offset on the top only.
        geometry.MicTrackTop = Place(a, oldTop);
        if (Outcome o = StrictItem(items, count, 1, b, place); !o.ok()) return o;
        geometry.MicTrackLength = ClampExtent(b);
        break;
      case Special::kMicProgressLength:
        if (Outcome o = StrictItem(items, count, 0, a, place); !o.ok()) return o;
        geometry.MicProgressLength = ClampExtent(a);
        break;
      case Special::kVirtualCenter:
        if (Outcome o = StrictItem(items, count, 0, a, place); !o.ok()) return o;
        // The centre is the one special key that needs both offsets. Example: "100,90,60" in the
        // old layout gives the centre (492, 194) and leaves the radius at 60.
        geometry.VirtualCenterX = Place(a, oldLeft);
        if (Outcome o = StrictItem(items, count, 1, b, place); !o.ok()) return o;
        geometry.VirtualCenterY = Place(b, oldTop);
        if (Outcome o = StrictItem(items, count, 2, c, place); !o.ok()) return o;
        // The old radius has to be saved before the next line overwrites it. Both lines run only
        // once the third item has converted, so a bad radius leaves the pair as it was.
        geometry.PreviousVirtualRadius = geometry.VirtualRadius;
        geometry.VirtualRadius = ClampExtent(c);
        break;
    }
  }
  return {};
}

// Joins the parts as they are, so programFolder must already end with a separator: "C:\App\" and
// "Skin" give "C:\App\Skin\", while "C:\App" would give "C:\AppSkin\". The result ends with a
// separator too, ready for a skin's name to be appended.
std::u16string SkinRootFolder(const std::u16string& programFolder, const std::u16string& skinFolderName) {
  return programFolder + skinFolderName + u"\\";
}

// The list and the count are reset before the folder is checked, so after the missing-folder error
// the caller holds an empty list and 0. The host's menu is not touched in that case.
Outcome BuildSkinMenu(Folders& folders, WindowHost& host, const std::u16string& skinRoot,
                      const std::u16string& currentSkin, std::vector<MenuItem>& items, int& SkinCount) {
  items.clear();
  SkinCount = 0;
  if (!folders.FolderExists(skinRoot)) {
    return PlatformError{ErrorKind::kFolderMissing, u"The skin folder " + skinRoot + u" does not exist"};
  }
  bool ticked = false;
  for (std::u16string& name : folders.SubFolders(skinRoot)) {
    // An exact comparison, case included, so a current skin "blue" does not match a folder "Blue".
    // It must come before the push below, which moves the name away.
    const bool current = name == currentSkin;
    ticked = ticked || current;
    items.push_back({std::move(name), current});
  }
  // Covers a current skin that is not among the folders. Only the tick changes; currentSkin is
  // constant here, so the caller's setting still holds the old name. The empty test is needed
  // because front() is undefined on an empty vector.
  if (!ticked && !items.empty()) items.front().checked = true;
  // Also reached with an empty list, so the submenu is handed over even when the root has no
  // sub-folders.
  host.SetTrayMenu(TraySubmenu::kSkin, items);
  SkinCount = static_cast<int>(items.size());
  return {};
}

// A non-zero result from the host counts as failure. The application icon is tried first, and if
// it fails the tray icon is not attempted; if only the tray icon fails, the application icon has
// already been set. Both cases return the same error, so the caller cannot tell them apart.
Outcome LoadApplicationIcons(WindowHost& host, const std::u16string& iconFile) {
  if (host.SetApplicationIcon(iconFile) != 0 || host.SetTrayIcon(iconFile) != 0) {
    return PlatformError{ErrorKind::kFileOpen, u"Cannot load the icon " + iconFile};
  }
  return {};
}

}  // namespace aurivo
