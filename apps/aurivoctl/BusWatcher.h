// What aurivoctl watch listens with on the session bus: the running copy's
// PropertiesChanged, each answered with a line of the whole new status
// read back, and the instance name's owner going away, which ends the
// watch.
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>

namespace aurivo::ctl {

class BusWatcher final : public QObject {
  Q_OBJECT

 public:
  BusWatcher(std::function<void()> changed, std::function<void()> ended)
      : changed_(std::move(changed)), ended_(std::move(ended)) {}

 public slots:
  void OnPropertiesChanged(const QDBusMessage&) { changed_(); }
  void OnNameOwnerChanged(const QString&, const QString&, const QString& newOwner) {
    if (newOwner.isEmpty()) ended_();
  }

 private:
  std::function<void()> changed_;
  std::function<void()> ended_;
};

}  // namespace aurivo::ctl
