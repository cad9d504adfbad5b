/*
 * Puts the language's captions, colours, fonts and places on the main window's labels and decides
 * what each page shows. ApplyCaptions walks two tables of rows and hands each to ApplyLabelText,
 * which merges the language record, the global style and the label's present font. ShowPage walks
 * the same tables and sets visibility alone. ApplyLabelText shows a label with text whatever its
 * page, so ShowPage has to run after ApplyCaptions for the page filter to hold.
 */
#include "skin/Captions.h"

#include <cmath>
#include <string>

#include "base/WideText.h"
#include "skin/SkinApplication.h"
#include "ui/ValueRanges.h"

namespace aurivo {

namespace {

// The literal text "(null)" counts as no text, for captions and for picture file names alike.
bool IsGivenText(const std::u16string& text) { return !text.empty() && text != u"(null)"; }

// A record page of 0 means the item belongs to every page; otherwise the numbers must match.
bool ShownOn(const std::u16string& text, int recordPage, int page) {
  return IsGivenText(text) && (recordPage == 0 || recordPage == page);
}

// One label of ApplyCaptions and when it shows its selected state.
enum class Selected {
  // The enumerators are used as tags and compared by name in IsSelected, so their order carries no
  // meaning; page 5 simply follows the order of the tabs.
  kNever,
  kPage1,
  kPage5,
  kPage2,
  kPage3,
  kPage4,
  kEqEnabled,
  kD3Enabled,
  kPreset1,
  kPreset2,
  kPreset3,
  kPreset4,
  kFbm,
  kEffect1,
  kEffect2,
  kEffect3,
  kEffect4,
  kEffect5,
  kMicBoost,
  kMicMute,
  kVirtual,
  kClockwise,
  kCounterclockwise,
};

// Ties a language record to the condition under which its label takes the selected colour; the
// label itself is found through InfoOf.
struct CaptionRow {
  LabelKey record;
  Selected selected;
};

using L = LabelKey;

// The page tabs, then (after the tab chain) everything else, in the order
// the captions are put on. The device label takes LabelActive or
// LabelUnactive by the device state.
const CaptionRow kTabs[] = {
    {L::LabelMenu1, Selected::kNever},   {L::LabelMenu2, Selected::kNever},
    {L::LabelMenu3, Selected::kNever},   {L::LabelPageEQ, Selected::kPage1},
    {L::LabelPage3D, Selected::kPage5},  {L::LabelPageEffect, Selected::kPage2},
    {L::LabelPageMic, Selected::kPage3}, {L::LabelPageVirtual7ch1, Selected::kPage4},
};

// Two rows share kD3Enabled, so both 3D switches change colour together. A new label needs a row
// here or in kTabs to get both its caption and its page visibility.
const CaptionRow kAfterTabs[] = {
    {L::LabelSX, Selected::kNever},
    {L::LabelSync, Selected::kNever},
    {L::LabelSetting, Selected::kNever},
    {L::LabelFeatures, Selected::kNever},
    {L::LabelCompanyName, Selected::kNever},
    {L::LabelEQEnable, Selected::kEqEnabled},
    {L::LableEQ3DEnable, Selected::kD3Enabled},
    {L::LabelEQReset, Selected::kNever},
    {L::LabelEQS1, Selected::kPreset1},
    {L::LabelEQS2, Selected::kPreset2},
    {L::LabelEQS3, Selected::kPreset3},
    {L::LabelEQS4, Selected::kPreset4},
    {L::LabelEQ60Hz, Selected::kNever},
    {L::LabelEQ300Hz, Selected::kNever},
    {L::LabelEQ1200Hz, Selected::kNever},
    {L::LabelEQ3600Hz, Selected::kNever},
    {L::LabelEQ12000Hz, Selected::kNever},
    {L::Label3DEnable, Selected::kD3Enabled},
    {L::Label3DFBM, Selected::kFbm},
    {L::Label3DReset, Selected::kNever},
    {L::Label3DLeftChannel, Selected::kNever},
    {L::Label3DRightChannel, Selected::kNever},
    {L::Label3DConnection, Selected::kNever},
    {L::LabelEffectNothing, Selected::kEffect1},
    {L::LabelEffectTheater, Selected::kEffect2},
    {L::LabelEffectBathroom, Selected::kEffect3},
    {L::LabelEffectLivingroom, Selected::kEffect4},
    {L::LabelEffectStoneGallery, Selected::kEffect5},
    {L::LabelMicBoost, Selected::kMicBoost},
    {L::LabelMicMute, Selected::kMicMute},
    {L::LabelMicGain, Selected::kNever},
    {L::LabelMicValue, Selected::kNever},
    {L::Label7ch1Enable, Selected::kVirtual},
    {L::LabelVirtualClockwise, Selected::kClockwise},
    {L::LabelVirtualCounterclockwise, Selected::kCounterclockwise},
    {L::Label7ch1Reset, Selected::kNever},
};

// Switches count as on only at exactly 1; another non-zero value leaves the label in its normal
// colour. A new enumerator needs its own case, or it falls through to false.
bool IsSelected(Selected when, int page, const ShownSettings& s) {
  switch (when) {
    case Selected::kNever: return false;
    case Selected::kPage1: return page == 1;
    case Selected::kPage5: return page == 5;
    case Selected::kPage2: return page == 2;
    case Selected::kPage3: return page == 3;
    case Selected::kPage4: return page == 4;
    case Selected::kEqEnabled: return s.EqEnabled == 1;
    case Selected::kD3Enabled: return s.D3Enabled == 1;
    case Selected::kPreset1: return s.CurrentPreset == 1;
    case Selected::kPreset2: return s.CurrentPreset == 2;
    case Selected::kPreset3: return s.CurrentPreset == 3;
    case Selected::kPreset4: return s.CurrentPreset == 4;
    case Selected::kFbm: return s.FbmOn == 1;
    case Selected::kEffect1: return s.CurrentEffect == 1;
    case Selected::kEffect2: return s.CurrentEffect == 2;
    case Selected::kEffect3: return s.CurrentEffect == 3;
    case Selected::kEffect4: return s.CurrentEffect == 4;
    case Selected::kEffect5: return s.CurrentEffect == 5;
    case Selected::kMicBoost: return s.MicBoostOn == 1;
    case Selected::kMicMute: return s.MicMuteOn == 1;
    case Selected::kVirtual: return s.VirtualEnabled == 1;
    case Selected::kClockwise: return s.RotateClockwise == 1;
    case Selected::kCounterclockwise: return s.RotateCounterclockwise == 1;
  }
  return false;
}

// ApplyCaptions and ShowPage both ask here, so text and visibility come from the same record.
// States other than 1 count as inactive.
LabelKey DeviceRecord(const ShownSettings& settings) {
  return settings.DeviceActive == 1 ? LabelKey::LabelActive : LabelKey::LabelUnactive;
}

void ApplyRow(SkinnedWindow& window, const CaptionRow& row, const ShownSettings& settings) {
  Control& label = window[InfoOf(row.record).label];
  // The third argument is "normal", hence the negation. The page comes from window.currentPage,
  // which has to be up to date before the captions are applied.
  ApplyLabelText(window.MultiLanguage[row.record], label, !IsSelected(row.selected, window.currentPage, settings),
                 window.MultiLanguage.global(), window.host, window.vistaOrLater);
}

// The tabs to the right of the EQ tab follow it, each separator at the
// right edge of the tab before it and each tab 5 pixels past its
// separator.
void ChainPageTabs(SkinnedWindow& window) {
  // Widths must be final before this runs, which is why ApplyCaptions calls it after the tab rows.
  // It replaces the left edges those rows may have set, except that of the EQ tab, where the chain
  // starts.
  Control& eq = window[MainControl::PageEQLabel];
  Control& bevel2 = window[MainControl::Bevel2];
  Control& effect = window[MainControl::PageEffectLabel];
  Control& bevel3 = window[MainControl::Bevel3];
  Control& mic = window[MainControl::PageMicLabel];
  Control& bevel4 = window[MainControl::Bevel4];
  Control& virtual7p1 = window[MainControl::PageVirtual7p1Label];
  // Each place is held to the coordinate range, so the chain cannot run
  // past it however wide a tab's text is.
  auto after = [](const Control& before, int gap) {
    // The sum is taken in 64 bits, so large values cannot overflow before the clamp sees them.
    return ClampCoordinate(std::int64_t{before.Left} + before.Width + gap);
  };
  // Each line reads the Left written just before, so the order matters. With the EQ tab at 10 and
  // 60 wide, bevel2 lands at 70; if bevel2 is 2 wide, the effect tab starts at 77.
  bevel2.Left = after(eq, 0);
  bevel2.Top = eq.Top;
  effect.Left = after(bevel2, 5);
  bevel3.Left = after(effect, 0);
  bevel3.Top = bevel2.Top;
  mic.Left = after(bevel3, 5);
  bevel4.Left = after(mic, 0);
  bevel4.Top = bevel2.Top;
  virtual7p1.Left = after(bevel4, 5);
}

}  // namespace

// Shrinks font sizes as the screen resolution rises: 0.8 is 96/120 and 0.6664 is just under
// 96/144. Systems before Vista get a further 0.9 at 96 and 120, but not at 144. Other resolutions
// leave the size alone.
double FontScaleFactor(int pixelsPerInch, bool vistaOrLater) {
  switch (pixelsPerInch) {
    case 96: return vistaOrLater ? 1.0 : 0.9;
    case 120: return vistaOrLater ? 0.8 : 0.8 * 0.9;
    case 144: return 0.6664;
    default: return 1.0;
  }
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5, with floor -3 and fraction
// 0.5, gives -2. std::round would move ties away from zero.
int RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  double rounded = floor;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) rounded = floor + 1.0;
  // Sizes come from 32-bit fields times a factor at most 1.
  if (rounded > 2147483647.0) return 2147483647;
  // Limits are applied before the cast, because converting a double outside the int range is
  // undefined. The bound is written as a subtraction since 2147483648 is not an int literal.
  if (rounded < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(rounded);
}

// For each property the record's own value comes first, then the global one, and failing both the
// label keeps what it has. A label without text is hidden, but its font and place are still set.
void ApplyLabelText(LABEL_TEXT_DEFINE& record, Control& label, bool normal, const GlobalLabelStyle& global,
                    WindowHost& host, bool vistaOrLater) {
  if (IsGivenText(record.text)) {
    label.Visible = true;
    SetLabelCaption(label, record.text, host);
  } else {
    label.Visible = false;
  }

  // Copies the global colour into the record but leaves its has flag unset, so the record still
  // counts as having no colour of its own and a later global colour can replace it. -1 means no
  // global colour.
  if (global.colorUp != -1 && !record.hasColorUp) record.colorUp = global.colorUp;
  if (global.colorDown != -1 && !record.hasColorDown) record.colorDown = global.colorDown;

  // Starting from the label's current font keeps the attributes that neither the record nor the
  // global style names.
  FontSpec font = label.Font;
  if (normal) {
    if (record.hasColorUp) {
      font.color = record.colorUp;
    } else if (global.colorUp != -1) {
      font.color = global.colorUp;
    }
  } else {
    if (record.hasColorDown) {
      font.color = record.colorDown;
    } else if (global.colorDown != -1) {
      font.color = global.colorDown;
    }
  }
  // A font named by the language is asked for by its name alone: the
  // default character set lets GDI match the named face and its font
  // linking serve the language's script. The design fonts carry the Arabic
  // set, which would make GDI prefer any Arabic font over the named one
  // and draw a Chinese caption in boxes.
  if (record.hasFontName) {
    font.name = record.fontName;
    font.charset = kDefaultCharset;
  } else if (!global.fontName.empty()) {
    font.name = global.fontName;
    font.charset = kDefaultCharset;
  }
  const int pixelsPerInch = host.ScreenPixelsPerInch();
  const double factor = FontScaleFactor(pixelsPerInch, vistaOrLater);
  if (record.hasFontSize) {
    // A size of 12 at 120 pixels per inch before Vista becomes 8.64 and is rounded to 9 before the
    // height is worked out. The stored size stays unscaled, so repeated calls do not shrink it
    // further.
    font.height = FontHeightForSize(RoundHalfEven(record.fontSize * factor), pixelsPerInch);
  } else if (global.fontSize != -1) {
    font.height = FontHeightForSize(RoundHalfEven(global.fontSize * factor), pixelsPerInch);
  }
  SetLabelFont(label, font, host);

  // Comes after the caption and the font, so a place or size given by the language wins over
  // whatever those calls left.
  if (record.hasLeft) label.Left = record.left;
  if (record.hasTop) label.Top = record.top;
  if (record.hasWidth) label.Width = record.width;
  if (record.hasHeight) label.Height = record.height;
}

void ApplyCaptions(SkinnedWindow& window, const ShownSettings& settings) {
  for (const CaptionRow& row : kTabs) ApplyRow(window, row, settings);
  ChainPageTabs(window);
  // The device label changes its record rather than its colour, so it is never drawn as selected.
  ApplyRow(window, {DeviceRecord(settings), Selected::kNever}, settings);
  for (const CaptionRow& row : kAfterTabs) {
    ApplyRow(window, row, settings);
    // Must follow ApplyRow for the LabelSX row, which sets that record's own text; the name of the
    // current preset then takes its place. A preset outside 1 to 4 leaves the record's text
    // standing.
    if (row.record == LabelKey::LabelSX && settings.CurrentPreset >= 1 && settings.CurrentPreset <= 4) {
      // Relies on LabelEQS1 to LabelEQS4 being consecutive in LabelKey: preset 3 adds 2 to
      // LabelEQS1 and reaches LabelEQS3.
      const auto preset =
          static_cast<std::size_t>(LabelKey::LabelEQS1) + static_cast<std::size_t>(settings.CurrentPreset - 1);
      SetLabelCaption(window[MainControl::SXLabel], window.MultiLanguage[static_cast<LabelKey>(preset)].text,
                      window.host);
    } else if (row.record == LabelKey::LabelMicValue) {
      // Again after the row, so the live percentage, say "50", replaces the text from the language
      // record.
      SetLabelCaption(window[MainControl::MicValueLabel], WidenAscii(std::to_string(settings.MicVolumePercent)),
                      window.host);
    }
  }
}

// Changes visibility alone: window.currentPage and the selected colours are left as they are, so a
// page change also needs currentPage set and ApplyCaptions run beforehand.
void ShowPage(SkinnedWindow& window, const ShownSettings& settings, int page) {
  for (const ChosenPicture& chosen : ChoosePictureEntries(window.skin, settings)) {
    // Pictures of the 3D page and controls without a chosen entry keep their present visibility.
    if (chosen.threeDPage || chosen.entry == nullptr) continue;
    window[chosen.control].Visible = ShownOn(chosen.entry->fileName, chosen.entry->page, page);
  }
  auto show = [&](LabelKey key) {
    const LABEL_TEXT_DEFINE& record = window.MultiLanguage[key];
    window[InfoOf(key).label].Visible = ShownOn(record.text, record.page, page);
  };
  // Going through the same tables and DeviceRecord as ApplyCaptions gives every label shown there
  // its page test here.
  for (const CaptionRow& row : kTabs) show(row.record);
  show(DeviceRecord(settings));
  for (const CaptionRow& row : kAfterTabs) show(row.record);
}

}  // namespace aurivo
