/*
 * Answers one-line text requests on a named pipe with lines of JSON. A listener thread accepts
 * clients and gives each its own thread, which queues a job, posts a message to a hidden window
 * and waits for the answer. The handler therefore runs on the thread that called Open, which must
 * keep dispatching messages. After an accepted "watch" a client gets status lines instead. The
 * mutex guards the job queue, the client list and the clients' outboxes, and the stop event ends
 * the threads' waits.
 */
#include "platform/win32/PipeRequestChannel.h"

#include <algorithm>

namespace aurivo {

namespace {

constexpr UINT kRunJobs = WM_APP + 1;
constexpr UINT kQuit = WM_APP + 2;
constexpr wchar_t kWindowClass[] = L"AurivoRequestPipe";
constexpr std::size_t kMaxLineBytes = 4096;
constexpr std::size_t kMaxClients = 16;
// A client that does not take its answer within this time is dropped.
constexpr DWORD kWriteTimeoutMs = 5000;

std::string ErrorAnswer(const std::string& reason) { return "{\"ok\":false,\"error\":" + JsonString(reason) + "}"; }

HANDLE NewEvent(bool manualReset) { return CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr); }

// Waits for an overlapped operation on pipe to finish; false when it
// failed, the channel ends first or timeoutMs pass (it is then cancelled).
bool Finish(HANDLE pipe, OVERLAPPED& overlapped, HANDLE stop, DWORD timeoutMs, DWORD& bytes) {
  // The operation's event comes first, so when both are signalled a finished operation counts as
  // finished.
  const HANDLE waits[2] = {overlapped.hEvent, stop};
  if (WaitForMultipleObjects(2, waits, FALSE, timeoutMs) != WAIT_OBJECT_0) {
    CancelIoEx(pipe, &overlapped);
    // The system may use the OVERLAPPED and the caller's buffer until the cancelled operation has
    // ended, so this waits for that before they go out of scope.
    GetOverlappedResult(pipe, &overlapped, &bytes, TRUE);
    return false;
  }
  return GetOverlappedResult(pipe, &overlapped, &bytes, FALSE) != FALSE;
}

bool WriteAll(HANDLE pipe, HANDLE stop, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    win32::FileHandle event(NewEvent(true));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    // Longer text goes out in pieces: 150000 bytes as 65536, 65536 and 18928. The time limit
    // applies to each piece, not to the whole text.
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 65536));
    DWORD written = 0;
    if (!WriteFile(pipe, text.data() + done, size, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING) {
      return false;
    }
    if (!Finish(pipe, overlapped, stop, kWriteTimeoutMs, written) || written == 0) return false;
    done += written;
  }
  return true;
}

std::string Trimmed(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  const std::size_t start = line.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : line.substr(start);
}

}  // namespace

std::u16string RequestPipeName() {
  DWORD session = 0;
  // The session number keeps the pipes of users logged on at the same time apart: session 2 gives
  // a name ending in "Aurivo-2". If the query fails, 0 is used.
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) session = 0;
  const std::string number = std::to_string(session);
  return u"\\\\.\\pipe\\Aurivo-" + std::u16string(number.begin(), number.end());
}

// Any step that fails returns with ok_ still false, and CreateRequestPipe then refuses to make a
// pipe. The descriptor points into user_ and acl_, so neither may be resized once it is filled in.
UserOnlySecurity::UserOnlySecurity() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  win32::FileHandle tokenHandle(token);
  DWORD size = 0;
  // This first call only asks for the size needed.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return;
  user_.resize(size);
  if (!GetTokenInformation(token, TokenUser, user_.data(), size, &size)) return;
  const PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
  userOffset_ = static_cast<std::size_t>(reinterpret_cast<BYTE*>(sid) - user_.data());
  if (!IsValidSid(sid)) return;
  // One entry: the user may read and write; nobody else is named, so
  // nobody else gets in (not even to change the entries).
  const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
  // ACCESS_ALLOWED_ACE already contains the SID's first DWORD, which is why one DWORD is taken off
  // the size.
  acl_.resize(aclSize);
  auto* acl = reinterpret_cast<ACL*>(acl_.data());
  if (!InitializeAcl(acl, aclSize, ACL_REVISION)) return;
  if (!AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ | FILE_GENERIC_WRITE, sid)) return;
  if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION)) return;
  if (!SetSecurityDescriptorOwner(&descriptor_, sid, FALSE)) return;
  if (!SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE)) return;
  attributes_.nLength = sizeof(attributes_);
  attributes_.lpSecurityDescriptor = &descriptor_;
  attributes_.bInheritHandle = FALSE;
  ok_ = true;
}

// With first set, creation fails if a pipe of that name exists already. Later instances must leave
// it off, because the channel's own earlier ones are still open.
HANDLE CreateRequestPipe(const std::u16string& name, UserOnlySecurity& security, bool first) {
  if (!security.ok()) return INVALID_HANDLE_VALUE;
  const DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  const DWORD pipeMode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS;
  return CreateNamedPipeW(reinterpret_cast<const wchar_t*>(name.c_str()), openMode, pipeMode, PIPE_UNLIMITED_INSTANCES,
                          4096, 4096, 0, security.attributes());
}

// Shared by the client list, the client's own thread and its queued jobs. The thread must be
// joined before the last reference goes, since destroying a joinable std::thread ends the program.
struct PipeRequestChannel::Client {
  explicit Client(HANDLE handle) : pipe(handle) {}
  win32::FileHandle pipe;
  // Resets itself on waking, and several signals may merge into one, so the woken thread has to
  // take the whole outbox.
  win32::FileHandle wake{NewEvent(false)};  // watch lines are waiting
  std::deque<std::string> outbox;           // guarded by the channel's mutex
  bool watching = false;                    // likewise
  bool gone = false;                        // likewise: its thread has ended
  std::thread thread;
};

// Held by both Ask and the queue, so a job stays valid when Ask gives up because the channel is
// ending.
struct PipeRequestChannel::Job {
  std::string line;
  std::shared_ptr<Client> client;
  std::string answer;
  win32::FileHandle done{NewEvent(true)};
};

// The stop event is manual-reset: set once, it stays set and wakes every thread that waits on it.
PipeRequestChannel::PipeRequestChannel(std::u16string name) : name_(std::move(name)), stop_(NewEvent(true)) {}

PipeRequestChannel::~PipeRequestChannel() {
  if (stop_.valid()) SetEvent(stop_.get());
  if (listener_.joinable()) listener_.join();
  // The listener has stopped: nobody adds clients any more.
  for (const std::shared_ptr<Client>& client : clients_) {
    // Joined without holding mutex_, because Serve takes it as it ends.
    if (client->thread.joinable()) client->thread.join();
  }
}

bool PipeRequestChannel::Open(ControlRequestHandler& handler) {
  if (handler_ != nullptr || !stop_.valid() || !security_.ok()) return false;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &PipeRequestChannel::WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);  // fails harmlessly when registered before
  window_.reset(
      CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr));
  if (!window_) return false;
  // Until this is set WindowProc finds no channel, and messages sent during creation get the
  // default treatment.
  SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The first instance is made here, so that a pipe of that name someone
  // else made first stops the channel at once.
  const HANDLE first = CreateRequestPipe(name_, security_, true);
  if (first == INVALID_HANDLE_VALUE) {
    window_.reset();
    return false;
  }
  // Set only after the window and the pipe exist, so an Open that failed can be tried again, while
  // a second one after success is refused.
  handler_ = &handler;
  listener_ = std::thread([this, first] { Listen(first); });
  return true;
}

// Only queues the line and wakes the watchers; their own threads write it, so a slow client does
// not hold up the caller.
void PipeRequestChannel::StatusChanged(const ControlStatus& status) {
  const std::string line = StatusJson(status) + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::shared_ptr<Client>& client : clients_) {
    if (!client->watching) continue;
    client->outbox.push_back(line);
    SetEvent(client->wake.get());
  }
}

LRESULT CALLBACK PipeRequestChannel::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* channel = reinterpret_cast<PipeRequestChannel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (channel != nullptr && message == kRunJobs) {
    channel->RunJobs();
    return 0;
  }
  if (channel != nullptr && message == kQuit) {
    channel->handler_->Handle("quit");
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Takes jobs until the queue is empty, so a later message may find nothing left to do. The lock is
// released before the handler is called, as a handler that reaches StatusChanged would lock it
// again.
void PipeRequestChannel::RunJobs() {
  while (true) {
    std::shared_ptr<Job> job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (jobs_.empty()) return;
      job = jobs_.front();
      jobs_.pop_front();
    }
    const std::string line = Trimmed(job->line);
    if (line == "quit") {
      // Answered first: the program ends on the next turn of the loop.
      job->answer = "{\"ok\":true}";
      PostMessageW(window_.get(), kQuit, 0, 0);
    } else {
      // "status" and "watch" go through the handler as well, and their status line is sent only if
      // it accepts them.
      const ControlAnswer answer = handler_->Handle(line);
      if (!answer.done) {
        job->answer = ErrorAnswer(answer.reason);
      } else if (line == "status") {
        job->answer = StatusJson(handler_->Status());
      } else if (line == "watch") {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag and the status are taken under one lock, so changes queued by StatusChanged
        // come after this first line. Status must not itself lead to StatusChanged, which would
        // wait for the same lock.
        job->client->watching = true;
        job->answer = StatusJson(handler_->Status());
      } else {
        job->answer = "{\"ok\":true}";
      }
    }
    // Comes last: once it is set, the client's thread reads the answer.
    SetEvent(job->done.get());
  }
}

// Called on a client's thread, which blocks until RunJobs has answered on the window's thread;
// false means the channel is ending.
bool PipeRequestChannel::Ask(const std::shared_ptr<Client>& client, const std::string& line, std::string& answer) {
  auto job = std::make_shared<Job>();
  job->line = line;
  job->client = client;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(job);
  }
  // Posted after queuing, so that the message finds the job.
  PostMessageW(window_.get(), kRunJobs, 0, 0);
  const HANDLE waits[2] = {job->done.get(), stop_.get()};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return false;
  answer = job->answer;
  return true;
}

void PipeRequestChannel::Listen(HANDLE first) {
  HANDLE next = first;
  while (next != INVALID_HANDLE_VALUE) {
    win32::FileHandle event(NewEvent(true));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    // A client may connect between the pipe's creation and this call; that is reported as
    // ERROR_PIPE_CONNECTED and counts as connected.
    bool connected = ConnectNamedPipe(next, &overlapped) != FALSE || GetLastError() == ERROR_PIPE_CONNECTED;
    if (!connected && GetLastError() == ERROR_IO_PENDING) {
      DWORD bytes = 0;
      connected = Finish(next, overlapped, stop_.get(), INFINITE, bytes);
    }
    // Finish returns false both for a failed connection and for the end of the channel, so the
    // stop event is asked separately. No Client owns the handle yet, hence the explicit close.
    if (WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0) {
      CloseHandle(next);
      return;
    }
    auto client = std::make_shared<Client>(next);
    // Made before this client is served, so the next one finds an instance to connect to.
    next = CreateRequestPipe(name_, security_, false);
    if (!connected) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    // Threads of clients that have gone are joined as new ones come.
    for (const std::shared_ptr<Client>& old : clients_) {
      // Joining under mutex_ does not deadlock: Serve sets gone as its last step under the same
      // lock and needs it no more.
      if (old->gone && old->thread.joinable()) old->thread.join();
    }
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [](const auto& c) { return c->gone; }),
                   clients_.end());
    // Only clients still being served count here. With 16 of them, the next one gets an error line
    // and its pipe is closed.
    if (clients_.size() >= kMaxClients) {
      WriteAll(client->pipe.get(), stop_.get(), ErrorAnswer("too many clients") + "\n");
      continue;
    }
    clients_.push_back(client);
    // Started under the lock, so Serve cannot mark the client gone before its thread member is
    // assigned.
    client->thread = std::thread([this, client] { Serve(client); });
  }
}

void PipeRequestChannel::Serve(std::shared_ptr<Client> client) {
  if (AnswerRequests(client)) WatchStatus(client);
  // Disconnecting discards what the client has not read yet, so this first waits until it has
  // taken everything.
  FlushFileBuffers(client->pipe.get());
  DisconnectNamedPipe(client->pipe.get());
  std::lock_guard<std::mutex> lock(mutex_);
  client->watching = false;
  client->gone = true;
}

// Returns true when the client has become a watcher, false when the conversation is over. Bytes
// after a line end stay in pending, so "status" and "watch" arriving in one read are answered in
// turn without another read.
bool PipeRequestChannel::AnswerRequests(const std::shared_ptr<Client>& client) {
  const HANDLE pipe = client->pipe.get();
  const HANDLE stop = stop_.get();
  const auto refuse = [&](const std::string& reason) {
    WriteAll(pipe, stop, ErrorAnswer(reason) + "\n");
    return false;
  };
  std::string pending;
  char buffer[1024];
  win32::FileHandle readEvent(NewEvent(true));
  while (true) {
    std::size_t end = pending.find('\n');
    while (end == std::string::npos) {
      // Tested before each read of up to 1024 bytes, so pending never grows beyond 5120.
      if (pending.size() > kMaxLineBytes) return refuse("the request is longer than 4096 bytes");
      OVERLAPPED overlapped{};
      overlapped.hEvent = readEvent.get();
      ResetEvent(readEvent.get());
      DWORD got = 0;
      if (!ReadFile(pipe, buffer, sizeof buffer, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING) {
        return false;
      }
      const HANDLE waits[2] = {readEvent.get(), stop};
      // The time limit starts anew with each read, for later requests as well as the first.
      const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kFirstRequestTimeoutMs);
      if (woke != WAIT_OBJECT_0) {
        CancelIoEx(pipe, &overlapped);
        // The cancelled read must have ended before refuse writes and the buffer goes out of
        // scope.
        GetOverlappedResult(pipe, &overlapped, &got, TRUE);
        return woke == WAIT_TIMEOUT ? refuse("no request within 5 seconds") : false;
      }
      if (!GetOverlappedResult(pipe, &overlapped, &got, FALSE) || got == 0) return false;
      pending.append(buffer, got);
      end = pending.find('\n');
    }
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Needed besides the test above: 4096 bytes without a line end, then 1024 more ending in one,
    // make a line of 5119.
    if (line.size() > kMaxLineBytes) return refuse("the request is longer than 4096 bytes");
    std::string answer;
    if (!Ask(client, line, answer) || !WriteAll(pipe, stop, answer + "\n")) return false;
    // Read without the lock: RunJobs sets the flag before it signals the job, and Ask has waited
    // for that signal. The first status line is already written, so queued ones follow it.
    if (client->watching) return true;
  }
}

void PipeRequestChannel::WatchStatus(const std::shared_ptr<Client>& client) {
  // Status lines as they come, until the client goes (its read ends) or
  // the channel does.
  const HANDLE pipe = client->pipe.get();
  const HANDLE stop = stop_.get();
  char buffer[64];
  win32::FileHandle readEvent(NewEvent(true));
  OVERLAPPED overlapped{};
  overlapped.hEvent = readEvent.get();
  // One read stays outstanding to notice the client leaving. Anything the client sends completes
  // it too and ends the watch.
  if (!ReadFile(pipe, buffer, sizeof buffer, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING) return;
  // The wake event comes first, so lines already queued are written before a stop or a departed
  // client ends the loop.
  const HANDLE waits[3] = {client->wake.get(), stop, readEvent.get()};
  while (WaitForMultipleObjects(3, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
    std::deque<std::string> lines;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Taken in one swap and written after the lock is released, so StatusChanged need not wait
      // for the pipe.
      lines.swap(client->outbox);
    }
    bool written = true;
    // After the first failed write the remaining lines are skipped.
    for (const std::string& line : lines) written = written && WriteAll(pipe, stop, line);
    if (!written) break;
  }
  DWORD got = 0;
  CancelIoEx(pipe, &overlapped);
  // The read uses this function's buffer and OVERLAPPED, so it must have ended before the return;
  // one that has already completed is not waited for.
  GetOverlappedResult(pipe, &overlapped, &got, TRUE);
}

}  // namespace aurivo
