/*
 * Looks up controls by walking the form's list: from the end for tags and points, so the last
 * match wins, and from the front for names, so the first does. The pointers lead into
 * form.controls and stop being valid when that vector regrows.
 */
#include "ui/Form.h"

namespace aurivo {

namespace {

Control* FindLastByKindAndTag(Form& form, ControlKind kind, int tag) {
  for (auto it = form.controls.rbegin(); it != form.controls.rend(); ++it) {
    if (it->kind == kind && it->Tag == tag) return &*it;
  }
  return nullptr;
}

}  // namespace

Control* FindImageByTag(Form& form, int tag) { return FindLastByKindAndTag(form, ControlKind::kImage, tag); }
Control* FindLabelByTag(Form& form, int tag) { return FindLastByKindAndTag(form, ControlKind::kLabel, tag); }

Control* ControlAtPos(Form& form, int x, int y) {
  for (auto it = form.controls.rbegin(); it != form.controls.rend(); ++it) {
    if (IsWindowed(it->kind) || !it->Visible) continue;
    const long long dx = static_cast<long long>(x) - it->Left;
    const long long dy = static_cast<long long>(y) - it->Top;
    if (dx >= 0 && dy >= 0 && dx < it->Width && dy < it->Height) return &*it;
  }
  return nullptr;
}

void AdjustAutoSizedLabels(Form& form, WindowHost& host) {
  for (Control& control : form.controls) {
    // Pictures can have AutoSize set as well, and without this test they would be sized to their
    // caption's text.
    if (control.kind == ControlKind::kLabel) AdjustLabelBounds(control, host);
  }
}

Control* FindControlByName(Form& form, std::u16string_view name) {
  for (Control& control : form.controls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

}  // namespace aurivo
