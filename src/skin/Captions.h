// Showing the language's records on the labels, and showing one page of
// the main window at a time.
#pragma once

#include "skin/SkinnedWindow.h"

namespace aurivo {

// The font-size factor for a screen density: 96 pixels per inch gives 1.0
// (0.9 before Windows Vista), 120 gives 0.8 (0.72 before Vista), 144 gives
// 0.6664, any other 1.0.
double FontScaleFactor(int pixelsPerInch, bool vistaOrLater);

// value rounded to the nearest integer, halves to the even one.
int RoundHalfEven(double value);

// Puts one record on one label: the text (an empty text or "(null)" hides
// the label, the rest is still set), the colour of the state (normal:
// colorUp, else colorDown; the record's own, else the global one, else
// unchanged; a global colour is copied into a record that has none), the
// record's or the global font name with the default character set (a label
// the language names no font for keeps its design font), the record's or
// the global size scaled
// to the screen, and each given left, top, width and height.
void ApplyLabelText(LABEL_TEXT_DEFINE& record, Control& label, bool normal, const GlobalLabelStyle& global,
                    WindowHost& host, bool vistaOrLater);

// Puts every caption record on its main window label, in the window's
// order, selected where the settings say; chains the page tabs from the
// EQ tab so each takes only its own width; writes the chosen preset's
// caption into the current-setting label and the microphone volume into
// its value label.
void ApplyCaptions(SkinnedWindow& window, const ShownSettings& settings);

// Shows the controls of page and of every page, hides the others: pictures
// by their chosen skin entry (the 3D page's pictures excepted), labels by
// their record. A control is shown when its file name or text is neither
// empty nor "(null)" and its page is 0 or page.
void ShowPage(SkinnedWindow& window, const ShownSettings& settings, int page);

}  // namespace aurivo
