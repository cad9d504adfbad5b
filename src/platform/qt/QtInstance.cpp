/*
 * Marks the running copy in two independent ways, a locked file and a session-bus name, so that a
 * later start can find it and call it. The lock path is built from the runtime folder and the
 * program's title, then goes to Take in the copy that wants to be first or to HeldElsewhere in one
 * that only asks. CallRunningCopy sends its request over the bus; in the owning process it arrives
 * at InstanceService::handleMessage, which replies and then queues the matching callback.
 */
#include "platform/qt/QtInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/WideText.h"

namespace aurivo {

namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string RuntimeFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    if (IsFolder(runtime)) return runtime;
  }
  const std::string fallback = "/tmp/aurivo-" + std::to_string(::getuid());
  // A folder left by an earlier run gives EEXIST, which is no failure; the check below decides
  // whether it may be used.
  if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info {};
  // lstat does not follow links, so a symbolic link at this name is refused, as is a folder of
  // another user: every user can create names in /tmp.
  if (::lstat(fallback.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return {};
  return fallback;
}

std::string InstanceLockPath(const std::u16string& name) {
  const std::string folder = RuntimeFolder();
  if (folder.empty()) return {};
  std::string safe;
  // Works on UTF-8 bytes, so "My App" becomes "My_App" and "é", two bytes long, becomes "__".
  for (const char c : ToUtf8(name)) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    safe.push_back(plain ? c : '_');
  }
  return folder + "/" + kInstanceBusName + "-" + safe + ".lock";
}

InstanceLock::~InstanceLock() {
  // Without the lock the file may belong to another copy and must stay.
  if (fd_ < 0) return;
  // Removed while still locked: a copy that starts now either finds the
  // lock held or makes a new file.
  ::unlink(path_.c_str());
  ::close(fd_);
}

bool InstanceLock::Take(const std::string& path) {
  if (fd_ >= 0 || path.empty()) return false;
  // A few tries: each fails only when the holder removed the file between
  // our open and our lock.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return false;
    }
    struct stat locked {};
    struct stat named {};
    // flock holds the opened file, not its name. If the name now leads to another file or none,
    // this lock would exclude nobody, so the loop opens the path afresh.
    if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
        locked.st_ino == named.st_ino) {
      fd_ = fd;
      path_ = path;
      return true;
    }
    ::close(fd);
  }
  return false;
}

bool InstanceLock::HeldElsewhere(const std::string& path) {
  if (path.empty()) return false;
  // Opened without O_CREAT, so that asking leaves no file behind.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // no file: nobody ever held it
  // Only EWOULDBLOCK means held; other errors count as free. A lock this process took through Take
  // also counts, since each open has its own.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // closing drops a lock just taken
  return held;
}

bool InstanceService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  const bool ours = message.type() == QDBusMessage::MethodCallMessage && message.interface() == kInstanceInterface;
  if (!ours) return extension_ != nullptr && extension_->handleMessage(message, connection);
  const QString member = message.member();
  if (member != QLatin1String("Raise") && member != QLatin1String("Quit")) return false;
  // The answer goes out first; the work runs on the next turn of the event
  // loop, so a closing program has answered before it ends.
  connection.send(message.createReply());
  const std::function<void()>& action = member == QLatin1String("Raise") ? raise_ : quit_;
  // The timer keeps its own copy of the action, and with this as context it is dropped if the
  // service is destroyed first.
  if (action) QTimer::singleShot(0, this, action);
  return true;
}

QString InstanceService::introspect(const QString& path) const {
  return (extension_ != nullptr ? extension_->introspect(path) : QString()) +
         QStringLiteral(
             "  <interface name=\"io.aurivo.Aurivo\">\n"
             "    <method name=\"Raise\"/>\n"
             "    <method name=\"Quit\"/>\n"
             "  </interface>\n");
}

bool InstanceNameOwned() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  return bus.interface()->isServiceRegistered(QString::fromLatin1(kInstanceBusName)).value();
}

RemoteCall CallRunningCopy(const char* method) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return RemoteCall::kNoBus;
  if (!InstanceNameOwned()) return RemoteCall::kNoCopy;
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kInstanceBusName), QString::fromLatin1(kInstanceObjectPath),
                                     QString::fromLatin1(kInstanceInterface), QString::fromLatin1(method));
  const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
  // An error reply or ten seconds of silence also gives kNoCopy, so that result does not prove
  // that no copy runs.
  return reply.type() == QDBusMessage::ReplyMessage ? RemoteCall::kAnswered : RemoteCall::kNoCopy;
}

bool WaitUntilNameReleased(int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // Polls every 20 ms; without a session bus the name counts as free and the wait ends at once.
  while (InstanceNameOwned()) {
    if (clock.elapsed() > timeoutMs) return false;
    QThread::msleep(20);
  }
  return true;
}

}  // namespace aurivo
