// The session-bus interface's pieces that need no bus: the request line
// each method stands for, and the status as properties and back.
#include "platform/qt/BusRequestChannel.h"

#include <gtest/gtest.h>

#include <QDBusMetaType>

namespace aurivo {
namespace {

// Booleans become "on" or "off", numbers are written in decimal, and text passes through unquoted,
// so a path with a blank stays the rest of the line. Preset takes both a signed and an unsigned
// number.
TEST(BusRequestChannel, EachMethodStandsForItsRequestLine) {
  const struct {
    const char* method;
    QVariantList arguments;
    const char* line;
  } cases[] = {
      {"Request", {QStringLiteral("preset 2")}, "preset 2"},
      {"Eq", {true}, "eq on"},
      {"ThreeD", {false}, "3d off"},
      {"Preset", {3}, "preset 3"},
      {"Preset", {4u}, "preset 4"},
      {"Band", {300, 2464}, "band 300 2464"},
      {"Effect", {QStringLiteral("living-room")}, "effect living-room"},
      {"Virtual", {true}, "virtual on"},
      {"Rotate", {QStringLiteral("ccw")}, "rotate ccw"},
      {"Led", {false}, "led off"},
      {"MicVolume", {40}, "mic-volume 40"},
      {"MicMute", {true}, "mic-mute on"},
      {"MicBoost", {false}, "mic-boost off"},
      {"Reset", {QStringLiteral("eq")}, "reset eq"},
      {"Load", {QStringLiteral("/home/u/a b.ini")}, "load /home/u/a b.ini"},
      {"Save", {QStringLiteral("/home/u/x.ini")}, "save /home/u/x.ini"},
      {"Show", {}, "show"},
      {"Hide", {}, "hide"},
      {"Quit", {}, "quit"},
  };
  for (const auto& c : cases) {
    const std::optional<QString> line = RequestLineOf(QString::fromLatin1(c.method), c.arguments);
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(line.has_value()) << c.method;
    EXPECT_EQ(line->toStdString(), c.line) << c.method;
  }
}

// Types are matched strictly, although QVariant could convert: 1 is no boolean for Eq, and true is
// no number for Preset. Missing and surplus arguments are refused as well, and so are Status and
// Raise, which stand for no request line.
TEST(BusRequestChannel, ArgumentsOfTheWrongKindOrCountAreNoRequest) {
  const struct {
    const char* method;
    QVariantList arguments;
  } cases[] = {
      {"Eq", {1}},        {"Eq", {QStringLiteral("on")}},
      {"Preset", {true}}, {"Preset", {}},
      {"Band", {300}},    {"Show", {1}},
      {"Status", {}},     {"Raise", {}},
      {"Effect", {2}},
  };
  for (const auto& c : cases) EXPECT_FALSE(RequestLineOf(QString::fromLatin1(c.method), c.arguments)) << c.method;
}

TEST(BusRequestChannel, TheStatusComesBackFromItsProperties) {
  qDBusRegisterMetaType<QList<int>>();
  ControlStatus status;
  status.version = "1.2.3";
  status.device = true;
  status.page = "mic";
  status.skin = "Porcelain";
  status.language = "Deutsch";
  status.eqEnabled = true;
  status.preset = 4;
  // Five different values, so a swapped or dropped band fails the comparison.
  status.bands = {1, 2, 3, 4000, 4095};
  status.threeDEnabled = true;
  status.effect = "bathroom";
  status.virtualEnabled = true;
  status.rotate = "cw";
  status.led = false;
  status.micVolume = 33;
  status.micMute = true;
  status.micBoost = true;
  const QVariantMap properties = StatusProperties(status);
  // One property for each of the 16 fields set above; a field added to the status changes this
  // count.
  EXPECT_EQ(properties.size(), 16);
  EXPECT_EQ(properties.value(QStringLiteral("ThreeDEnabled")).toBool(), true);
  EXPECT_EQ(properties.value(QStringLiteral("MicVolume")).toInt(), 33);
  // Compares the whole status, so a field lost or misnamed in either direction shows here.
  EXPECT_EQ(StatusFromProperties(properties), status);
  // A property of the wrong type keeps the default.
  QVariantMap wrong = properties;
  // QVariant would turn the text "4" into the number 4, the very value set above. Getting the
  // default 1 instead proves that the type is checked before the value is taken.
  wrong.insert(QStringLiteral("Preset"), QStringLiteral("4"));
  EXPECT_EQ(StatusFromProperties(wrong).preset, 1);
}

}  // namespace
}  // namespace aurivo
