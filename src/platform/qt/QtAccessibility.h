// The main window as Qt's accessibility sees it, and so as screen readers
// on Linux desktops see it over AT-SPI. Every control is drawn by the
// program, so Qt finds no widgets inside the window; this gives the window
// an accessible interface whose children are the drawn controls a user can
// read or act on: the visible controls with a role (ui/FocusModel.h) inside
// the window, each with its role, name, states, a slider's value and a
// button's default action, all read from the form model (the main window
// keeps Control::accessible up to date).
//
// Each child interface belongs to a small QObject held by the window's
// interface for one control of the form, so Qt's interface cache deletes
// it together with that object and the window.
#pragma once

#include <QAccessible>
#include <QRect>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "ui/Form.h"

class QAccessibleEvent;
class QAccessibleInterface;
class QWidget;

namespace aurivo {

// What the window's interface reads and acts through; the main window's
// widget implements it.
class QtAccessibleSource {
 public:
  // The form drawn in the window, or nullptr while none is attached.
  virtual const Form* AccessibleForm() const = 0;
  // The control's rectangle on the screen.
  virtual QRect ScreenRect(const Control& control) const = 0;
  // A screen reader's default action on the control of that index.
  virtual void AccessibleAction(std::size_t index) = 0;

 protected:
  ~QtAccessibleSource() = default;
};

// Lets Qt make the window's interface for every widget that is a
// QtAccessibleSource. Install it before such a widget is made: Qt keeps
// the first interface it makes for a widget.
void InstallAccessibilityFactory();

// The controls the window exposes, as indices into form.controls, in
// component order: visible, with a role, and at least partly inside the
// window.
std::vector<std::size_t> ExposedControls(const Form& form);

// The interface for the control of that index of the window's form (one
// per control for the window's life, exposed or not), or nullptr when the
// window is not a QtAccessibleSource or the form has no such control.
QAccessibleInterface* ControlInterface(QWidget& window, std::size_t index);

// Tells screen readers what changed in the form since the last call: the
// focus moving, controls shown and hidden (a page switch), and a control's
// name, on state or value. The first call after Forget only takes note of
// the window as it is: a reader that starts listening reads the tree.
class QtAccessibilityAnnouncer {
 public:
  // Where the announcements go: Qt's accessibility (and on to AT-SPI),
  // unless another sink is given.
  using Sink = std::function<void(QAccessibleEvent&)>;
  QtAccessibilityAnnouncer();
  explicit QtAccessibilityAnnouncer(Sink sink) : sink_(std::move(sink)) {}

  void Announce(QWidget& window, const Form& form);
  // While no screen reader listens nothing is kept.
  void Forget();

 private:
  struct Seen {
    std::size_t index;
    AccessibleFacts facts;
  };
  void Send(QAccessibleInterface* iface, QAccessible::Event type);

  Sink sink_;
  bool started_ = false;
  std::vector<Seen> seen_;  // the exposed controls last announced
  int focus_ = -1;
};

}  // namespace aurivo
