// Requests from other programs on Windows: the named pipe
// \\.\pipe\Aurivo-<session id>, open only to the user who runs the
// program (an explicit security descriptor whose one entry is that user;
// remote clients refused). A client writes request lines and reads one
// JSON answer per line: {"ok":true}, {"ok":false,"error":"..."}, or the
// status object for status and for each line of watch.
//
// Each client is served by a thread of its own that only reads and
// writes its pipe; the requests themselves are handed to the window's
// thread through a message-only window, so a stuck or hostile client
// never blocks the window.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/api/ControlRequests.h"
#include "platform/win32/Win32Handles.h"

namespace aurivo {

// The pipe's name for the session this process runs in.
std::u16string RequestPipeName();

// A security descriptor that gives the current user, and nobody else,
// read and write access; owned by that user.
class UserOnlySecurity {
 public:
  UserOnlySecurity();
  UserOnlySecurity(const UserOnlySecurity&) = delete;
  UserOnlySecurity& operator=(const UserOnlySecurity&) = delete;

  bool ok() const { return ok_; }
  SECURITY_ATTRIBUTES* attributes() { return ok_ ? &attributes_ : nullptr; }
  // The current user's SID, as the descriptor names it.
  PSID user() { return user_.empty() ? nullptr : reinterpret_cast<PSID>(user_.data() + userOffset_); }

 private:
  std::vector<BYTE> user_;  // the TOKEN_USER the SID lives in
  std::size_t userOffset_ = 0;
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ok_ = false;
};

// One instance of the request pipe, made with security; the first one
// fails when another process made a pipe of that name first.
HANDLE CreateRequestPipe(const std::u16string& name, UserOnlySecurity& security, bool first);

// The longest a client may take to send its first request.
inline constexpr DWORD kFirstRequestTimeoutMs = 5000;

class PipeRequestChannel final : public ControlRequestChannel {
 public:
  explicit PipeRequestChannel(std::u16string name = RequestPipeName());
  ~PipeRequestChannel() override;
  PipeRequestChannel(const PipeRequestChannel&) = delete;
  PipeRequestChannel& operator=(const PipeRequestChannel&) = delete;

  bool Open(ControlRequestHandler& handler) override;
  void StatusChanged(const ControlStatus& status) override;

 private:
  struct Job;
  struct Client;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Listen(HANDLE first);
  void Serve(std::shared_ptr<Client> client);
  // Answers the client's request lines; true when it asked to watch.
  bool AnswerRequests(const std::shared_ptr<Client>& client);
  void WatchStatus(const std::shared_ptr<Client>& client);
  // Hands line to the window's thread and waits for the answer (or the
  // channel's end: then false).
  bool Ask(const std::shared_ptr<Client>& client, const std::string& line, std::string& answer);
  void RunJobs();

  ControlRequestHandler* handler_ = nullptr;
  std::u16string name_;
  UserOnlySecurity security_;
  win32::FileHandle stop_;  // set when the channel ends
  win32::WindowHandle window_;
  std::thread listener_;

  std::mutex mutex_;  // guards what follows
  std::deque<std::shared_ptr<Job>> jobs_;
  std::vector<std::shared_ptr<Client>> clients_;
};

}  // namespace aurivo
