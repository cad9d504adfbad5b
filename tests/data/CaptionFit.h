// Whether every shipped caption fits its box as a window host draws it:
// each language is put on the main and About windows, and each caption's
// text is measured by the host that draws it (its fonts, its hinting), so
// a caption that touches or crosses its button's edge on that system is
// found there.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/api/WindowHost.h"

namespace aurivo::test {

// Room a caption leaves free on the left and the right of its box, in
// 96-DPI pixels (scaled with the window).
inline constexpr int kCaptionMargin = 4;

struct CaptionMisfit {
  std::string language;
  std::string label;
  std::string text;
  TextExtent extent;  // drawn at the scale asked for
  int boxWidth = 0;   // likewise
  int boxHeight = 0;
};

struct CaptionFitReport {
  std::vector<CaptionMisfit> misfits;
  std::size_t measured = 0;  // captions measured, over all languages
};

// Measures every caption of every language under programFolder's language
// root on the labels the language places it on, drawn at scale (1.0 is
// 100 %: the window, its boxes and fonts are scaled alike): one line of
// text must leave kCaptionMargin free on each side and fit the box's
// height; a word-wrapped label (the About notice) must take no more lines
// than its box holds. Labels that size themselves to their text (the page
// tabs, the band names) have no box of their own and are not measured.
CaptionFitReport MeasureShippedCaptions(WindowHost& measurer, const std::u16string& programFolder, double scale);

// The misfits, one a line, for a failure message.
std::string Describe(const std::vector<CaptionMisfit>& misfits);

}  // namespace aurivo::test
