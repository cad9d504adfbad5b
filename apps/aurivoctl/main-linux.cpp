// aurivoctl on Linux: asks the running copy over the session bus, through
// its interface io.aurivo.Aurivo1. Needs no display.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BusWatcher.h"
#include "CommandLine.h"
#include "app/ControlRequests.h"
#include "platform/qt/BusRequestChannel.h"
#include "platform/qt/QtInstance.h"

namespace {

using namespace aurivo;
using namespace aurivo::ctl;

// How long quit waits for the running copy's shut-down.
constexpr int kQuitWaitMs = 30000;

// Blocks for at most 10 s. A failure or timeout comes back as an error message rather than an
// exception, so callers must check the reply's type before using its arguments.
QDBusMessage Call(QDBusConnection& bus, const char* interface, const QString& method, const QVariantList& arguments) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kInstanceBusName), QString::fromLatin1(kInstanceObjectPath),
                                     QString::fromLatin1(interface), method);
  call.setArguments(arguments);
  return bus.call(call, QDBus::Block, 10000);
}

// Fetches all properties in one call, so the status comes from a single reply. Gives nothing when
// the call fails, the reply is empty or Version is absent.
std::optional<ControlStatus> ReadStatus(QDBusConnection& bus) {
  const QDBusMessage reply =
      Call(bus, "org.freedesktop.DBus.Properties", QStringLiteral("GetAll"), {QString::fromLatin1(kRequestInterface)});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  const QDBusArgument argument = reply.arguments()[0].value<QDBusArgument>();
  QVariantMap properties;
  argument >> properties;
  // A copy without the interface (an older version) has no properties.
  if (!properties.contains(QStringLiteral("Version"))) return std::nullopt;
  return StatusFromProperties(properties);
}

int Refused(const QString& reason) {
  std::fprintf(stderr, "aurivoctl: %s\n", reason.toUtf8().constData());
  return kExitRefused;
}

// Prints the whole status once, then runs the event loop and prints a line for each change. The
// callbacks hold references to last, status and bus, which stay valid because the loop runs inside
// this function.
int Watch(QCoreApplication& application, QDBusConnection& bus, bool json) {
  std::optional<ControlStatus> last = ReadStatus(bus);
  if (!last) return Refused(QStringLiteral("the running copy does not answer"));
  std::printf("%s\n", WatchLine(nullptr, *last, json).c_str());
  // Standard output is fully buffered when it goes to a pipe, so each line is flushed for the
  // reader to see it at once.
  std::fflush(stdout);
  int status = kExitDone;
  BusWatcher watcher(
      [&] {
        const std::optional<ControlStatus> now = ReadStatus(bus);
        // A failed read or an unchanged status prints nothing and keeps last, so the next
        // difference is still measured from what was printed.
        if (!now || *now == *last) return;
        std::printf("%s\n", WatchLine(&*last, *now, json).c_str());
        std::fflush(stdout);
        last = now;
      },
      [&] { application.exit(status); });
  bus.connect(QString::fromLatin1(kInstanceBusName), QString::fromLatin1(kInstanceObjectPath),
              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), &watcher,
              SLOT(OnPropertiesChanged(QDBusMessage)));
  // The argument match limits this signal to the instance's own name; otherwise every program
  // joining or leaving the bus would wake the watcher.
  bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
              QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
              {QString::fromLatin1(kInstanceBusName)}, QString(), &watcher,
              SLOT(OnNameOwnerChanged(QString, QString, QString)));
  // The copy may have ended between the first read and the match rules.
  if (!InstanceNameOwned()) return kExitDone;
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::error_code code;
  // If the working folder can't be read, the error code keeps current_path from throwing and the
  // folder is empty, so a relative FILE is sent unchanged.
  const CommandLine command = ParseCommandLine(arguments, std::filesystem::current_path(code).string());
  // Help and bad usage are answered before Qt or the bus is touched, so they work without a
  // running copy.
  if (const std::optional<int> status = AnswerWithoutSending(command)) return *status;
  QCoreApplication application(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return Refused(QStringLiteral("no session bus: no running copy of Aurivo can be reached"));
  if (!InstanceNameOwned()) return Refused(QStringLiteral("no running copy of Aurivo"));

  if (command.word == "status") {
    const std::optional<ControlStatus> status = ReadStatus(bus);
    if (!status) return Refused(QStringLiteral("the running copy does not answer"));
    std::fputs(command.json ? (StatusJson(*status) + "\n").c_str() : StatusText(*status).c_str(), stdout);
    return kExitDone;
  }
  if (command.word == "watch") return Watch(application, bus, command.json);

  const QDBusMessage reply =
      Call(bus, kRequestInterface, QStringLiteral("Request"), {QString::fromStdString(command.line)});
  if (reply.type() != QDBusMessage::ReplyMessage) return Refused(reply.errorMessage());
  // Only quit waits: the reply shows just that the request was taken, while the released name
  // shows that the copy has let go of the bus.
  if (command.word == "quit" && !WaitUntilNameReleased(kQuitWaitMs)) {
    return Refused(QStringLiteral("the running copy did not end within 30 s"));
  }
  return kExitDone;
}
