/*
 * Turns a Language.ini into a filled CLanguage and builds the tray menu from which such a file is
 * chosen. Loading runs from the ProfileStore through SplitCommaList to ParseLabelSpec, which fills
 * one label record per key. The key table drives that loop, and its row number, the LabelKey value
 * and the record index are one and the same number. Menu items and list box entries form a second
 * pairing by position, filled together in BuildLanguageMenu and read back in
 * CheckedLanguageFolder. No function here reports a failure: what cannot be read keeps its cleared
 * or default value.
 */
#include "lang/Language.h"

#include <algorithm>
#include <utility>

#include "settings/AppConfig.h"
#include "settings/ProfileValues.h"
#include "ui/AccessibleNames.h"
#include "ui/ValueRanges.h"

namespace aurivo {

namespace {

// Every key of a language file in record order.
const LabelKeyInfo kLabelKeys[] = {
    {u"Main", u"LabelMenu1", 0, MainControl::Menu1Label},
    {u"Main", u"LabelMenu2", 0, MainControl::Menu2Label},
    {u"Main", u"LabelMenu3", 0, MainControl::Menu3Label},
    {u"Main", u"LabelPageEQ", 0, MainControl::PageEQLabel},
    {u"Main", u"LabelPage3D", 0, MainControl::Page3DLabel},
    {u"Main", u"LabelPageEffect", 0, MainControl::PageEffectLabel},
    {u"Main", u"LabelPageMic", 0, MainControl::PageMicLabel},
    {u"Main", u"LabelPageVirtual7ch1", 0, MainControl::PageVirtual7p1Label},
    {u"Main", u"LabelActive", 0, MainControl::DeviceActiveLabel},
    {u"Main", u"LabelUnactive", 0, MainControl::DeviceActiveLabel},
    {u"Main", u"LabelSync", 0, MainControl::SyncLabel},
    {u"Main", u"LabelSetting", 0, MainControl::SettingLabel},
    {u"Main", u"LabelSX", 0, MainControl::SXLabel},
    {u"Main", u"LabelFeatures", 0, MainControl::FeaturesLabel},
    {u"Main", u"LabelCompanyName", 0, MainControl::CompanyNameLabel},
    {u"EQ", u"LabelEQEnable", 1, MainControl::EQEQENLabel},
    {u"EQ", u"LableEQ3DEnable", 1, MainControl::EQ3DENLabel},
    {u"EQ", u"LabelEQReset", 1, MainControl::EQResetLabel},
    {u"EQ", u"LabelEQS1", 1, MainControl::EQS1Label},
    {u"EQ", u"LabelEQS2", 1, MainControl::EQS2Label},
    {u"EQ", u"LabelEQS3", 1, MainControl::EQS3Label},
    {u"EQ", u"LabelEQS4", 1, MainControl::EQS4Label},
    {u"EQ", u"LabelEQ60Hz", 1, MainControl::EQ60HzLabel},
    {u"EQ", u"LabelEQ300Hz", 1, MainControl::EQ300HzLabel},
    {u"EQ", u"LabelEQ1200Hz", 1, MainControl::EQ1200HzLabel},
    {u"EQ", u"LabelEQ3600Hz", 1, MainControl::EQ3600HzLabel},
    {u"EQ", u"LabelEQ12000Hz", 1, MainControl::EQ12000HzLabel},
    {u"3D", u"Label3DEnable", 5, MainControl::D33DENLabel},
    {u"3D", u"Label3DFBM", 5, MainControl::D3FBMLabel},
    {u"3D", u"Label3DReset", 5, MainControl::D3ResetLabel},
    {u"3D", u"Label3DLeftChannel", 5, MainControl::D3LChannelLabel},
    {u"3D", u"Label3DRightChannel", 5, MainControl::D3RChannelLabel},
    {u"3D", u"Label3DConnection", 5, MainControl::D3ConnectLabel},
    {u"Effect", u"LabelEffectNothing", 2, MainControl::EffectNonLabel},
    {u"Effect", u"LabelEffectTheater", 2, MainControl::EffectTheaterLabel},
    {u"Effect", u"LabelEffectBathroom", 2, MainControl::EffectBathroomLabel},
    {u"Effect", u"LabelEffectLivingroom", 2, MainControl::EffectLivingroomLabel},
    {u"Effect", u"LabelEffectStoneGallery", 2, MainControl::EffectStoneGalleryLabel},
    {u"Mic", u"LabelMicBoost", 3, MainControl::MicBoostLabel},
    {u"Mic", u"LabelMicMute", 3, MainControl::MicMuteLabel},
    {u"Mic", u"LabelMicGain", 3, MainControl::MicGainLabel},
    {u"Mic", u"LabelMicValue", 3, MainControl::MicValueLabel},
    {u"Virtual7ch1", u"Label7ch1Enable", 4, MainControl::VirtualENLabel},
    {u"Virtual7ch1", u"LabelVirtualClockwise", 4, MainControl::VirtualClockwiseLabel},
    {u"Virtual7ch1", u"LabelVirtualCounterclockwise", 4, MainControl::VirtualCounterclockwiseLabel},
    {u"Virtual7ch1", u"Label7ch1Reset", 4, MainControl::VirtualResetLabel},
    {u"About", u"LabelAbout", 0, MainControl::kCount},
    {u"Main", u"LabelWarning", 0, MainControl::kCount},
};

// Catches a missing or surplus row, but not two rows swapped; their order has to be kept in step
// with LabelKey by hand.
static_assert(sizeof(kLabelKeys) / sizeof(kLabelKeys[0]) == kLabelKeyCount, "one row per label record");

// Sizes the array each value is split into and caps what ParseLabelSpec reads; the last index, 9,
// is the page.
constexpr std::size_t kLabelFields = 10;

// The first field of a GlobalFont key as a number, -1 when empty or not a
// number.
std::int32_t GlobalNumber(ProfileStore& store, const std::u16string& file, const char16_t* key) {
  // One slot is enough, since only the text before the first comma is used.
  std::array<std::u16string, 1> first;
  SplitCommaList(ReadProfileValue(store, file, u"GlobalFont", key), first);
  std::int32_t value = -1;
  // Because -1 is also the unset mark, a caller cannot tell a key that holds -1 from a missing
  // one.
  if (first[0].empty() || !LanguageInteger(first[0], value)) return -1;
  return value;
}

}  // namespace

// The index is not checked, so kCount must not be passed. LabelActive and LabelUnactive give the
// same control, so the label member does not identify a key uniquely.
const LabelKeyInfo& InfoOf(LabelKey key) { return kLabelKeys[static_cast<std::size_t>(key)]; }

// Afterwards the accessible names are an empty list, not one of table length; positions from the
// name table are valid again only once LoadLanguageFile has resized it.
void CLanguage::Clear() {
  records_ = {};
  global_ = GlobalLabelStyle{};
  trayMenu_ = TrayMenuCaptions{};
  accessibleNames_.clear();
}

// Writes only what the fields give, apart from the page, so a reused record keeps its old values
// and flags unless it was cleared first. For example, "Bass,,255" with default page 1 sets the
// text and colorDown 255 with its flag, leaves colorUp and its flag alone, and ends on page 1.
void ParseLabelSpec(LABEL_TEXT_DEFINE& record, std::span<const std::u16string> fields, std::size_t count,
                    int defaultPage, int oldVersion) {
  // With the smallest of the three, every index below count can be read from fields, whatever
  // count the caller passes.
  count = std::min({count, fields.size(), kLabelFields});
  // Set before the tenth field is tried, so an absent or unreadable page leaves the default
  // standing.
  record.page = defaultPage;
  // Colours and the page are taken as they are; sizes and places are held
  // to their ranges (ui/ValueRanges.h).
  auto asIs = [](std::int64_t value) { return static_cast<std::int32_t>(value); };
  // Returns true only when a value was stored; otherwise field and flag stay untouched. The result
  // lets left and top be shifted only when given, and given is null for the page, which has no
  // flag.
  auto number = [&](std::size_t index, std::int32_t& field, std::uint8_t* given, auto inRange) {
    if (index >= count || fields[index].empty()) return false;
    std::int32_t value = 0;
    if (!LanguageInteger(fields[index], value)) return false;
    field = inRange(value);
    if (given != nullptr) *given = 1;
    return true;
  };
  // Decided by the key's default page, not by the tenth field: a Mic key that moves itself to page
  // 0 is still shifted.
  const bool offset = oldVersion != 0 && defaultPage != 0;
  // The sum is formed in 64 bits, so it cannot overflow before ClampCoordinate brings it into
  // range.
  auto shifted = [](std::int32_t value, int by) { return ClampCoordinate(std::int64_t{value} + by); };

  // Unlike the other fields, an empty text is stored too and has no flag.
  if (count >= 1) record.text = KeepWidth(fields[0], kLabelTextChars);
  number(1, record.colorUp, &record.hasColorUp, asIs);
  number(2, record.colorDown, &record.hasColorDown, asIs);
  if (count >= 4 && !fields[3].empty()) {
    record.fontName = KeepWidth(fields[3], kLabelFontNameChars);
    record.hasFontName = 1;
  }
  number(4, record.fontSize, &record.hasFontSize, ClampFontPoints);
  // If the range allows, an old file's left 10 becomes 402 and its top 20 becomes 124. A left that
  // is not given is not moved, so a cleared record keeps 0 rather than 392.
  if (number(5, record.left, &record.hasLeft, ClampCoordinate) && offset) record.left = shifted(record.left, 392);
  if (number(6, record.top, &record.hasTop, ClampCoordinate) && offset) record.top = shifted(record.top, 104);
  number(7, record.width, &record.hasWidth, ClampExtent);
  number(8, record.height, &record.hasHeight, ClampExtent);
  number(9, record.page, nullptr, asIs);
}

// Nothing is put between the two parts, so programFolder must already end in a separator.
std::u16string LanguageRootFolder(const std::u16string& programFolder, const std::u16string& languageFolderName) {
  return programFolder + languageFolderName + u"\\";
}

void LoadLanguageFile(ProfileStore& store, const std::u16string& languageRoot, const std::u16string& folderName,
                      int oldVersion, CLanguage& language) {
  const std::u16string file = languageRoot + folderName + u"\\Language.ini";
  // Named so that it lives until the function returns and spans every read below; an unnamed
  // temporary would end on this line.
  const HeldProfileFile hold(store, file);
  // Needed before any parsing: fields the new file omits would otherwise keep the previous
  // language's values.
  language.Clear();
  GlobalLabelStyle& global = language.global();
  global.colorUp = GlobalNumber(store, file, u"ColorUp");
  global.colorDown = GlobalNumber(store, file, u"ColorDown");
  // Read whole rather than split, so a comma in a font name survives.
  global.fontName = KeepWidth(ReadProfileValue(store, file, u"GlobalFont", u"Font"), kLabelFontNameChars);
  global.fontSize = ClampFontPoints(GlobalNumber(store, file, u"FontSize"));
  for (std::size_t i = 0; i < kLabelKeyCount; ++i) {
    const LabelKeyInfo& info = kLabelKeys[i];
    // Made afresh for each key, so no piece of the previous value can linger.
    std::array<std::u16string, kLabelFields> fields;
    const std::size_t count = SplitCommaList(ReadProfileValue(store, file, info.section, info.key), fields);
    ParseLabelSpec(language[static_cast<LabelKey>(i)], fields, count, info.defaultPage, oldVersion);
  }
  // The tray menu's captions: a language file of older making has no
  // section for them, and a menu item never goes without a caption.
  TrayMenuCaptions& menu = language.trayMenu();
  for (auto [key, caption] :
       {std::pair{u"Language", &menu.language}, std::pair{u"Skin", &menu.skin}, std::pair{u"Close", &menu.close}}) {
    std::u16string text = KeepWidth(ReadProfileValue(store, file, u"Menu", key), kTrayMenuCaptionChars);
    // Clear has just restored the built-in captions, so skipping an empty text falls back to those
    // and not to the previous language.
    if (!text.empty()) *caption = std::move(text);
  }
  // The names a screen reader reads for pictures without a caption.
  const std::span<const AccessibleNameEntry> table = AccessibleNameTable();
  std::vector<std::u16string>& names = language.accessibleNames();
  // Sized to the table up front, so names[i] belongs to table row i even where a row is skipped.
  names.assign(table.size(), std::u16string{});
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].englishName.empty()) continue;
    const std::u16string section(kAccessibleNamesSection);
    const std::u16string key(table[i].control);
    names[i] = KeepWidth(ReadProfileValue(store, file, section, key), kLabelTextChars);
  }
}

int BuildLanguageMenu(ProfileStore& store, Folders& folders, WindowHost& host, const std::u16string& programConfig,
                      const std::u16string& languageRoot, const std::u16string& currentLanguage,
                      std::vector<MenuItem>& items, Control& listBox) {
  items.clear();
  listBox.Items.clear();
  for (std::u16string& name : folders.SubFolders(languageRoot)) {
    // A longer name does not fit the current language field; such a
    // folder could never be chosen, so it is not offered.
    if (name.empty() || name.size() > kLanguageFolderNameChars) continue;
    // Must come before the next line, which moves name away. Both lists grow in the same pass,
    // after the length test, so item i and folder i stay partners.
    items.push_back({ReadLanguageCaption(store, programConfig, name), name == currentLanguage});
    listBox.Items.push_back(std::move(name));
  }
  const bool anyChecked = std::any_of(items.begin(), items.end(), [](const MenuItem& item) { return item.checked; });
  // currentLanguage itself is not changed by this fallback; CheckedLanguageFolder tells which
  // folder is now marked.
  if (!anyChecked && !items.empty()) items.front().checked = true;
  // Comes after the fallback so the host receives the final check marks; an empty list is handed
  // over as well.
  host.SetTrayMenu(TraySubmenu::kLanguage, items);
  return static_cast<int>(items.size());
}

std::u16string CheckedLanguageFolder(const std::vector<MenuItem>& items, const Control& listBox) {
  // Stops at the shorter list, so a checked item without a folder beside it also yields "".
  for (std::size_t i = 0; i < items.size() && i < listBox.Items.size(); ++i) {
    if (items[i].checked) return listBox.Items[i];
  }
  return {};
}

}  // namespace aurivo
