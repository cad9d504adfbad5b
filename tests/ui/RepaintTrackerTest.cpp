// What a host repaints after a change of the form model: the whole window
// the first time and when the window itself changes, else exactly the old
// and the new box of each control whose look changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/ControlLook.h"
#include "ui/MainFormLayout.h"

namespace aurivo {
namespace {

Form TwoControls() {
  Form form;
  form.ClientWidth = 800;
  form.ClientHeight = 500;
  Control picture;
  picture.kind = ControlKind::kImage;
  picture.Left = 10;
  picture.Top = 20;
  picture.Width = 30;
  picture.Height = 40;
  Control label;
  label.kind = ControlKind::kLabel;
  label.Left = 100;
  label.Top = 200;
  label.Width = 50;
  label.Height = 12;
  label.Caption = u"Bass";
  form.controls = {picture, label};
  return form;
}

TEST(RepaintTracker, RepaintsOnlyWhereALookChanged) {
  const ClientBox picture{10, 20, 40, 60};
  const ClientBox label{100, 200, 150, 212};
  struct Case {
    const char* name;
    std::function<void(Form&)> change;
    bool whole;
    std::vector<ClientBox> boxes;
  };
  const Case cases[] = {
      {"nothing", [](Form&) {}, false, {}},
      {"moved", [](Form& f) { f.controls[0].Left = 15; }, false, {picture, {15, 20, 45, 60}}},
      {"caption", [](Form& f) { f.controls[1].Caption = u"Treble"; }, false, {label, label}},
      {"hidden", [](Form& f) { f.controls[1].Visible = false; }, false, {label}},
      {"another picture",
       [](Form& f) { f.controls[0].picture = std::make_shared<Picture>(); },
       false,
       {picture, picture}},
      {"disabled", [](Form& f) { f.controls[1].Enabled = false; }, false, {label, label}},
      {"client size", [](Form& f) { f.ClientWidth = 760; }, true, {}},
      {"background", [](Form& f) { f.BackgroundColor = 0x123456; }, true, {}},
      {"one more control", [](Form& f) { f.controls.push_back(Control{}); }, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form form = TwoControls();
    RepaintTracker tracker;
    EXPECT_TRUE(tracker.Changes(form).whole) << "the first paint is all of the window";
    c.change(form);
    const RepaintArea area = tracker.Changes(form);
    EXPECT_EQ(area.whole, c.whole);
    EXPECT_EQ(area.boxes, c.boxes);
    // Once reported, the same state needs nothing.
    const RepaintArea again = tracker.Changes(form);
    EXPECT_FALSE(again.whole);
    EXPECT_TRUE(again.boxes.empty());
  }
}

// The focus ring lies around its control: it is repainted where it comes,
// goes or leaves, and not for a focus that draws no ring yet.
TEST(RepaintTracker, RepaintsWhereTheFocusRingComesAndGoes) {
  Form form;
  form.ClientWidth = 800;
  form.ClientHeight = 500;
  for (int i = 0; i < 2; ++i) {
    Control button;
    button.kind = ControlKind::kImage;
    button.Tag = kEqEnableTag + i;
    button.OnMouseDown = Handler::kOnImageMouseDown;
    button.Left = 10 + 100 * i;
    button.Top = 20;
    button.Width = 30;
    button.Height = 40;
    form.controls.push_back(button);
  }
  const ClientBox second{110, 20, 140, 60};
  const ClientBox firstRing{8, 18, 42, 62};
  const ClientBox secondRing{108, 18, 142, 62};
  RepaintTracker tracker;
  ASSERT_TRUE(tracker.Changes(form).whole);

  form.focus.index = 0;
  EXPECT_TRUE(tracker.Changes(form).boxes.empty()) << "no key yet: no ring";
  form.focus.ringShown = true;
  EXPECT_EQ(tracker.Changes(form).boxes, std::vector<ClientBox>{firstRing});
  form.focus.index = 1;
  EXPECT_EQ(tracker.Changes(form).boxes, (std::vector<ClientBox>{firstRing, secondRing}));
  form.controls[1].Visible = false;
  EXPECT_EQ(tracker.Changes(form).boxes, (std::vector<ClientBox>{second, secondRing})) << "the control and its ring";
  EXPECT_TRUE(tracker.Changes(form).boxes.empty());
}

}  // namespace
}  // namespace aurivo
