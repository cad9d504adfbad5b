// Requests from other programs over the session bus: the interface
// io.aurivo.Aurivo1 on the instance object /io/aurivo/Aurivo of the name
// the running copy owns. Each status field is a read-only property in
// UpperCamelCase, announced with org.freedesktop.DBus.Properties'
// PropertiesChanged; each request is a method, and Request takes any
// line of the vocabulary. A refusal is the error io.aurivo.Aurivo1.Refused
// with its reason. Everything runs on the window's thread as the bus
// delivers it; nothing waits on a client.
#pragma once

#include <QDBusVirtualObject>
#include <QVariantMap>

#include <optional>

#include "platform/api/ControlRequests.h"

namespace aurivo {

inline constexpr char kRequestInterface[] = "io.aurivo.Aurivo1";
inline constexpr char kRefusedError[] = "io.aurivo.Aurivo1.Refused";

class QtWindowHost;

// The status as the interface's properties, and back (a client reading
// them; a missing or mistyped property keeps its default).
QVariantMap StatusProperties(const ControlStatus& status);
ControlStatus StatusFromProperties(const QVariantMap& properties);

// The request line a method call of the interface stands for; nothing
// when the method is not one of them or its arguments do not fit.
std::optional<QString> RequestLineOf(const QString& method, const QVariantList& arguments);

class BusRequestChannel final : public QDBusVirtualObject, public ControlRequestChannel {
 public:
  explicit BusRequestChannel(QtWindowHost& host);
  ~BusRequestChannel() override;
  BusRequestChannel(const BusRequestChannel&) = delete;
  BusRequestChannel& operator=(const BusRequestChannel&) = delete;

  // ControlRequestChannel.
  bool Open(ControlRequestHandler& handler) override;
  void StatusChanged(const ControlStatus& status) override;

  // QDBusVirtualObject.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
  QString introspect(const QString& path) const override;

 private:
  bool HandleProperties(const QDBusMessage& message, const QDBusConnection& connection);

  QtWindowHost& host_;
  ControlRequestHandler* handler_ = nullptr;
  QVariantMap shown_;  // the properties last announced
};

}  // namespace aurivo
