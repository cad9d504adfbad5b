// One control of a window: a picture, a caption label, a bevel line, a
// check box or a list control, with the properties the window class
// library gives it. The model never draws; a host draws the visible
// controls in list order and reports input back.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/Pictures.h"
#include "platform/api/WindowHost.h"

namespace aurivo {

enum class ControlKind { kImage, kLabel, kBevel, kDirectoryList, kListBox, kCheckBox };

// The handlers a control's events are bound to, by the names the main
// window gives them.
enum class Handler {
  kNone,
  kFormMouseDown,
  kCloseImageClick,
  kMinimizeImageClick,
  kOnImageMouseDown,
  kOnImageMouseUp,
  kOnLabelMouseDown,
  kOnLabelMouseUp,
  kOnLabelPageMouseDown,
  kEQResetImageClick,
  kEQResetLabelClick,
  kD3ResetImageClick,
  kD3ResetLabelClick,
  kVirtualResetImageClick,
  kVirtualResetLabelClick,
  kListenToDeviceCheckBoxClick,
};

enum class TextAlignment { kLeft, kRight, kCenter };

// What a screen reader is told about a control besides its role (see
// ui/FocusModel.h), kept up to date by the main window: its name, whether
// it is on (a toggle that is on, the chosen one of a group, the tab of the
// page shown), and a slider's value between its ends with the words that
// read it out.
struct AccessibleFacts {
  std::u16string name;
  bool on = false;
  int value = 0;
  int minimum = 0;
  int maximum = 0;
  std::u16string valueText;

  bool operator==(const AccessibleFacts&) const = default;
};

struct Control {
  std::u16string name;
  ControlKind kind = ControlKind::kImage;
  int Tag = 0;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Visible = true;
  bool Enabled = true;

  // Pictures: the file's picture, or none while the control shows its
  // built-in picture, which has the size the layout gives the control.
  std::shared_ptr<const Picture> picture;
  // The same picture made for twice the density ("name@2x.ext" beside the
  // file), when the skin has one; hosts drawing at a higher density draw
  // from it instead of enlarging the picture above.
  std::shared_ptr<const Picture> picture2x;
  std::u16string pictureFile;  // the name of the file last loaded, "" for none
  int builtInWidth = 0;
  int builtInHeight = 0;
  bool Stretch = false;      // the picture fills the control's size
  bool Transparent = false;  // the background shows through transparent pixels
  bool AutoSize = false;     // pictures: natural size; labels: size of the text

  // Labels, the check box and the list controls.
  std::u16string Caption;
  FontSpec Font;
  TextAlignment Alignment = TextAlignment::kLeft;
  bool WordWrap = false;
  bool LeftToRight = false;           // reading order set explicitly to left-to-right
  std::vector<std::u16string> Items;  // list box lines
  bool Checked = false;               // the check box's tick

  AccessibleFacts accessible;

  Handler OnClick = Handler::kNone;
  Handler OnMouseDown = Handler::kNone;
  Handler OnMouseUp = Handler::kNone;
};

// The class name the window class library gives a kind ("TImage",
// "TLabel", "TBevel", "TDirectoryListBox", "TListBox", "TCheckBox").
std::u16string_view ClassName(ControlKind kind);

// Controls with a window of their own (list controls, check box); the
// others are drawn on their parent.
bool IsWindowed(ControlKind kind);

// The natural size of a picture control's picture.
int PictureWidth(const Control& image);
int PictureHeight(const Control& image);

// A new picture, with its double-density form or none; an auto-sized
// control takes the picture's size when it has one.
void SetPicture(Control& image, std::shared_ptr<const Picture> picture,
                std::shared_ptr<const Picture> picture2x = nullptr);

// Turns automatic sizing of a picture control on or off; turning it on
// gives the control its picture's natural size.
void SetImageAutoSize(Control& image, bool autoSize);

// Label text and font. An auto-sized label takes the size of its text
// (of a blank when the text is empty, so it keeps a height), keeping its
// right edge when right-aligned and its left edge otherwise; a word-
// wrapped one wraps at its present width. Setting the text or font it
// already has changes nothing.
void SetLabelCaption(Control& label, std::u16string caption, WindowHost& host);
void SetLabelFont(Control& label, const FontSpec& font, WindowHost& host);
void AdjustLabelBounds(Control& label, WindowHost& host);

// The character height a point size gives at the screen density:
// -(size x pixelsPerInch / 72), rounded to the nearest pixel.
int FontHeightForSize(int points, int pixelsPerInch);

}  // namespace aurivo
