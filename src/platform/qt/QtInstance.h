// One copy of the program per user session: the first copy owns the
// session-bus name io.aurivo.Aurivo, whose object answers Raise (show the
// window) and Quit (close the program the ordinary way, as the registered
// exit message does on Windows), and holds a lock file in
// $XDG_RUNTIME_DIR, which refuses a second copy where no session bus runs.
#pragma once

#include <QDBusVirtualObject>

#include <functional>
#include <string>

namespace aurivo {

inline constexpr char kInstanceBusName[] = "io.aurivo.Aurivo";
inline constexpr char kInstanceObjectPath[] = "/io/aurivo/Aurivo";
inline constexpr char kInstanceInterface[] = "io.aurivo.Aurivo";

// The folder of the session's lock files: $XDG_RUNTIME_DIR when it is an
// existing folder, else /tmp/aurivo-UID (made with mode 0700 when
// missing, refused when another user owns it); "" when neither is usable.
std::string RuntimeFolder();

// The lock file that marks a running copy of the program titled name:
// "<runtime folder>/io.aurivo.Aurivo-<name>.lock", the name's characters
// other than letters, digits, "-", "_" and "." written as "_".
std::string InstanceLockPath(const std::u16string& name);

// An exclusive lock on a file, held while the object lives; the file is
// removed when the holder lets it go, so nothing is left behind at exit.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock on path (creating the file); false when another
  // process holds it or the file cannot be made. A file its holder
  // removed while this one waited for it is not taken: the lock is taken
  // on the file that is at path.
  bool Take(const std::string& path);
  bool held() const { return fd_ >= 0; }

  // Whether another process holds the lock on path now.
  static bool HeldElsewhere(const std::string& path);

 private:
  int fd_ = -1;
  std::string path_;
};

// The object the first copy registers on the session bus.
class InstanceService final : public QDBusVirtualObject {
 public:
  InstanceService(std::function<void()> raise, std::function<void()> quit)
      : raise_(std::move(raise)), quit_(std::move(quit)) {}

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
  QString introspect(const QString& path) const override;

  // Another object's interfaces served on the same path (the requests
  // from other programs); nullptr: none.
  void SetExtension(QDBusVirtualObject* extension) { extension_ = extension; }

 private:
  std::function<void()> raise_;
  std::function<void()> quit_;
  QDBusVirtualObject* extension_ = nullptr;
};

// Whether the session bus has an owner of the instance name.
bool InstanceNameOwned();

// Calls Raise or Quit on the running copy over the session bus.
enum class RemoteCall { kAnswered, kNoCopy, kNoBus };
RemoteCall CallRunningCopy(const char* method);

// Waits until the instance name has no owner (the copy has ended); false
// after timeoutMs.
bool WaitUntilNameReleased(int timeoutMs);

}  // namespace aurivo
