// The main window as a screen reader on Windows sees it (run under Wine
// with a display): the whole program on the simulated codec, its events
// coming from the real Windows window host, read through Active
// Accessibility as a client reads it, with AccessibleObjectFromWindow.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/WideText.h"
#include "platform/win32/Win32Accessibility.h"
#include "platform/win32/Win32WindowHost.h"
#include "support/ProgramSession.h"

namespace aurivo {
namespace {

using Session = test::ProgramSession;

// The language menu lists the folders sorted: English, German, Zhongwen.
constexpr int kGermanMenuIndex = 1;

// A reference to a COM interface, released at the end of its scope.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() { reset(); }
  // A copy would hold the same pointer without an AddRef, and the two destructors would then
  // release one reference twice, so copying is ruled out.
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  // Made for COM out parameters. The callee overwrites the pointer without looking at it, so a
  // reference already held is released first; the one the callee writes then belongs to this
  // object and needs no AddRef.
  void** out() {
    reset();
    return reinterpret_cast<void**>(&pointer_);
  }
  // Clearing the pointer after Release makes a second reset, and the destructor after it, do
  // nothing.
  void reset() {
    if (pointer_ != nullptr) pointer_->Release();
    pointer_ = nullptr;
  }

 private:
  Interface* pointer_ = nullptr;
};

// Active Accessibility takes a child as a VT_I4 VARIANT: CHILDID_SELF, which is 0, names the
// object itself, and its simple children count from 1. An integer VARIANT owns nothing, so callers
// need no VariantClear.
VARIANT Child(LONG id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

// A text answer as UTF-16, "" for none; the string is freed.
std::u16string Take(BSTR text) {
  if (text == nullptr) return u"";
  // The length comes from the BSTR's own prefix, not from a search for a terminator. The cast
  // holds because wchar_t is 16 bits wide on Windows.
  std::u16string result(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
  SysFreeString(text);
  return result;
}

// One child as the client reads it.
struct Element {
  LONG id = 0;
  LONG role = 0;
  LONG state = 0;
  std::u16string name;
  // Stays empty when the child answers anything but S_OK; the same goes for action.
  std::u16string value;
  std::u16string action;
};

// Takes a snapshot: the count first, then each id from 1 to count. Role, state and name must
// succeed for every child, while value and default action may be missing. Later changes do not
// show in the result, so tests read again after switching the page or the language.
std::vector<Element> ReadChildren(IAccessible* client) {
  LONG count = 0;
  EXPECT_EQ(client->get_accChildCount(&count), S_OK);
  std::vector<Element> children;
  for (LONG id = 1; id <= count; ++id) {
    Element element;
    element.id = id;
    VARIANT role;
    VARIANT state;
    EXPECT_EQ(client->get_accRole(Child(id), &role), S_OK);
    EXPECT_EQ(client->get_accState(Child(id), &state), S_OK);
    element.role = role.lVal;
    element.state = state.lVal;
    BSTR text = nullptr;
    EXPECT_EQ(client->get_accName(Child(id), &text), S_OK);
    element.name = Take(text);
    // Take has freed the string but not cleared this pointer, so it is set to null before the next
    // call gets its address.
    text = nullptr;
    if (client->get_accValue(Child(id), &text) == S_OK) element.value = Take(text);
    text = nullptr;
    if (client->get_accDefaultAction(Child(id), &text) == S_OK) element.action = Take(text);
    children.push_back(element);
  }
  return children;
}

// The child of that name (and role, when one is given).
const Element* Named(const std::vector<Element>& children, std::u16string_view name, LONG role = 0) {
  // The first match in child order wins, and a role of 0 accepts any role. The result points into
  // the caller's vector, so it dangles once that vector is assigned again or destroyed.
  const auto it = std::find_if(children.begin(), children.end(),
                               [&](const Element& e) { return e.name == name && (role == 0 || e.role == role); });
  return it == children.end() ? nullptr : &*it;
}

// Win events raised in this process, as (event, child id).
std::vector<std::pair<DWORD, LONG>>& RaisedEvents() {
  // A win event callback gets no user pointer, so the list is a static that it and the tests both
  // reach. It lasts as long as the process; a test clears it before counting.
  static std::vector<std::pair<DWORD, LONG>> events;
  return events;
}

// Keeps events about the client area and its children and drops those about other objects, such as
// the caret or the window itself. Being out of context, it runs on the thread that set the hook
// while that thread handles messages, so the list needs no lock.
void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD) {
  if (object == OBJID_CLIENT) RaisedEvents().emplace_back(event, child);
}

// Keeps the order of arrival, so comparing the whole vector checks the number of events, their
// order and their child ids at once.
std::vector<std::pair<DWORD, LONG>> Raised(DWORD kind) {
  std::vector<std::pair<DWORD, LONG>> raised;
  for (const auto& event : RaisedEvents()) {
    if (event.first == kind) raised.push_back(event);
  }
  return raised;
}

// The program on the simulated codec with the real window host: the
// host's window as large as the form, shown and holding the keyboard.
class Win32AccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed ASSERT in SetUp keeps the test body from running, but TearDown still
    // runs; its Attach(nullptr) may therefore come without an Attach before it.
    if (!host.created()) GTEST_SKIP() << "no display for a top-level window (run under xvfb-run)";
    ASSERT_TRUE(session.started);
    host.Attach(session.form.get());
    host.SetClientSize(session.model().ClientWidth, session.model().ClientHeight);
    ASSERT_TRUE(host.ShowMainWindow());
    host.ProcessPendingMessages();
    SetFocus(host.mainWindow());
    ASSERT_EQ(GetFocus(), host.mainWindow());
    // Drops what starting and showing the program sent, so that a test's wire log holds just what
    // the test itself causes.
    session.codec.ClearWireLog();
  }
  // The session, and the form with it, is destroyed before the host, so the host must let go of
  // the form here.
  void TearDown() override { host.Attach(nullptr); }

  void Open(ComRef<IAccessible>& client) {
    // OBJID_CLIENT is a negative LONG while the function takes a DWORD, hence the cast.
    ASSERT_EQ(AccessibleObjectFromWindow(host.mainWindow(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         client.out()),
              S_OK);
    ASSERT_NE(client.get(), nullptr);
  }
  // A key as the system delivers it to the window.
  void Key(WPARAM virtualKey) {
    // SendMessageW calls the window procedure directly and returns when the key has been handled;
    // the 1 is a repeat count of one. The message run afterwards handles what the key left in the
    // queue, win events included.
    SendMessageW(host.mainWindow(), WM_KEYDOWN, virtualKey, 1);
    host.ProcessPendingMessages();
  }
  // Messages are handled before returning, so callers can check the program's state at once even
  // if the action queued work.
  void Act(IAccessible* client, LONG id) {
    EXPECT_EQ(client->accDoDefaultAction(Child(id)), S_OK);
    host.ProcessPendingMessages();
  }

  // Declared before the session so that it is destroyed after it. Changing the order of these two
  // members changes the teardown that TearDown prepares for.
  Win32WindowHost host{GetModuleHandleW(nullptr)};
  Session session{true};
};

// The children's roles, names, states and actions on two pages in two
// languages; the page tabs switch pages as their default action.
TEST_F(Win32AccessibilityTest, ChildrenCarryRolesNamesAndStatesOnTwoPagesInTwoLanguages) {
  ComRef<IAccessible> client;
  Open(client);
  VARIANT role;
  ASSERT_EQ(client->get_accRole(Child(CHILDID_SELF), &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT);

  struct Expected {
    std::u16string english;
    std::u16string german;
    LONG role;
    LONG state;  // of the states below
    std::u16string action;
  };
  // Limits the comparison to the bits the tables speak about. A child that also reports
  // STATE_SYSTEM_FOCUSED, for example, still matches its row.
  const LONG mask = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_CHECKED | STATE_SYSTEM_SELECTED | STATE_SYSTEM_SELECTABLE |
                    STATE_SYSTEM_READONLY;
  const LONG focusable = STATE_SYSTEM_FOCUSABLE;
  const LONG tab = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
  // Read from the settings rather than assumed, because it decides both the checked bit and the
  // action word of the "EQ on" row.
  const bool eqOn = session.form->settings().EqEnabled != 0;
  // The action words are expected in English in both languages, since a row has one action for the
  // two passes. An empty German name leaves the row out of the German pass.
  const std::vector<Expected> eqPage = {
      {u"EQ", u"Equalizer", ROLE_SYSTEM_PAGETAB, tab | STATE_SYSTEM_SELECTED, u"Switch"},
      {u"Effect", u"Effekt", ROLE_SYSTEM_PAGETAB, tab, u"Switch"},
      {u"Close", u"Schließen", ROLE_SYSTEM_PUSHBUTTON, focusable, u"Press"},
      {u"Save", u"Sichern", ROLE_SYSTEM_PUSHBUTTON, focusable, u"Press"},
      {u"EQ on", u"EQ an", ROLE_SYSTEM_CHECKBUTTON, focusable | (eqOn ? STATE_SYSTEM_CHECKED : 0),
       eqOn ? u"Uncheck" : u"Check"},
      {u"S1", u"S1", ROLE_SYSTEM_RADIOBUTTON, focusable | STATE_SYSTEM_CHECKED, u"Check"},
      {u"S2", u"S2", ROLE_SYSTEM_RADIOBUTTON, focusable, u"Check"},
      {u"60Hz", u"60Hz", ROLE_SYSTEM_SLIDER, focusable, u""},
      {u"Device active", u"", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, u""},
  };
  const std::vector<Expected> effectPage = {
      {u"Effect", u"Effekt", ROLE_SYSTEM_PAGETAB, tab | STATE_SYSTEM_SELECTED, u"Switch"},
      {u"EQ", u"Equalizer", ROLE_SYSTEM_PAGETAB, tab, u"Switch"},
      {u"Off", u"Aus", ROLE_SYSTEM_RADIOBUTTON, focusable | STATE_SYSTEM_CHECKED, u"Check"},
      {u"Theater", u"Kino", ROLE_SYSTEM_RADIOBUTTON, focusable, u"Check"},
  };
  // Looks each row up by name and role together. The order of the children is not checked, and
  // children without a row are allowed.
  auto check = [&](const std::vector<Element>& children, const std::vector<Expected>& page, bool german) {
    for (const Expected& expected : page) {
      const std::u16string& name = german ? expected.german : expected.english;
      if (name.empty()) continue;  // a text the language words differently
      SCOPED_TRACE(ToUtf8(name));
      const Element* element = Named(children, name, expected.role);
      ASSERT_NE(element, nullptr);
      EXPECT_EQ(element->state & mask, expected.state);
      EXPECT_EQ(element->action, expected.action);
    }
  };
  // English goes first because the language is switched on the running program. The client
  // reference is the same in both passes, so an object obtained earlier must report the new names
  // too.
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german ? "German" : "English");
    if (german) {
      session.form->LanguageMenuClick(kGermanMenuIndex);
      host.ProcessPendingMessages();
    }
    std::vector<Element> children = ReadChildren(client.get());
    check(children, eqPage, german);
    // Looked up without a role, so a child of any kind with this name would fail the check.
    EXPECT_EQ(Named(children, german ? u"Kino" : u"Theater"), nullptr) << "a control of a page not shown";
    EXPECT_EQ(Named(children, german ? u"EQ an" : u"EQ on", ROLE_SYSTEM_STATICTEXT), nullptr)
        << "a caption that names a button is not a text of its own";

    const Element* effectTab = Named(children, german ? u"Effekt" : u"Effect");
    ASSERT_NE(effectTab, nullptr);
    // The id comes from the list read before the switch. That list is replaced two lines later,
    // after which effectTab must not be used.
    Act(client.get(), effectTab->id);
    EXPECT_EQ(session.form->currentPage(), PageOfTabTag(kPageEffectTag));
    children = ReadChildren(client.get());
    check(children, effectPage, german);
    EXPECT_EQ(Named(children, u"60Hz"), nullptr) << "the EQ page's band on the Effect page";

    const Element* eqTab = Named(children, german ? u"Equalizer" : u"EQ");
    ASSERT_NE(eqTab, nullptr);
    // Going back also restores the starting point for the German pass, which begins by checking
    // the EQ page.
    Act(client.get(), eqTab->id);
    EXPECT_EQ(session.form->currentPage(), PageOfTabTag(kPageEqTag));
  }
}

// Where a child is, and which child is at a point, in screen pixels.
TEST_F(Win32AccessibilityTest, LocationsAndHitTestsAreInScreenPixels) {
  ComRef<IAccessible> client;
  Open(client);
  const std::vector<Element> children = ReadChildren(client.get());
  const Element* eqOn = Named(children, u"EQ on", ROLE_SYSTEM_CHECKBUTTON);
  ASSERT_NE(eqOn, nullptr);
  const Control& button = session[MainControl::EQEQENImage];
  // The model places controls in client coordinates while accLocation answers in screen
  // coordinates, so the window's position is added before comparing.
  POINT origin{button.Left, button.Top};
  ClientToScreen(host.mainWindow(), &origin);
  LONG left = 0, top = 0, width = 0, height = 0;
  ASSERT_EQ(client->accLocation(&left, &top, &width, &height, Child(eqOn->id)), S_OK);
  EXPECT_EQ(left, origin.x);
  EXPECT_EQ(top, origin.y);
  EXPECT_EQ(width, button.Width);
  EXPECT_EQ(height, button.Height);

  VARIANT hit;
  // The middle of the button, half its width and height from the corner, keeps the test clear of
  // the edges.
  ASSERT_EQ(client->accHitTest(origin.x + button.Width / 2, origin.y + button.Height / 2, &hit), S_OK);
  EXPECT_EQ(hit.vt, VT_I4);
  EXPECT_EQ(hit.lVal, eqOn->id);
  POINT corner{0, 0};
  ClientToScreen(host.mainWindow(), &corner);
  // Five pixels left of and above the client area's corner is outside it: the answer is S_FALSE
  // with an empty VARIANT, not an error.
  ASSERT_EQ(client->accHitTest(corner.x - 5, corner.y - 5, &hit), S_FALSE);
  EXPECT_EQ(hit.vt, VT_EMPTY);

  VARIANT next;
  // Navigation follows the child ids: next is id + 1, the first child is 1, and going on from the
  // last child gives S_FALSE.
  ASSERT_EQ(client->accNavigate(NAVDIR_NEXT, Child(eqOn->id), &next), S_OK);
  EXPECT_EQ(next.lVal, eqOn->id + 1);
  ASSERT_EQ(client->accNavigate(NAVDIR_FIRSTCHILD, Child(CHILDID_SELF), &next), S_OK);
  EXPECT_EQ(next.lVal, 1);
  ASSERT_EQ(client->accNavigate(NAVDIR_NEXT, Child(static_cast<LONG>(children.size())), &next), S_FALSE);
  VARIANT name;
  BSTR text = nullptr;
  // One past the last id is refused, and so is a child VARIANT that is not an integer, tried below
  // with a BSTR. Its string is null, so nothing has to be freed.
  EXPECT_EQ(client->get_accName(Child(static_cast<LONG>(children.size()) + 1), &text), E_INVALIDARG);
  name.vt = VT_BSTR;
  name.bstrVal = nullptr;
  EXPECT_EQ(client->get_accName(name, &text), E_INVALIDARG);
}

// Keys move the focus and a slider; the client reads the focused child
// and its value, and the window announces both.
TEST_F(Win32AccessibilityTest, KeysMoveTheFocusAndTheValueAndAreAnnounced) {
  RaisedEvents().clear();
  // The range also takes in the event kinds numbered between focus and value change; Raised picks
  // out the wanted ones. The process id keeps other programs' events away, and thread 0 means
  // every thread of this process.
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, &RecordEvent,
                                       GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  ComRef<IAccessible> client;
  Open(client);
  // Gives an empty string when no child has the focus: the call did not answer S_OK, the answer is
  // no integer, or it names the client area itself.
  auto focusedName = [&] {
    VARIANT focus;
    if (client->get_accFocus(&focus) != S_OK || focus.vt != VT_I4 || focus.lVal == CHILDID_SELF)
      return std::u16string();
    BSTR text = nullptr;
    client->get_accName(Child(focus.lVal), &text);
    return Take(text);
  };
  // The limit of 60 keys turns an unreachable band into a failed ASSERT below instead of an
  // endless loop.
  for (int i = 0; i < 60 && focusedName() != u"60Hz"; ++i) Key(VK_TAB);
  ASSERT_EQ(focusedName(), u"60Hz");
  VARIANT focus;
  ASSERT_EQ(client->get_accFocus(&focus), S_OK);
  const LONG band = focus.lVal;
  VARIANT state;
  ASSERT_EQ(client->get_accState(Child(band), &state), S_OK);
  EXPECT_EQ(state.lVal & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE),
            STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE);

  BSTR text = nullptr;
  ASSERT_EQ(client->get_accValue(Child(band), &text), S_OK);
  EXPECT_EQ(Take(text), u"0");
  // Drops the focus events of the Tab keys above, so that the checks below count just the four
  // value keys.
  RaisedEvents().clear();
  // Each Up adds 1, so 0 becomes +3; VK_NEXT is Page Down and takes off 10, so +3 becomes -7.
  for (int i = 0; i < 3; ++i) Key(VK_UP);
  ASSERT_EQ(client->get_accValue(Child(band), &text), S_OK);
  EXPECT_EQ(Take(text), u"+3");
  Key(VK_NEXT);
  ASSERT_EQ(client->get_accValue(Child(band), &text), S_OK);
  EXPECT_EQ(Take(text), u"-7");
  // Out-of-context events arrive through this thread's queue.
  host.ProcessPendingMessages();
  // Four copies of one pair: one event for each of the three Up keys and one for Page Down, all on
  // the same child.
  const std::vector<std::pair<DWORD, LONG>> valueChanges(4, {EVENT_OBJECT_VALUECHANGE, band});
  EXPECT_EQ(Raised(EVENT_OBJECT_VALUECHANGE), valueChanges);
  EXPECT_TRUE(Raised(EVENT_OBJECT_FOCUS).empty());

  RaisedEvents().clear();
  Key(VK_TAB);
  host.ProcessPendingMessages();
  ASSERT_EQ(client->get_accFocus(&focus), S_OK);
  EXPECT_NE(focus.lVal, band);
  // One Tab must raise one focus event, and it must carry the child id that get_accFocus reports.
  const std::vector<std::pair<DWORD, LONG>> focusMoved{{EVENT_OBJECT_FOCUS, focus.lVal}};
  EXPECT_EQ(Raised(EVENT_OBJECT_FOCUS), focusMoved);
  // Without this the callback would go on adding to the shared list during later tests.
  UnhookWinEvent(hook);
}

// The default action on "EQ on" sends what a click sends, and the state
// the client reads follows.
TEST_F(Win32AccessibilityTest, DefaultActionOnEqEnableSendsWhatAClickSends) {
  // A second program without a window host, clicked directly, supplies the traffic to compare
  // with.
  Session clicked(true);
  ASSERT_TRUE(clicked.started);
  clicked.Click(clicked[MainControl::EQEQENImage]);
  // Two empty logs would compare equal, so the click must have sent something for the comparison
  // below to mean anything.
  ASSERT_FALSE(clicked.wire().empty());

  ComRef<IAccessible> client;
  Open(client);
  const Element* eqOn = nullptr;
  const std::vector<Element> children = ReadChildren(client.get());
  eqOn = Named(children, u"EQ on", ROLE_SYSTEM_CHECKBUTTON);
  ASSERT_NE(eqOn, nullptr);
  const LONG before = eqOn->state & STATE_SYSTEM_CHECKED;
  Act(client.get(), eqOn->id);
  EXPECT_EQ(session.wire(), clicked.wire());
  VARIANT state;
  // Asked again because eqOn belongs to the snapshot taken before the action. The checked bit must
  // have flipped and must agree with the setting.
  ASSERT_EQ(client->get_accState(Child(eqOn->id), &state), S_OK);
  EXPECT_NE(state.lVal & STATE_SYSTEM_CHECKED, before);
  EXPECT_EQ((state.lVal & STATE_SYSTEM_CHECKED) != 0, session.form->settings().EqEnabled != 0);

  // Controls without an action, and the client area itself, refuse it.
  session.codec.ClearWireLog();
  const Element* band = Named(children, u"60Hz", ROLE_SYSTEM_SLIDER);
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(client->accDoDefaultAction(Child(band->id)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(client->accDoDefaultAction(Child(CHILDID_SELF)), DISP_E_MEMBERNOTFOUND);
  host.ProcessPendingMessages();
  // The log was cleared before the two refused actions, so an empty log shows that they sent
  // nothing.
  EXPECT_TRUE(session.wire().empty());
}

// A client that keeps the object after the window is gone gets errors.
TEST(Win32AccessibilityLifetime, AnObjectOutlivingItsWindowAnswersErrors) {
  // Declared outside the block, so that it outlives both the host and the session.
  ComRef<IAccessible> client;
  {
    Win32WindowHost host(GetModuleHandleW(nullptr));
    if (!host.created()) GTEST_SKIP() << "no display for a top-level window (run under xvfb-run)";
    Session session(false);
    host.Attach(session.form.get());
    ASSERT_EQ(AccessibleObjectFromWindow(host.mainWindow(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         client.out()),
              S_OK);
    LONG count = 0;
    ASSERT_EQ(client->get_accChildCount(&count), S_OK);
    // Shows that the object works while the window exists, which ties the errors below to the
    // window's end.
    EXPECT_GT(count, 0);
    host.Attach(nullptr);
  }
  // Starts at -1 so that the 0 expected below must have been written by the failing call.
  LONG count = -1;
  EXPECT_TRUE(FAILED(client->get_accChildCount(&count)));
  EXPECT_EQ(count, 0);
  BSTR text = nullptr;
  EXPECT_TRUE(FAILED(client->get_accName(Child(1), &text)));
  EXPECT_EQ(text, nullptr);
  EXPECT_TRUE(FAILED(client->accDoDefaultAction(Child(1))));
  VARIANT focus;
  EXPECT_TRUE(FAILED(client->get_accFocus(&focus)));
}

// The controls shown to a client: visible, with a role, inside the
// window.
TEST(Win32AccessibilityModel, ExposesVisibleControlsWithARoleInsideTheWindow) {
  Form form;
  form.ClientWidth = 100;
  form.ClientHeight = 50;
  // A 10 by 10 image with a tag and a mouse handler, which RoleOf reports as a toggle button.
  // Tests vary the position, or take away the tag and handler to leave it without a role.
  auto button = [](int left, int top) {
    Control control;
    control.kind = ControlKind::kImage;
    control.Left = left;
    control.Top = top;
    control.Width = 10;
    control.Height = 10;
    control.Tag = kEqEnableTag;
    control.OnMouseDown = Handler::kOnImageMouseDown;
    return control;
  };
  Control decoration = button(0, 0);
  decoration.Tag = 0;
  decoration.OnMouseDown = Handler::kNone;
  Control hidden = button(20, 0);
  hidden.Visible = false;
  // By index: 0 has no role and 2 is hidden. 3 starts at x = 100, just past the right edge, and 4
  // ends at x = 0, just before the left one. 5 sticks out at the lower right but shows 5 by 5
  // pixels, and 6 still shows its last row. Partly visible controls therefore count, giving 1, 5
  // and 6.
  form.controls = {decoration, button(5, 5), hidden, button(100, 0), button(-10, 0), button(95, 45), button(0, -9)};
  ASSERT_EQ(RoleOf(form.controls[1]), ControlRole::kToggleButton);
  EXPECT_EQ(win32::ExposedControls(form), (std::vector<std::size_t>{1, 5, 6}));
}

}  // namespace
}  // namespace aurivo
