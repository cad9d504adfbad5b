/*
 * Presents the controls drawn in one window to accessibility clients through a single IAccessible
 * object, and raises win events when those controls change. Controls have no COM object of their
 * own: each is a child id, its 1-based place in the list ExposedControls computes from the form.
 * Calls turn that id into a control with Resolve and read the form through the owning
 * WindowAccessibility. Default actions go the other way, as a control index posted to the window
 * in the form OnAction takes. Disconnect cuts object and owner apart, since clients may keep the
 * object longer than the window lives.
 */
#include "platform/win32/Win32Accessibility.h"

#include <algorithm>

#include "platform/win32/Win32FormRenderer.h"
#include "ui/AccessibleNames.h"

namespace aurivo::win32 {

namespace {

// Interface ids come from the headers' declarations (__uuidof): the
// system's import library for oleacc.dll also names IID_IAccessible, as
// an import, which would shadow the data depending on the link order.

// What a call on an object whose window is gone answers.
constexpr HRESULT kDisconnected = CO_E_OBJNOTCONNECTED;

// Works from the length, so text needs no terminating zero. Empty text gives an empty string and
// not null, which lets AnswerText read null as a failed allocation.
BSTR MakeString(std::u16string_view text) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

// A text answer: S_OK with the string, E_OUTOFMEMORY when it cannot be
// made.
HRESULT AnswerText(std::u16string_view text, BSTR* out) {
  *out = MakeString(text);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Overwrites the variant without clearing it, so callers run VariantInit first.
void SetNumber(VARIANT* out, LONG id) {
  out->vt = VT_I4;
  out->lVal = id;
}

// Both get_accDefaultAction and accDoDefaultAction ask this, so a control never names an action it
// would refuse to do. The roles listed here are the ones DefaultActionText has a word for.
bool HasDefaultAction(ControlRole role) {
  switch (role) {
    case ControlRole::kButton:
    case ControlRole::kToggleButton:
    case ControlRole::kRadioButton:
    case ControlRole::kPageTab: return true;
    default: return false;
  }
}

}  // namespace

// The order is that of form.controls, and a place in the result plus one is the child id clients
// use. With controls 0, 2 and 5 exposed the result is {0, 2, 5}, and child id 2 names controls[2].
// Ids therefore shift when an earlier control is hidden or shown.
std::vector<std::size_t> ExposedControls(const Form& form) {
  auto shown = [&](const Control& control) {
    // A control partly inside the client area counts, one that only touches its edge does not:
    // with Left -20, a Width of 20 ends at 0 and is left out, a Width of 21 is kept.
    return control.Visible && RoleOf(control) != ControlRole::kNone && control.Width > 0 && control.Height > 0 &&
           control.Left < form.ClientWidth && control.Top < form.ClientHeight && control.Left + control.Width > 0 &&
           control.Top + control.Height > 0;
  };
  // A label whose caption names a shown picture is that picture's name,
  // not a text of its own: read twice, it would only be noise.
  std::vector<std::u16string_view> namingLabels;
  for (const Control& control : form.controls) {
    // A picture that is not shown adds no label here, so its caption stays exposed as ordinary
    // text.
    if (control.kind == ControlKind::kLabel || !shown(control)) continue;
    const AccessibleNameEntry* entry = FindAccessibleName(control.name);
    if (entry != nullptr && !entry->captionLabel.empty()) namingLabels.push_back(entry->captionLabel);
  }
  std::vector<std::size_t> exposed;
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    const Control& control = form.controls[i];
    if (!shown(control)) continue;
    // Only static text is dropped; a control with another role stays even when its name is on the
    // list.
    if (RoleOf(control) == ControlRole::kStaticText &&
        std::find(namingLabels.begin(), namingLabels.end(), control.name) != namingLabels.end()) {
      continue;
    }
    exposed.push_back(i);
  }
  return exposed;
}

// There is no default case, so a compiler that checks enum switches can point out a role added
// later. kNone falls through to the client role.
LONG AccessibleRoleOf(ControlRole role) {
  switch (role) {
    case ControlRole::kButton: return ROLE_SYSTEM_PUSHBUTTON;
    case ControlRole::kToggleButton: return ROLE_SYSTEM_CHECKBUTTON;
    case ControlRole::kRadioButton: return ROLE_SYSTEM_RADIOBUTTON;
    case ControlRole::kPageTab: return ROLE_SYSTEM_PAGETAB;
    case ControlRole::kSlider: return ROLE_SYSTEM_SLIDER;
    case ControlRole::kMovableIcon: return ROLE_SYSTEM_GRAPHIC;
    case ControlRole::kStaticText: return ROLE_SYSTEM_STATICTEXT;
    case ControlRole::kNone: break;
  }
  return ROLE_SYSTEM_CLIENT;
}

// The word tells what the action would do next, so a toggle that is on answers "Uncheck". Roles
// without an action give an empty text, which get_accDefaultAction screens out beforehand.
std::u16string DefaultActionText(const Control& control) {
  switch (RoleOf(control)) {
    case ControlRole::kButton: return u"Press";
    case ControlRole::kToggleButton: return control.accessible.on ? u"Uncheck" : u"Check";
    case ControlRole::kRadioButton: return u"Check";
    case ControlRole::kPageTab: return u"Switch";
    default: return u"";
  }
}

// COM interfaces have no virtual destructor: the object deletes itself
// in Release, never through an interface pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// The client area's IAccessible. It reads the form through its owner on
// every call, so it always describes what the window shows now; the
// owner cuts the link when the window goes.
class AccessibleClient final : public IAccessible {
 public:
  // The new object starts with one reference, which belongs to the owner and is given back in
  // WindowAccessibility::Disconnect. The owner pointer itself is not counted.
  explicit AccessibleClient(WindowAccessibility* owner) : owner_(owner) {}
  AccessibleClient(const AccessibleClient&) = delete;
  AccessibleClient& operator=(const AccessibleClient&) = delete;

  // Runs when the owner lets go and again from the destructor, so it must bear being repeated.
  // With owner_ null, Standard() cannot make the system's object anew.
  void Disconnect() {
    owner_ = nullptr;
    if (standard_ != nullptr) {
      standard_->Release();
      standard_ = nullptr;
    }
  }

  // IUnknown.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    // IAccessible derives from IDispatch and IUnknown, so one pointer serves all three ids, and
    // IUnknown gives the same identity each time, as COM requires.
    if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IDispatch)) ||
        IsEqualIID(id, __uuidof(IAccessible))) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because references_ is gone after the delete.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: clients of this interface call its methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    // Zero says there is no type information, in keeping with the E_NOTIMPL of the other IDispatch
    // methods.
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    // The answer is cleared before any other test, so a failing call never leaves the caller a
    // stray pointer. The other getters keep the same order.
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (owner_ == nullptr) return kDisconnected;
    IAccessible* standard = Standard();
    return standard != nullptr ? standard->get_accParent(parent) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    if (owner_ == nullptr) return kDisconnected;
    *count = static_cast<LONG>(Exposed().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    Target target;
    if (HRESULT result = Resolve(child, target); result != S_OK) return result;
    // CHILDID_SELF asks for this object, and the caller gets a counted reference of its own to
    // release.
    if (target.control == nullptr) {
      AddRef();
      *object = this;
      return S_OK;
    }
    return S_FALSE;  // a simple element, answered through this object
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    Target target;
    if (HRESULT result = Resolve(child, target); result != S_OK) return result;
    if (target.control == nullptr) {
      // The client area's name is the window's, so the system's object answers; only control names
      // come from the form.
      IAccessible* standard = Standard();
      return standard != nullptr ? standard->get_accName(child, name) : S_FALSE;
    }
    return AnswerText(target.control->accessible.name, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    Target target;
    if (HRESULT result = Resolve(child, target); result != S_OK) return result;
    if (target.control == nullptr || RoleOf(*target.control) != ControlRole::kSlider) return DISP_E_MEMBERNOTFOUND;
    return AnswerText(target.control->accessible.valueText, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override { return NoText(child, text); }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    VariantInit(role);
    Target target;
    if (HRESULT result = Resolve(child, target); result != S_OK) return result;
    SetNumber(role, target.control == nullptr ? ROLE_SYSTEM_CLIENT : AccessibleRoleOf(RoleOf(*target.control)));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    VariantInit(state);
    Target target;
    if (HRESULT result = Resolve(child, target); result != S_OK) return result;
    if (target.control == nullptr) {
      // The system's object knows the window's full state. The number below is a fallback, made of
      // focus alone, for when that object could not be made.
      IAccessible* standard = Standard();
      if (standard != nullptr) return standard->get_accState(child, state);
      SetNumber(state, STATE_SYSTEM_FOCUSABLE | (GetFocus() == owner_->window() ? STATE_SYSTEM_FOCUSED : 0));
      return S_OK;
    }
    SetNumber(state, StateOf(*target.control));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override { return NoText(child, text); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    // Either pointer may be null here, and the child id is not looked at.
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return owner_ == nullptr ? kDisconnected : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override { return NoText(child, text); }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) return E_POINTER;
    VariantInit(focus);
    if (owner_ == nullptr) return kDisconnected;
    // GetFocus sees only the calling thread's windows, so this answer, like the focus bits in the
    // state, holds on the window's own thread. S_FALSE with an empty variant means the focus is
    // elsewhere.
    if (GetFocus() != owner_->window()) return S_FALSE;
    const Form* form = owner_->form();
    const Control* focused = form != nullptr ? FocusedControl(*form) : nullptr;
    // FocusedControl's pointer is taken as an element of form->controls, so the subtraction gives
    // its index. A focused control that is not exposed gets id 0, and the client area is then
    // named as the focus.
    const LONG id = focused != nullptr ? ChildIdOf(static_cast<std::size_t>(focused - form->controls.data())) : 0;
    SetNumber(focus, id > 0 ? id : CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) return E_POINTER;
    VariantInit(selection);
    return owner_ == nullptr ? kDisconnected : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (action == nullptr) return E_POINTER;
    *action = nullptr;
    Target target;
    if (HRESULT result = Resolve(child, target); result != S_OK) return result;
    if (target.control == nullptr || !HasDefaultAction(RoleOf(*target.control))) return DISP_E_MEMBERNOTFOUND;
    return AnswerText(DefaultActionText(*target.control), action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT child) override {
    Target target;
    // The child id is checked first, so a bad id gets its own error and not the general refusal.
    if (HRESULT result = Resolve(child, target); result != S_OK) return result;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    *left = *top = *width = *height = 0;
    Target target;
    if (HRESULT result = Resolve(child, target); result != S_OK) return result;
    RECT box{};
    if (target.control == nullptr) {
      GetClientRect(owner_->window(), &box);
    } else {
      // Control rectangles are in the form's units and need scaling; the client rectangle above is
      // in device pixels already.
      box = owner_->scale().ToDevice(ControlRect(*target.control));
    }
    POINT origin{box.left, box.top};
    // Only the corner is moved to screen coordinates. With the client area at (200, 100) on
    // screen, a box from 10 to 60 across answers left 210 and width 50.
    ClientToScreen(owner_->window(), &origin);
    *left = origin.x;
    *top = origin.y;
    *width = box.right - box.left;
    *height = box.bottom - box.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (end == nullptr) return E_POINTER;
    VariantInit(end);
    Target target;
    if (HRESULT result = Resolve(start, target); result != S_OK) return result;
    const LONG count = static_cast<LONG>(Exposed().size());
    LONG id = 0;
    switch (direction) {
      case NAVDIR_FIRSTCHILD:
      case NAVDIR_LASTCHILD:
        if (target.control != nullptr) return S_FALSE;  // simple elements have no children
        // With no exposed controls the first child would be 1 and the last 0; both fail the range
        // test below and answer S_FALSE.
        id = direction == NAVDIR_FIRSTCHILD ? 1 : count;
        break;
      case NAVDIR_NEXT:
      case NAVDIR_PREVIOUS: {
        if (target.control == nullptr) {
          // The client area's siblings are the window's business.
          IAccessible* standard = Standard();
          return standard != nullptr ? standard->accNavigate(direction, start, end) : S_FALSE;
        }
        // Neighbours follow the child ids, not the positions on screen. Of four controls, next
        // after 4 gives 5 and previous before 1 gives 0, and the range test turns both into
        // S_FALSE.
        id = target.id + (direction == NAVDIR_NEXT ? 1 : -1);
        break;
      }
      // Moves by direction on screen, such as up or left, are not offered.
      default: return DISP_E_MEMBERNOTFOUND;
    }
    if (id < 1 || id > count) return S_FALSE;
    SetNumber(end, id);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
    if (hit == nullptr) return E_POINTER;
    VariantInit(hit);
    if (owner_ == nullptr) return kDisconnected;
    POINT point{x, y};
    ScreenToClient(owner_->window(), &point);
    RECT client{};
    GetClientRect(owner_->window(), &client);
    // Tested in device pixels, before the point is converted to the form's units in which the
    // controls are compared.
    if (!PtInRect(&client, point)) return S_FALSE;
    point = POINT{owner_->scale().ToModel(point.x), owner_->scale().ToModel(point.y)};
    const Form* form = owner_->form();
    // Without a form this list is empty, so the loop never touches the null form pointer.
    const std::vector<std::size_t> exposed = Exposed();
    // Later controls are drawn over earlier ones.
    for (std::size_t i = exposed.size(); i-- > 0;) {
      const RECT box = ControlRect(form->controls[exposed[i]]);
      // PtInRect leaves out the right and bottom edges, so of two controls that share an edge only
      // one claims a point on it.
      if (PtInRect(&box, point)) {
        SetNumber(hit, static_cast<LONG>(i + 1));
        return S_OK;
      }
    }
    SetNumber(hit, CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    Target target;
    if (HRESULT result = Resolve(child, target); result != S_OK) return result;
    if (target.control == nullptr || !HasDefaultAction(RoleOf(*target.control))) return DISP_E_MEMBERNOTFOUND;
    // Posted and not called, so the client is answered before the action runs; S_OK means only
    // that the message was queued. It carries the index in form.controls, because child ids may
    // shift before it is read.
    return PostMessageW(owner_->window(), WindowAccessibility::kActionMessage, target.index, 0) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Private, so that only Release can end the object.
  ~AccessibleClient() { Disconnect(); }

  // What a child id names: the client area itself (control nullptr) or
  // one exposed control.
  struct Target {
    // Points into the form's own list, so it is good for the current call only and must not be
    // kept.
    const Control* control = nullptr;
    std::size_t index = 0;  // in form.controls
    LONG id = CHILDID_SELF;
  };

  // S_OK also promises that owner_ is set, and callers use it without another test. With {0, 2, 5}
  // exposed, id 3 gives index 5 and id 4 is E_INVALIDARG. CHILDID_SELF succeeds even when there is
  // no form.
  HRESULT Resolve(const VARIANT& child, Target& target) const {
    if (owner_ == nullptr) return kDisconnected;
    if (child.vt != VT_I4) return E_INVALIDARG;
    target = Target{};
    if (child.lVal == CHILDID_SELF) return S_OK;
    const std::vector<std::size_t> exposed = Exposed();
    // The test for less than 1 comes first, since a negative id would turn into a huge number in
    // the cast.
    if (child.lVal < 1 || static_cast<std::size_t>(child.lVal) > exposed.size()) return E_INVALIDARG;
    target.index = exposed[static_cast<std::size_t>(child.lVal) - 1];
    target.control = &owner_->form()->controls[target.index];
    target.id = child.lVal;
    return S_OK;
  }

  // Computed anew on each call, so ids always refer to the form as it is now.
  std::vector<std::size_t> Exposed() const {
    const Form* form = owner_ != nullptr ? owner_->form() : nullptr;
    return form != nullptr ? ExposedControls(*form) : std::vector<std::size_t>{};
  }

  // The child id of form.controls[index], 0 when it is not exposed.
  LONG ChildIdOf(std::size_t index) const {
    // The reverse of Resolve: with {0, 2, 5} exposed, index 5 gives id 3.
    const std::vector<std::size_t> exposed = Exposed();
    const auto it = std::find(exposed.begin(), exposed.end(), index);
    return it == exposed.end() ? 0 : static_cast<LONG>(it - exposed.begin() + 1);
  }

  // Needs a control found by Resolve, which guarantees the owner and the form.
  LONG StateOf(const Control& control) const {
    const Form* form = owner_->form();
    LONG state = 0;
    if (TakesFocus(control)) state |= STATE_SYSTEM_FOCUSABLE;
    // Compares addresses, so control must be the form's own element and not a copy. The window
    // must have the keyboard focus as well.
    if (GetFocus() == owner_->window() && FocusedControl(*form) == &control) state |= STATE_SYSTEM_FOCUSED;
    if (!control.Enabled) state |= STATE_SYSTEM_UNAVAILABLE;
    switch (RoleOf(control)) {
      case ControlRole::kToggleButton:
      case ControlRole::kRadioButton:
        // The same flag reads as checked here and as selected for a page tab.
        if (control.accessible.on) state |= STATE_SYSTEM_CHECKED;
        break;
      case ControlRole::kPageTab:
        state |= STATE_SYSTEM_SELECTABLE;
        if (control.accessible.on) state |= STATE_SYSTEM_SELECTED;
        break;
      case ControlRole::kMovableIcon: state |= STATE_SYSTEM_MOVEABLE; break;
      case ControlRole::kStaticText: state |= STATE_SYSTEM_READONLY; break;
      default: break;
    }
    return state;
  }

  // Shared by the texts no element has: a valid child gets "member not found", a bad one its own
  // error.
  HRESULT NoText(const VARIANT& child, BSTR* text) const {
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    Target target;
    if (HRESULT result = Resolve(child, target); result != S_OK) return result;
    return DISP_E_MEMBERNOTFOUND;
  }

  // The system's description of the client area as a plain window, for
  // what is the window's (its parent, name and state); made on first use.
  IAccessible* Standard() {
    // A failed attempt leaves standard_ null, so the next call tries again. Callers borrow the
    // pointer and must not release it.
    if (standard_ == nullptr && owner_ != nullptr) {
      void* object = nullptr;
      if (SUCCEEDED(CreateStdAccessibleObject(owner_->window(), OBJID_CLIENT, __uuidof(IAccessible), &object))) {
        standard_ = static_cast<IAccessible*>(object);
      }
    }
    return standard_;
  }

  LONG references_ = 1;
  // Not owned; null once disconnected, which the methods test before they use the window or the
  // form.
  WindowAccessibility* owner_;
  IAccessible* standard_ = nullptr;
};

#pragma GCC diagnostic pop

// ---- The host's side ----

WindowAccessibility::~WindowAccessibility() {
  // Must come before CoUninitialize, since it still releases COM objects and calls
  // CoDisconnectObject.
  Disconnect();
  if (comInitialized_) CoUninitialize();
}

// An accessible object already handed out stays in use and reads the new form from its next call
// on.
void WindowAccessibility::Attach(WindowEvents* events) {
  events_ = events;
  // A new form: its state is taken as it stands, not announced.
  announcedOnce_ = false;
  announced_.clear();
  // With no focus remembered, the first AnnounceChanges still reports the focus if the ring is
  // already shown.
  announcedFocus_.reset();
}

// Null before a form is attached and after Disconnect; the callers treat that as nothing to show.
const Form* WindowAccessibility::form() const { return events_ != nullptr ? &events_->form() : nullptr; }

std::optional<LRESULT> WindowAccessibility::OnGetObject(WPARAM flags, LPARAM objectId) {
  // OBJID_CLIENT is a negative 32-bit number, so the cast compares the low 32 bits, however the
  // wider LPARAM was extended.
  if (static_cast<LONG>(objectId) != OBJID_CLIENT || window_ == nullptr) return std::nullopt;
  if (client_ == nullptr) {
    // Handing the object to another process goes through COM, which this
    // thread then needs; the window's loop serves the calls.
    if (!comInitialized_) comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
    // One object serves all later requests; client_ holds its first reference until Disconnect.
    client_ = new AccessibleClient(this);
  }
  const LRESULT result = LresultFromObject(__uuidof(IAccessible), flags, client_);
  if (result < 0) return std::nullopt;  // could not be handed out: the system's answer
  return result;
}

// The form may have changed since the action was posted, so the index is checked again, and an
// action on a control that is gone or no longer exposed is dropped.
void WindowAccessibility::OnAction(WPARAM controlIndex) {
  const Form* shown = form();
  if (shown == nullptr || controlIndex >= shown->controls.size()) return;
  const std::vector<std::size_t> exposed = ExposedControls(*shown);
  if (std::find(exposed.begin(), exposed.end(), controlIndex) == exposed.end()) return;
  events_->AccessibleAction(&events_->form().controls[controlIndex]);
}

// Compares the exposed controls with the copy kept by the last call and raises one event for each
// difference. The first call after Attach only fills the copy, apart from the focus.
void WindowAccessibility::AnnounceChanges() {
  const Form* shown = form();
  if (shown == nullptr || window_ == nullptr) return;
  const std::vector<std::size_t> exposed = ExposedControls(*shown);
  // One entry for each control of the form, exposed or not, so the same index means the same place
  // in the old and the new list.
  std::vector<Announced> now(shown->controls.size());
  for (std::size_t i = 0; i < exposed.size(); ++i) {
    now[exposed[i]] = Announced{true, shown->controls[exposed[i]].accessible};
  }
  // Only for an exposed index: any other would give one more than the number of children. Both
  // uses below test that first.
  auto childId = [&](std::size_t index) {
    return static_cast<LONG>(std::find(exposed.begin(), exposed.end(), index) - exposed.begin() + 1);
  };
  if (announcedOnce_) {
    bool reordered = announced_.size() != now.size();
    // Showing or hiding a control shifts the ids after it: when {0, 2, 5} becomes {0, 5}, control
    // 5 goes from id 3 to id 2. The loop runs only when the sizes match, so both indexes are in
    // range.
    for (std::size_t i = 0; !reordered && i < now.size(); ++i) reordered = announced_[i].exposed != now[i].exposed;
    for (std::size_t i = 0; i < std::min(now.size(), announced_.size()); ++i) {
      const Announced& before = announced_[i];
      // A control that has just appeared or gone has nothing to compare; the reorder event covers
      // it.
      if (!before.exposed || !now[i].exposed) continue;
      const AccessibleFacts& old = before.facts;
      const AccessibleFacts& fresh = now[i].facts;
      const LONG id = childId(i);
      if (old.name != fresh.name) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_, OBJID_CLIENT, id);
      if (old.on != fresh.on) NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window_, OBJID_CLIENT, id);
      // Either difference is enough, and both together still raise one event.
      if (old.value != fresh.value || old.valueText != fresh.valueText) {
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window_, OBJID_CLIENT, id);
      }
    }
    // Names the client area itself, telling clients that its children and their ids must be read
    // again.
    if (reordered) NotifyWinEvent(EVENT_OBJECT_REORDER, window_, OBJID_CLIENT, CHILDID_SELF);
  }
  announced_ = std::move(now);
  announcedOnce_ = true;

  // The focus is the keyboard's: announced once a key was pressed.
  const Control* focused = shown->focus.ringShown ? FocusedControl(*shown) : nullptr;
  std::optional<std::size_t> focusIndex;
  if (focused != nullptr) focusIndex = static_cast<std::size_t>(focused - shown->controls.data());
  // The announced_ read here is the list just stored above, so it matches focusIndex. A focused
  // control that is not exposed is remembered but not announced.
  if (focusIndex != announcedFocus_ && focusIndex && announced_[*focusIndex].exposed) {
    NotifyWinEvent(EVENT_OBJECT_FOCUS, window_, OBJID_CLIENT, childId(*focusIndex));
  }
  // Stored as empty while the ring is hidden, so the same control is announced again when the ring
  // returns.
  announcedFocus_ = focusIndex;
}

// May run more than once, as the destructor calls it too; a second run finds client_ null and does
// nothing more.
void WindowAccessibility::Disconnect() {
  if (client_ != nullptr) {
    // Comes first, so that a client still holding the object no longer reaches this owner.
    client_->Disconnect();
    // Other processes' proxies are cut off too, and their references
    // given back.
    if (comInitialized_) CoDisconnectObject(client_, 0);
    // Gives back the owner's reference. The object lives on if a client still holds one, so the
    // pointer must not be used after this.
    client_->Release();
    client_ = nullptr;
  }
  // Clients still holding the object get errors; the system's standard
  // objects for the window fail by themselves once it is gone.
  window_ = nullptr;
  // Makes form() null, so later calls of OnAction and AnnounceChanges return at once.
  events_ = nullptr;
}

}  // namespace aurivo::win32
