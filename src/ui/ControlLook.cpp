/*
 * Finds what must be drawn again by comparing each control's look with the one recorded at the
 * last call. LookOf reduces a visible control to its box and a digest, and RepaintTracker pairs
 * old and new looks by index through SameLook. Changes records the new state as it answers, so a
 * second call on an untouched form returns an empty area, and a caller that drops an answer loses
 * its boxes.
 */
#include "ui/ControlLook.h"

#include <cstddef>
#include <string>
#include <utility>

#include "ui/FocusModel.h"

namespace aurivo {

namespace {

// A 64-bit FNV-1a digest.
class Digest {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      value_ ^= bytes[i];
      value_ *= 0x100000001B3ull;
    }
  }
  template <typename T>
  void AddValue(const T& value) {
    // Hashes the object's raw bytes, so T must have no padding; a pointer counts by its address.
    Add(&value, sizeof(value));
  }
  void AddText(const std::u16string& text) {
    // The length goes in first so that neighbouring texts cannot run together: "ab" then "c"
    // differs from "a" then "bc".
    AddValue(text.size());
    Add(text.data(), text.size() * sizeof(char16_t));
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325ull;
};

}  // namespace

ControlLook LookOf(const Control& control) {
  ControlLook look;
  look.visible = control.Visible;
  if (!look.visible) return look;
  look.box = ClientBox{control.Left, control.Top, control.Left + control.Width, control.Top + control.Height};
  Digest digest;
  digest.AddValue(control.kind);
  digest.AddValue(control.Enabled);
  // The picture by identity: a picture's pixels never change once loaded.
  digest.AddValue(control.picture.get());
  digest.AddValue(control.Stretch);
  digest.AddValue(control.Transparent);
  digest.AddText(control.Caption);
  digest.AddText(control.Font.name);
  digest.AddValue(control.Font.height);
  digest.AddValue(control.Font.bold);
  digest.AddValue(control.Font.charset);
  digest.AddValue(control.Font.color);
  digest.AddValue(control.Alignment);
  digest.AddValue(control.WordWrap);
  digest.AddValue(control.Checked);
  digest.AddValue(control.Items.size());
  for (const std::u16string& item : control.Items) digest.AddText(item);
  look.digest = digest.value();
  return look;
}

bool SameLook(const ControlLook& a, const ControlLook& b) {
  if (a.visible != b.visible) return false;
  if (!a.visible) return true;
  return a.box == b.box && a.digest == b.digest;
}

RepaintArea RepaintTracker::Changes(const Form& form) {
  std::vector<ControlLook> looks;
  looks.reserve(form.controls.size());
  for (const Control& control : form.controls) looks.push_back(LookOf(control));
  const ClientBox client{0, 0, form.ClientWidth, form.ClientHeight};

  RepaintArea area;
  // The size test also guards the loop below, which indexes looks_ by the new list.
  area.whole = !tracked_ || client != client_ || form.BackgroundColor != background_ || looks.size() != looks_.size();
  if (!area.whole) {
    for (std::size_t i = 0; i < looks.size(); ++i) {
      if (SameLook(looks[i], looks_[i])) continue;
      // The old box clears the place a moved or hidden control left; a change inside an unmoved
      // box lists that box twice.
      if (looks_[i].visible) area.boxes.push_back(looks_[i].box);
      if (looks[i].visible) area.boxes.push_back(looks[i].box);
    }
  }
  const Control* ringControl = FocusRingControl(form);
  const bool ringDrawn = ringControl != nullptr;
  const ClientBox ring = ringDrawn ? FocusRingBox(*ringControl) : ClientBox{};
  if (!area.whole && (ringDrawn != ringDrawn_ || ring != ring_)) {
    // The ring lies outside the control's box, so the boxes above do not cover it.
    if (ringDrawn_) area.boxes.push_back(ring_);
    if (ringDrawn) area.boxes.push_back(ring);
  }
  ringDrawn_ = ringDrawn;
  ring_ = ring;
  tracked_ = true;
  client_ = client;
  background_ = form.BackgroundColor;
  looks_ = std::move(looks);
  return area;
}

}  // namespace aurivo
