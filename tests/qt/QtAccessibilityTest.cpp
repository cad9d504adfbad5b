// The main window's accessible tree as Qt's accessibility (and through it
// AT-SPI) reads it, with the whole program on the simulated codec and the
// shipped data: roles and names on two pages in two languages, a slider's
// value after keys, the default action, and what is announced.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AudioMainForm.h"
#include "platform/api/Backends.h"
#include "platform/null/RedirectedFolders.h"
#include "platform/qt/QtAccessibility.h"
#include "platform/qt/QtWindowHost.h"
#include "platform/sim/SimulatedDevices.h"
#include "support/ProgramSession.h"
#include "support/TempDir.h"
#include "ui/MainFormLayout.h"

namespace aurivo {
namespace {

// The language menu lists the folders sorted: English, German, Zhongwen.
constexpr int kGermanMenuIndex = 1;

// The whole program in the Qt window host, the codec plugged in.
class QtProgram {
 public:
  QtProgram() {
    std::filesystem::copy(AURIVO_DATA_DIR, dir_.path() / "program", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir_.path() / "appdata");
    codec.Plug();
    form = std::make_unique<TAudioMainForm>(system_, devices_.services());
    started = form->StartUp().ok();
    form->FormCreate();
    form->FormActivate();
    host.Attach(form.get());
    codec.ClearWireLog();
  }
  ~QtProgram() { host.Attach(nullptr); }

  QAccessibleInterface* window() { return QAccessible::queryAccessibleInterface(host.mainWidget()); }
  // The window's child of that role and name, or nullptr.
  QAccessibleInterface* Child(QAccessible::Role role, const QString& name) {
    QAccessibleInterface* parent = window();
    for (int i = 0; i < parent->childCount(); ++i) {
      QAccessibleInterface* child = parent->child(i);
      if (child != nullptr && child->role() == role && child->text(QAccessible::Name) == name) return child;
    }
    return nullptr;
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(host.mainWidget(), &press);
  }
  // Tab until the focus is on the child of that name; false when the walk
  // never reaches it.
  bool FocusOn(const QString& name) {
    for (int i = 0; i < 200; ++i) {
      QAccessibleInterface* focused = window()->focusChild();
      if (focused != nullptr && focused->text(QAccessible::Name) == name) return true;
      Key(Qt::Key_Tab);
    }
    return false;
  }
  const std::vector<std::string>& wire() const { return codec.wireLog(); }

 private:
  test::TempDir dir_;
  sim::SimulatedDevices devices_;

 public:
  sim::SimCodec& codec = devices_.codec;
  QtWindowHost host;

 private:
  std::unique_ptr<ProfileStore> store_ = MakeProfileStore();
  std::unique_ptr<Folders> realFolders_ = MakeFolders();
  RedirectedFolders folders_{*realFolders_, FromFsPath(dir_.path() / "program") + u"/",
                             FromFsPath(dir_.path() / "appdata"), FromFsPath(dir_.path())};
  std::unique_ptr<DesCipher> cipher_ = MakeDesCipher();
  std::unique_ptr<Pictures> pictures_ = MakePictures();
  SystemServices system_{*store_, folders_, *cipher_, *pictures_, host, host};

 public:
  std::unique_ptr<TAudioMainForm> form;
  bool started = false;
};

struct Exposed {
  QAccessible::Role role;
  QString english;
  QString german;
};

TEST(QtAccessibility, TheWindowsChildrenAreTheControlsOfThePageShownWithRolesAndNames) {
  QtProgram program;
  ASSERT_TRUE(program.started);
  // The frame's controls are on every page.
  const std::vector<Exposed> frame = {
      {QAccessible::PageTab, "EQ", "Equalizer"},
      {QAccessible::PushButton, "Close", "Schließen"},
      {QAccessible::PushButton, "Save", "Sichern"},
  };
  const std::vector<Exposed> eqPage = {
      {QAccessible::CheckBox, "EQ on", "EQ an"},
      {QAccessible::RadioButton, "S2", "S2"},
      {QAccessible::Slider, "60Hz", "60Hz"},
  };
  const std::vector<Exposed> micPage = {
      {QAccessible::CheckBox, "Mic boost", "Verstärkung"},
      {QAccessible::CheckBox, "Mute", "Stumm"},
      {QAccessible::Slider, "Mic gain", "Pegel"},
  };
  for (const bool german : {false, true}) {
    if (german) program.form->LanguageMenuClick(kGermanMenuIndex);
    for (const int page : {1, 3}) {
      program.Key(Qt::Key_0 + page, Qt::ControlModifier);
      std::vector<Exposed> shown = page == 1 ? eqPage : micPage;
      shown.insert(shown.end(), frame.begin(), frame.end());
      const std::vector<Exposed>& hidden = page == 1 ? micPage : eqPage;
      for (const Exposed& control : shown) {
        const QString& name = german ? control.german : control.english;
        QAccessibleInterface* child = program.Child(control.role, name);
        ASSERT_NE(child, nullptr) << name.toStdString() << " on page " << page;
        EXPECT_EQ(child->parent(), program.window());
        EXPECT_EQ(program.window()->child(program.window()->indexOfChild(child)), child);
        EXPECT_FALSE(child->state().invisible) << name.toStdString();
        // Its place on the screen is the control's, and a point inside
        // it finds it.
        const QRect box = child->rect();
        EXPECT_FALSE(box.isEmpty());
        EXPECT_EQ(program.window()->childAt(box.center().x(), box.center().y()), child) << name.toStdString();
      }
      for (const Exposed& control : hidden) {
        EXPECT_EQ(program.Child(control.role, german ? control.german : control.english), nullptr)
            << control.english.toStdString() << " is not on page " << page;
      }
      EXPECT_EQ(program.Child(QAccessible::StaticText, german ? "Sichern" : "Save"), nullptr)
          << "a button's caption is read as its name, not once more as a text";
      // Every child has a role and a name; the other captions are texts.
      bool staticText = false;
      for (int i = 0; i < program.window()->childCount(); ++i) {
        QAccessibleInterface* child = program.window()->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_NE(child->role(), QAccessible::NoRole);
        EXPECT_FALSE(child->text(QAccessible::Name).isEmpty()) << "child " << i << " on page " << page;
        staticText = staticText || child->role() == QAccessible::StaticText;
      }
      EXPECT_TRUE(staticText) << "page " << page;
    }
  }
}

// An announcement as a line: "event name".
std::string Line(QAccessibleEvent& event) {
  QAccessibleInterface* iface = event.accessibleInterface();
  const std::string name = iface != nullptr ? iface->text(QAccessible::Name).toStdString() : "";
  switch (event.type()) {
    case QAccessible::Focus: return "focus " + name;
    case QAccessible::ValueChanged:
      return "value " + name + " " + static_cast<QAccessibleValueChangeEvent&>(event).value().toString().toStdString();
    case QAccessible::StateChanged: {
      const QAccessible::State changed = static_cast<QAccessibleStateChangeEvent&>(event).changedStates();
      return (changed.checked ? "checked " : changed.selected ? "selected " : "state ") + name;
    }
    case QAccessible::NameChanged: return "name " + name;
    case QAccessible::ObjectShow: return "show " + name;
    case QAccessible::ObjectHide: return "hide " + name;
    default: return "other " + name;
  }
}

// What a window's announcer says about the program's changes, as lines.
// (The offscreen platform has no screen reader, so there the host itself
// announces nothing.)
class Announcements {
 public:
  explicit Announcements(QtProgram& program) : program_(program) { Note(); }
  // Announces what changed since the last note.
  void Note() { announcer_.Announce(*program_.host.mainWidget(), program_.form->form()); }
  bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

  std::vector<std::string> lines;

 private:
  QtProgram& program_;
  QtAccessibilityAnnouncer announcer_{[this](QAccessibleEvent& event) { lines.push_back(Line(event)); }};
};

TEST(QtAccessibility, ASlidersValueFollowsItsKeysAndIsAnnounced) {
  QtProgram program;
  ASSERT_TRUE(program.started);
  Announcements announced(program);
  ASSERT_TRUE(program.FocusOn("60Hz"));
  announced.Note();
  EXPECT_TRUE(announced.Has("focus 60Hz"));
  EXPECT_EQ(announced.lines.size(), 1u) << "nothing else changed";
  QAccessibleInterface* band = program.Child(QAccessible::Slider, "60Hz");
  ASSERT_NE(band, nullptr);
  EXPECT_TRUE(band->state().focused);
  EXPECT_TRUE(band->state().focusable);
  QAccessibleValueInterface* value = band->valueInterface();
  ASSERT_NE(value, nullptr);
  const Control& control = program.form->window()[MainControl::EQ60HzSliderImage];
  EXPECT_EQ(value->minimumValue().toInt(), control.accessible.minimum);
  EXPECT_EQ(value->maximumValue().toInt(), control.accessible.maximum);
  EXPECT_LT(value->minimumValue().toInt(), value->maximumValue().toInt());
  const int start = value->currentValue().toInt();
  for (int i = 0; i < 3; ++i) program.Key(Qt::Key_Up);
  announced.Note();
  EXPECT_EQ(value->currentValue().toInt(), start + 3);
  EXPECT_EQ(band->text(QAccessible::Value), "+" + QString::number(start + 3));
  EXPECT_TRUE(announced.Has("value 60Hz " + std::to_string(start + 3)));
  program.Key(Qt::Key_Home);
  EXPECT_EQ(value->currentValue(), value->maximumValue());
  // A value set from outside is not taken, and sends nothing.
  const std::size_t wire = program.wire().size();
  value->setCurrentValue(value->minimumValue());
  EXPECT_EQ(value->currentValue(), value->maximumValue());
  EXPECT_EQ(program.wire().size(), wire);
  // No action on a slider.
  EXPECT_EQ(band->actionInterface(), nullptr);
}

// The default action sends the codec what a click sends, changes the
// state the reader is told, and a tab's action shows its page.
TEST(QtAccessibility, TheDefaultActionActsAsAClick) {
  QtProgram acted;
  test::ProgramSession clicked(true);
  ASSERT_TRUE(acted.started && clicked.started);
  Announcements announced(acted);
  QAccessibleInterface* eqOn = acted.Child(QAccessible::CheckBox, "EQ on");
  ASSERT_NE(eqOn, nullptr);
  const bool wasOn = eqOn->state().checked;
  EXPECT_TRUE(eqOn->state().checkable);
  ASSERT_NE(eqOn->actionInterface(), nullptr);
  EXPECT_EQ(eqOn->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
  eqOn->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(acted.wire().empty()) << "an action it does not have";
  eqOn->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  clicked.Click(clicked[MainControl::EQEQENImage]);
  EXPECT_FALSE(acted.wire().empty());
  EXPECT_EQ(acted.wire(), clicked.wire());
  EXPECT_NE(eqOn->state().checked, wasOn);
  announced.Note();
  EXPECT_EQ(announced.lines, std::vector<std::string>{"checked EQ on"});

  const QString micName = QString::fromStdU16String(acted.form->window()[MainControl::PageMicLabel].accessible.name);
  QAccessibleInterface* micTab = acted.Child(QAccessible::PageTab, micName);
  ASSERT_NE(micTab, nullptr);
  EXPECT_FALSE(micTab->state().selected);
  ASSERT_NE(micTab->actionInterface(), nullptr);
  micTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(acted.form->currentPage(), 3);
  EXPECT_TRUE(micTab->state().selected);
  EXPECT_EQ(acted.Child(QAccessible::CheckBox, "EQ on"), nullptr) << "the EQ page is left";
  announced.Note();
  for (const char* line : {"hide EQ on", "hide 60Hz", "show Mic gain", "show Mute", "selected Mic", "selected EQ"}) {
    EXPECT_TRUE(announced.Has(line)) << line;
  }

  // Another language renames the controls.
  acted.form->LanguageMenuClick(kGermanMenuIndex);
  announced.Note();
  EXPECT_TRUE(announced.Has("name Mikrofon"));
  EXPECT_TRUE(announced.Has("name Stumm"));
}

}  // namespace
}  // namespace aurivo
