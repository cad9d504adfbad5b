/*
 * Translates between D-Bus messages and the program's request lines and status. A method call
 * reaches handleMessage, RequestLineOf checks it against kMethods and builds a line, and the
 * handler's answer becomes an empty reply or an error. Property reads take a fresh status, while
 * StatusChanged compares with shown_ and signals just the differences. kMethods drives both the
 * parsing and the introspection text, but the property names are repeated in StatusProperties,
 * StatusFromProperties and introspect and must agree. Until Open succeeds handler_ is null and
 * messages are turned away.
 */
#include "platform/qt/BusRequestChannel.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QTimer>

#include "platform/qt/QtWindowHost.h"

namespace aurivo {

namespace {

constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Clients may send a number as D-Bus type i or u, so both are accepted; other widths are not.
bool IsInteger(const QVariant& value) {
  const int type = value.metaType().id();
  return type == QMetaType::Int || type == QMetaType::UInt;
}

// The methods: name, the request's word, and what each argument is
// ('b' on/off, 'i' a number, 's' a word or a path).
struct Method {
  const char* name;
  const char* request;
  const char* arguments;
};
// The length of the last string is also the exact argument count: Band takes two numbers, so 3 and
// -5 become "band 3 -5". Request has an empty word because its argument is already a whole line.
constexpr Method kMethods[] = {
    {"Request", "", "s"},         {"Eq", "eq", "b"},
    {"ThreeD", "3d", "b"},        {"Preset", "preset", "i"},
    {"Band", "band", "ii"},       {"Effect", "effect", "s"},
    {"Virtual", "virtual", "b"},  {"Rotate", "rotate", "s"},
    {"Led", "led", "b"},          {"MicVolume", "mic-volume", "i"},
    {"MicMute", "mic-mute", "b"}, {"MicBoost", "mic-boost", "b"},
    {"Reset", "reset", "s"},      {"Load", "load", "s"},
    {"Save", "save", "s"},        {"Show", "show", ""},
    {"Hide", "hide", ""},         {"Quit", "quit", ""},
};

QString DBusType(char kind) {
  return kind == 'b' ? QStringLiteral("b") : kind == 'i' ? QStringLiteral("i") : QStringLiteral("s");
}

}  // namespace

QVariantMap StatusProperties(const ControlStatus& s) {
  // Copied to the list type that the constructor registers, so that Qt can send it as an array of
  // integers.
  const QList<int> bands(s.bands.begin(), s.bands.end());
  return {
      {QStringLiteral("Version"), Text(s.version)},
      {QStringLiteral("Device"), s.device},
      {QStringLiteral("Page"), Text(s.page)},
      {QStringLiteral("Skin"), Text(s.skin)},
      {QStringLiteral("Language"), Text(s.language)},
      {QStringLiteral("EqEnabled"), s.eqEnabled},
      {QStringLiteral("Preset"), s.preset},
      {QStringLiteral("Bands"), QVariant::fromValue(bands)},
      {QStringLiteral("ThreeDEnabled"), s.threeDEnabled},
      {QStringLiteral("Effect"), Text(s.effect)},
      {QStringLiteral("VirtualEnabled"), s.virtualEnabled},
      {QStringLiteral("Rotate"), Text(s.rotate)},
      {QStringLiteral("Led"), s.led},
      {QStringLiteral("MicVolume"), s.micVolume},
      {QStringLiteral("MicMute"), s.micMute},
      {QStringLiteral("MicBoost"), s.micBoost},
  };
}

ControlStatus StatusFromProperties(const QVariantMap& p) {
  ControlStatus s;
  // These helpers compare the exact type before assigning, because QVariant would otherwise
  // convert loosely, for example text to a number.
  const auto text = [&](const char* name, std::string& field) {
    if (const QVariant value = p.value(QLatin1String(name)); value.metaType().id() == QMetaType::QString) {
      field = value.toString().toStdString();
    }
  };
  const auto flag = [&](const char* name, bool& field) {
    if (const QVariant value = p.value(QLatin1String(name)); value.metaType().id() == QMetaType::Bool) {
      field = value.toBool();
    }
  };
  const auto number = [&](const char* name, int& field) {
    if (const QVariant value = p.value(QLatin1String(name)); IsInteger(value)) field = value.toInt();
  };
  text("Version", s.version);
  flag("Device", s.device);
  text("Page", s.page);
  text("Skin", s.skin);
  text("Language", s.language);
  flag("EqEnabled", s.eqEnabled);
  number("Preset", s.preset);
  QList<int> bands;
  const QVariant bandValue = p.value(QStringLiteral("Bands"));
  // An array inside a variant arrives from the bus still undecoded, as a QDBusArgument, and has to
  // be streamed out. A map built in this process holds the list itself.
  if (bandValue.canConvert<QDBusArgument>()) {
    bandValue.value<QDBusArgument>() >> bands;
  } else {
    bands = bandValue.value<QList<int>>();
  }
  // Surplus values are ignored and absent ones keep their defaults: a list of three sets bands 0
  // to 2.
  for (qsizetype i = 0; i < bands.size() && i < static_cast<qsizetype>(s.bands.size()); ++i) {
    s.bands[static_cast<std::size_t>(i)] = bands[i];
  }
  flag("ThreeDEnabled", s.threeDEnabled);
  text("Effect", s.effect);
  flag("VirtualEnabled", s.virtualEnabled);
  text("Rotate", s.rotate);
  flag("Led", s.led);
  number("MicVolume", s.micVolume);
  flag("MicMute", s.micMute);
  flag("MicBoost", s.micBoost);
  return s;
}

std::optional<QString> RequestLineOf(const QString& method, const QVariantList& arguments) {
  for (const Method& row : kMethods) {
    if (method != QLatin1String(row.name)) continue;
    const QString kinds = QLatin1String(row.arguments);
    if (arguments.size() != kinds.size()) return std::nullopt;
    QString line = QLatin1String(row.request);
    for (qsizetype i = 0; i < kinds.size(); ++i) {
      const QVariant& value = arguments[i];
      QString word;
      if (kinds[i] == u'b' && value.metaType().id() == QMetaType::Bool) {
        word = value.toBool() ? QStringLiteral("on") : QStringLiteral("off");
      } else if (kinds[i] == u'i' && IsInteger(value)) {
        // The wider type keeps large unsigned values: 4000000000 would turn negative as an int.
        word = QString::number(value.toLongLong());
      } else if (kinds[i] == u's' && value.metaType().id() == QMetaType::QString) {
        word = value.toString();
      } else {
        return std::nullopt;
      }
      // No space goes before the first word of an empty line, so Request with "eq on" yields
      // exactly "eq on", the same line as Eq with true.
      line += line.isEmpty() ? word : u' ' + word;
    }
    return line;
  }
  return std::nullopt;
}

BusRequestChannel::BusRequestChannel(QtWindowHost& host) : host_(host) { qDBusRegisterMetaType<QList<int>>(); }

BusRequestChannel::~BusRequestChannel() {
  // handler_ is set only by a successful Open, so a channel that never opened leaves the host's
  // object alone.
  if (handler_ != nullptr) host_.ServeOnInstanceObject(nullptr);
}

bool BusRequestChannel::Open(ControlRequestHandler& handler) {
  if (!host_.ServeOnInstanceObject(this)) return false;
  handler_ = &handler;
  // The starting state counts as announced, so the first signal carries only what has changed
  // since.
  shown_ = StatusProperties(handler.Status());
  return true;
}

void BusRequestChannel::StatusChanged(const ControlStatus& status) {
  const QVariantMap now = StatusProperties(status);
  QVariantMap changed;
  for (auto it = now.begin(); it != now.end(); ++it) {
    // Values are compared whole: if one band moves, the complete Bands list is sent.
    if (shown_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  }
  shown_ = now;
  if (changed.isEmpty()) return;
  QDBusMessage signal =
      QDBusMessage::createSignal(QString::fromLatin1(kInstanceObjectPath), QString::fromLatin1(kPropertiesInterface),
                                 QStringLiteral("PropertiesChanged"));
  // The signal's three arguments are the interface, the changed values and the names of properties
  // changed without a value. The last is empty because the new values are always sent along.
  signal << QString::fromLatin1(kRequestInterface) << changed << QStringList();
  QDBusConnection::sessionBus().send(signal);
}

bool BusRequestChannel::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  // Returning false tells Qt that the message was not handled here.
  if (handler_ == nullptr || message.type() != QDBusMessage::MethodCallMessage) return false;
  if (message.interface() == QLatin1String(kPropertiesInterface)) return HandleProperties(message, connection);
  // D-Bus lets a call omit its interface; such a call is matched by method name alone.
  if (!message.interface().isEmpty() && message.interface() != QLatin1String(kRequestInterface)) return false;
  const std::optional<QString> line = RequestLineOf(message.member(), message.arguments());
  if (!line) {
    connection.send(message.createErrorReply(
        QDBusError::InvalidArgs, QStringLiteral("No method %1 with these arguments").arg(message.member())));
    return true;
  }
  // Both Quit and Request with "quit" end up here.
  if (*line == QLatin1String("quit")) {
    // The answer goes out before the program ends.
    connection.send(message.createReply());
    // The zero timer fires from the event loop after this function has returned. Passing this as
    // context drops the call if the channel is destroyed first.
    QTimer::singleShot(0, this, [this] {
      if (handler_ != nullptr) handler_->Handle("quit");
    });
    return true;
  }
  // The handler finishes before the reply is sent, so a client that waits for the reply learns the
  // actual outcome.
  const ControlAnswer answer = handler_->Handle(line->toStdString());
  connection.send(answer.done ? message.createReply()
                              : message.createErrorReply(QString::fromLatin1(kRefusedError), Text(answer.reason)));
  return true;
}

bool BusRequestChannel::HandleProperties(const QDBusMessage& message, const QDBusConnection& connection) {
  const QVariantList arguments = message.arguments();
  const QString member = message.member();
  // For another interface's name GetAll answers with an empty map, while Get answers with an
  // error.
  const bool ours = !arguments.isEmpty() && arguments[0].toString() == QLatin1String(kRequestInterface);
  // Taken from the handler rather than shown_, so a read is current even when a change has not
  // been announced yet.
  const QVariantMap properties = StatusProperties(handler_->Status());
  if (member == QLatin1String("GetAll") && arguments.size() == 1) {
    connection.send(message.createReply(QVariant::fromValue(ours ? properties : QVariantMap())));
    return true;
  }
  if (member == QLatin1String("Get") && arguments.size() == 2) {
    const QString name = arguments[1].toString();
    if (!ours || !properties.contains(name)) {
      connection.send(message.createErrorReply(QDBusError::UnknownProperty, QStringLiteral("No property ") + name));
    } else {
      // Get is declared to return a variant. Without the QDBusVariant wrapper the value would go
      // out as its bare type.
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name)))));
    }
    return true;
  }
  // Refused whatever the interface, property or arguments.
  if (member == QLatin1String("Set")) {
    connection.send(message.createErrorReply(QDBusError::PropertyReadOnly,
                                             QStringLiteral("The properties are read-only; call a method")));
    return true;
  }
  return false;
}

// Returns only the interface elements, the same for any path; Qt supplies the node element around
// them.
QString BusRequestChannel::introspect(const QString&) const {
  QString xml = QStringLiteral("  <interface name=\"io.aurivo.Aurivo1\">\n");
  // The types must match what StatusProperties stores: an int is "i" and the list of bands is
  // "ai". A property added there needs a row here to be visible to introspecting clients.
  const char* const properties[][2] = {
      {"Version", "s"},       {"Device", "b"},    {"Page", "s"},           {"Skin", "s"},
      {"Language", "s"},      {"EqEnabled", "b"}, {"Preset", "i"},         {"Bands", "ai"},
      {"ThreeDEnabled", "b"}, {"Effect", "s"},    {"VirtualEnabled", "b"}, {"Rotate", "s"},
      {"Led", "b"},           {"MicVolume", "i"}, {"MicMute", "b"},        {"MicBoost", "b"},
  };
  for (const auto& property : properties) {
    xml += QStringLiteral(
               "    <property name=\"%1\" type=\"%2\" access=\"read\">\n"
               "      <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" "
               "value=\"true\"/>\n    </property>\n")
               .arg(QLatin1String(property[0]), QLatin1String(property[1]));
  }
  for (const Method& method : kMethods) {
    xml += QStringLiteral("    <method name=\"%1\">\n").arg(QLatin1String(method.name));
    const QString kinds = QLatin1String(method.arguments);
    for (qsizetype i = 0; i < kinds.size(); ++i) {
      // Band yields two "i" arguments and Show none. No output argument is declared, since success
      // is an empty reply.
      xml += QStringLiteral("      <arg type=\"%1\" direction=\"in\"/>\n").arg(DBusType(kinds[i].toLatin1()));
    }
    xml += QStringLiteral("    </method>\n");
  }
  xml += QStringLiteral(
      "  </interface>\n"
      "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
      "    <method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
      "<arg type=\"v\" direction=\"out\"/></method>\n"
      "    <method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/>"
      "<arg type=\"a{sv}\" direction=\"out\"/></method>\n"
      "    <method name=\"Set\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
      "<arg type=\"v\" direction=\"in\"/></method>\n"
      "    <signal name=\"PropertiesChanged\"><arg type=\"s\"/><arg type=\"a{sv}\"/><arg type=\"as\"/></signal>\n"
      "  </interface>\n");
  return xml;
}

}  // namespace aurivo
