/*
 * Presents the form's drawn controls to Qt as a two-level tree of accessible interfaces and
 * reports changes in them as accessibility events. WindowFactory makes the window's interface,
 * whose children are made on demand, one per control index, and found again through Qt's interface
 * cache. A child keeps only the window and its index, so its name, role, state and rectangle are
 * looked up in the form afresh at each query. The announcer works beside this tree: it compares a
 * snapshot of the exposed controls with the current form and sends events through the same child
 * interfaces that readers query.
 */
#include "platform/qt/QtAccessibility.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <span>

#include "platform/qt/QtFormPainter.h"
#include "ui/AccessibleNames.h"
#include "ui/FocusModel.h"

namespace aurivo {

namespace {

// A toggle is a check box: Qt 6.4 hands a checkable push button to AT-SPI
// as a plain push button, whose checked state screen readers do not read;
// a check box's they do ("check box, checked").
constexpr QAccessible::Role kToggleRole = QAccessible::CheckBox;

// An index past the end gives nullptr, so an interface made for a form that has since become
// shorter finds no control. The pointer leads into form->controls and is good only until that
// vector changes.
const Control* ControlAt(const Form* form, std::size_t index) {
  return form != nullptr && index < form->controls.size() ? &form->controls[index] : nullptr;
}

// A label that names a picture (a button's caption) is read as the
// picture's name, not once more as a text of its own.
bool NamesAPicture(const Control& control) {
  // Other kinds return before the table is searched. The match below is on the control's name
  // field, not on the caption it shows.
  if (control.kind != ControlKind::kLabel) return false;
  const std::span<const AccessibleNameEntry> table = AccessibleNameTable();
  return std::any_of(table.begin(), table.end(),
                     [&control](const AccessibleNameEntry& entry) { return entry.captionLabel == control.name; });
}

bool Exposed(const Form& form, const Control& control) {
  if (RoleOf(control) == ControlRole::kNone || !control.Visible || control.Width <= 0 || control.Height <= 0 ||
      NamesAPicture(control)) {
    return false;
  }
  // Edges are half-open: a control with Left -20 and Width 20 ends at 0 and is left out, while
  // with Width 21 one column still shows and it is kept.
  return control.Left < form.ClientWidth && control.Top < form.ClientHeight && control.Left + control.Width > 0 &&
         control.Top + control.Height > 0;
}

QAccessible::Role QtRole(ControlRole role) {
  switch (role) {
    case ControlRole::kButton: return QAccessible::PushButton;
    case ControlRole::kToggleButton: return kToggleRole;
    case ControlRole::kRadioButton: return QAccessible::RadioButton;
    case ControlRole::kPageTab: return QAccessible::PageTab;
    case ControlRole::kSlider: return QAccessible::Slider;
    case ControlRole::kMovableIcon: return QAccessible::Graphic;
    case ControlRole::kStaticText: return QAccessible::StaticText;
    case ControlRole::kNone: break;
  }
  return QAccessible::NoRole;
}

// The roles whose default action a screen reader may run.
bool HasAction(ControlRole role) {
  // Both interface_cast and actionNames ask this, so the action interface is offered exactly for
  // the roles that have an action name.
  return role == ControlRole::kButton || role == ControlRole::kToggleButton || role == ControlRole::kRadioButton ||
         role == ControlRole::kPageTab;
}

// QtAccessibleSource is not a base of QWidget, so this casts across the object and needs the
// run-time type. A null widget, or one that is no source, gives nullptr.
QtAccessibleSource* SourceOf(QWidget* widget) { return dynamic_cast<QtAccessibleSource*>(widget); }

// One drawn control of the window, known by its index in the form.
class QtAccessibleControl final : public QAccessibleObject,
                                  public QAccessibleValueInterface,
                                  public QAccessibleActionInterface {
 public:
  // The handle is the plain object Qt's cache knows this interface by; the window is kept apart
  // from it because the handle is no widget. The index never changes, so the interface speaks for
  // whichever control holds that place in the form.
  QtAccessibleControl(QObject* handle, QWidget* window, std::size_t index)
      : QAccessibleObject(handle), window_(window), index_(index) {}

  std::size_t index() const { return index_; }
  QWidget* windowWidget() const { return window_; }

  // A hidden control stays valid and is reported through state().invisible; only a lost handle,
  // window, form or index ends validity.
  bool isValid() const override { return QAccessibleObject::isValid() && control() != nullptr; }
  QWindow* window() const override { return window_ != nullptr ? window_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return window_ != nullptr ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
  }
  // Controls are leaves of the tree, so the child queries answer with nothing.
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    const Control* shown = control();
    if (shown == nullptr) return {};
    switch (t) {
      case QAccessible::Name: return ToQString(shown->accessible.name);
      case QAccessible::Value:
        return RoleOf(*shown) == ControlRole::kSlider ? ToQString(shown->accessible.valueText) : QString();
      default: return {};
    }
  }
  QRect rect() const override {
    const Control* shown = control();
    // A non-null control() has already shown that the window and its source exist, so SourceOf is
    // used unchecked here. state() and doAction rely on the same.
    return shown != nullptr ? SourceOf(window_)->ScreenRect(*shown) : QRect();
  }
  QAccessible::Role role() const override {
    const Control* shown = control();
    return shown != nullptr ? QtRole(RoleOf(*shown)) : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    const Control* shown = control();
    if (shown == nullptr) {
      state.invalid = true;
      return state;
    }
    const Form& form = *SourceOf(window_)->AccessibleForm();
    const ControlRole role = RoleOf(*shown);
    // The interface outlives the control's time on screen, for example after a page switch, so a
    // reader still holding it learns here that the control is gone from view.
    state.invisible = !Exposed(form, *shown) || !window_->isVisible();
    state.disabled = !shown->Enabled;
    state.focusable = TakesFocus(*shown);
    // Compares addresses, which works because both pointers lead into the same form's controls.
    state.focused = state.focusable && FocusedControl(form) == shown;
    // The one flag accessible.on means checked for toggles and radio buttons but selected for page
    // tabs. Announce makes the same split when it reports a change.
    switch (role) {
      case ControlRole::kToggleButton:
      case ControlRole::kRadioButton:
        state.checkable = true;
        state.checked = shown->accessible.on;
        break;
      case ControlRole::kPageTab:
        state.selectable = true;
        state.selected = shown->accessible.on;
        break;
      case ControlRole::kStaticText: state.readOnly = true; break;
      default: break;
    }
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    const Control* shown = control();
    if (shown == nullptr) return nullptr;
    const ControlRole role = RoleOf(*shown);
    if (type == QAccessible::ValueInterface && role == ControlRole::kSlider) {
      // The cast to the exact base must come before the conversion to void*: with several bases
      // each lies at its own address, and Qt casts the void* straight back to the interface it
      // asked for.
      return static_cast<QAccessibleValueInterface*>(this);
    }
    if (type == QAccessible::ActionInterface && HasAction(role)) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // QAccessibleValueInterface: a slider is moved by its keys or a drag,
  // which send the codec the same steps; a value set from outside is not
  // taken.
  QVariant currentValue() const override { return Facts().value; }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return Facts().maximum; }
  QVariant minimumValue() const override { return Facts().minimum; }
  QVariant minimumStepSize() const override { return 1; }

  // QAccessibleActionInterface.
  QStringList actionNames() const override {
    const Control* shown = control();
    if (shown == nullptr || !HasAction(RoleOf(*shown))) return {};
    return {RoleOf(*shown) == ControlRole::kToggleButton ? toggleAction() : pressAction()};
  }
  void doAction(const QString& name) override {
    // The name is checked against the control's current actions, so an unknown name, or a control
    // that has gone or has no action, does nothing.
    if (!actionNames().contains(name)) return;
    SourceOf(window_)->AccessibleAction(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  const Control* control() const {
    if (window_ == nullptr) return nullptr;
    // The source can be null while window_ is not: during the widget's destruction its derived
    // part goes first, and the cast then fails.
    const QtAccessibleSource* source = SourceOf(window_);
    return source != nullptr ? ControlAt(source->AccessibleForm(), index_) : nullptr;
  }
  AccessibleFacts Facts() const {
    const Control* shown = control();
    // With no control left the value interface answers from default facts.
    return shown != nullptr ? shown->accessible : AccessibleFacts{};
  }

  QPointer<QWidget> window_;
  std::size_t index_;
};

// The main window: its children are the exposed controls.
class QtAccessibleWindow final : public QAccessibleWidget {
 public:
  explicit QtAccessibleWindow(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}

  int childCount() const override {
    const Form* form = ShownForm();
    return form != nullptr ? static_cast<int>(ExposedControls(*form).size()) : 0;
  }
  QAccessibleInterface* child(int position) const override {
    const Form* form = ShownForm();
    if (form == nullptr || position < 0) return nullptr;
    // Positions count exposed controls only, while interfaces are kept by form index. If controls
    // 0, 3 and 5 are exposed, child(1) is the interface of control 3, and indexOfChild gives 1 for
    // it. Hiding control 0 moves both down by one.
    const std::vector<std::size_t> exposed = ExposedControls(*form);
    return static_cast<std::size_t>(position) < exposed.size() ? For(exposed[static_cast<std::size_t>(position)])
                                                               : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* control = dynamic_cast<const QtAccessibleControl*>(child);
    const Form* form = ShownForm();
    // Another window's control may carry the same index, so the window is compared as well.
    if (control == nullptr || form == nullptr || control->windowWidget() != widget()) return -1;
    const std::vector<std::size_t> exposed = ExposedControls(*form);
    const auto at = std::find(exposed.begin(), exposed.end(), control->index());
    return at != exposed.end() ? static_cast<int>(at - exposed.begin()) : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const Form* form = ShownForm();
    if (form == nullptr) return nullptr;
    // The last in component order is drawn on top; a caption drawn on a
    // button gives way to the button it names.
    const std::vector<std::size_t> exposed = ExposedControls(*form);
    const QtAccessibleSource* source = SourceOf(widget());
    // The first pass skips static text and the second takes nothing else, so a text is returned
    // only where no other control contains the point. Each pass runs backwards to meet the topmost
    // control first. The point is in screen coordinates, hence ScreenRect.
    for (const bool text : {false, true}) {
      for (auto it = exposed.rbegin(); it != exposed.rend(); ++it) {
        const Control& control = form->controls[*it];
        if ((RoleOf(control) == ControlRole::kStaticText) == text && source->ScreenRect(control).contains(x, y)) {
          return For(*it);
        }
      }
    }
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const Form* form = ShownForm();
    const Control* focused = form != nullptr ? FocusedControl(*form) : nullptr;
    // Focus may rest on a control that is not exposed; the window then reports no focused child.
    if (focused == nullptr || !Exposed(*form, *focused)) return nullptr;
    // The distance from the start of the vector is the control's index, so FocusedControl must
    // return a pointer into this form's controls.
    return For(static_cast<std::size_t>(focused - form->controls.data()));
  }

  // The interface of the control of that index, made on first use.
  QAccessibleInterface* For(std::size_t index) const {
    // Checked before the map is touched, so an index the form does not have leaves no entry
    // behind.
    if (ControlAt(ShownForm(), index) == nullptr) return nullptr;
    QPointer<QObject>& handle = handles_[index];
    if (handle == nullptr) {
      handle = new QObject(widget());
      // Registering puts the interface into Qt's cache under the handle. The query below depends
      // on this: WindowFactory refuses a plain QObject, so it would not make one for the handle.
      QAccessible::registerAccessibleInterface(new QtAccessibleControl(handle, widget(), index));
    }
    return QAccessible::queryAccessibleInterface(handle.data());
  }

 private:
  const Form* ShownForm() const {
    const QtAccessibleSource* source = SourceOf(widget());
    return source != nullptr ? source->AccessibleForm() : nullptr;
  }

  // Owned by the widget as its child objects; each takes its control's
  // interface with it.
  mutable std::map<std::size_t, QPointer<QObject>> handles_;
};

QAccessibleInterface* WindowFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  // Qt offers the factory objects of many kinds; nullptr leaves the others to the remaining
  // factories.
  if (widget == nullptr || SourceOf(widget) == nullptr) return nullptr;
  return new QtAccessibleWindow(widget);
}

}  // namespace

void InstallAccessibilityFactory() { QAccessible::installFactory(WindowFactory); }

std::vector<std::size_t> ExposedControls(const Form& form) {
  std::vector<std::size_t> exposed;
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    if (Exposed(form, form.controls[i])) exposed.push_back(i);
  }
  return exposed;
}

QAccessibleInterface* ControlInterface(QWidget& window, std::size_t index) {
  // The cast fails when Qt already holds an interface of another type for the widget, and then
  // there is no control to give.
  auto* iface = dynamic_cast<QtAccessibleWindow*>(QAccessible::queryAccessibleInterface(&window));
  return iface != nullptr ? iface->For(index) : nullptr;
}

QtAccessibilityAnnouncer::QtAccessibilityAnnouncer()
    : sink_([](QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); }) {}

void QtAccessibilityAnnouncer::Send(QAccessibleInterface* iface, QAccessible::Event type) {
  if (iface == nullptr) return;
  // The event lives on the stack, so a sink must be done with it before returning.
  QAccessibleEvent event(iface, type);
  sink_(event);
}

void QtAccessibilityAnnouncer::Forget() {
  started_ = false;
  seen_.clear();
  focus_ = -1;
}

void QtAccessibilityAnnouncer::Announce(QWidget& window, const Form& form) {
  std::vector<Seen> now;
  // The facts are copied, so the snapshot keeps the old values when the form changes.
  for (std::size_t index : ExposedControls(form)) now.push_back({index, form.controls[index].accessible});
  const Control* focused = FocusedControl(form);
  const int focus = focused != nullptr ? static_cast<int>(focused - form.controls.data()) : -1;
  if (!started_) {
    started_ = true;
    seen_ = std::move(now);
    focus_ = focus;
    return;
  }
  auto find = [](const std::vector<Seen>& list, std::size_t index) {
    return std::find_if(list.begin(), list.end(), [index](const Seen& seen) { return seen.index == index; });
  };
  for (const Seen& before : seen_) {
    // ControlInterface also serves controls no longer exposed, which is what lets a hide be sent.
    // An index that has left the form gives nullptr, and Send drops it. For a change from 0, 2, 4
    // to 0, 3, controls 2 and 4 are hidden, 3 is shown and 0 is compared.
    if (find(now, before.index) == now.end()) Send(ControlInterface(window, before.index), QAccessible::ObjectHide);
  }
  for (const Seen& after : now) {
    QAccessibleInterface* iface = ControlInterface(window, after.index);
    if (iface == nullptr) continue;
    const auto before = find(seen_, after.index);
    if (before == seen_.end()) {
      Send(iface, QAccessible::ObjectShow);
      // A newly shown control gets no change events: there are no earlier facts to compare with.
      continue;
    }
    if (before->facts.name != after.facts.name) Send(iface, QAccessible::NameChanged);
    if (before->facts.on != after.facts.on) {
      // The flags set here say which states changed, not their new values; a reader gets those
      // from state().
      QAccessible::State changed;
      if (RoleOf(form.controls[after.index]) == ControlRole::kPageTab) {
        changed.selected = true;
      } else {
        changed.checked = true;
      }
      QAccessibleStateChangeEvent event(iface, changed);
      sink_(event);
    }
    // The spoken text can change while the number does not, so either one raises the event.
    if (before->facts.value != after.facts.value || before->facts.valueText != after.facts.valueText) {
      QAccessibleValueChangeEvent event(iface, after.facts.value);
      sink_(event);
    }
  }
  // Focus goes last, so a control that appears and takes focus in the same step is shown first.
  // Losing focus altogether sends nothing but is stored as -1, so focus returning to the same
  // control is announced again.
  if (focus != focus_ && focus >= 0)
    Send(ControlInterface(window, static_cast<std::size_t>(focus)), QAccessible::Focus);
  // Replaced only now, because the comparisons above still read the old snapshot.
  seen_ = std::move(now);
  focus_ = focus;
}

}  // namespace aurivo
