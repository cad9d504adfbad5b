// aurivoctl.exe: asks the running copy through its named pipe for this
// session, one request line out, JSON lines back.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "app/ControlRequests.h"
#include "base/WideText.h"
#include "platform/win32/PipeRequestChannel.h"

namespace {

using namespace aurivo;
using namespace aurivo::ctl;

// How long quit waits for the running copy's shut-down.
constexpr DWORD kQuitWaitMs = 30000;

// wchar_t has 16 bits on Windows, like char16_t. The pointer is valid only while text lives and
// stays unchanged.
const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

std::string Utf8(const wchar_t* text) { return ToUtf8(reinterpret_cast<const char16_t*>(text)); }

// Closes the pipe handle when done.
class Pipe {
 public:
  // Takes over the handle, which may be INVALID_HANDLE_VALUE; callers check open() before reading
  // or writing.
  explicit Pipe(HANDLE handle) : handle_(handle) {}
  ~Pipe() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool open() const { return handle_ != INVALID_HANDLE_VALUE; }

  bool Write(const std::string& text) {
    DWORD written = 0;
    return WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
  }
  // The next line without its line end; nothing when the pipe has ended.
  std::optional<std::string> ReadLine() {
    // One read may bring part of a line or several. If it brings A, a line end and B, A is
    // returned and B stays in pending_ for the next call, which searches there before reading
    // again. An unfinished last line is dropped when the pipe ends.
    while (true) {
      if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(handle_, buffer, sizeof buffer, &got, nullptr) || got == 0) return std::nullopt;
      pending_.append(buffer, got);
    }
  }

 private:
  HANDLE handle_;
  std::string pending_;
};

// Retries only while all instances of the pipe are busy; any other error, such as no pipe at all,
// returns at once. Another client can take a freed instance first, so each wait is followed by a
// new attempt: 20 waits of up to 500 ms make about 10 s.
HANDLE Connect(const std::u16string& name) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Identification only: the server may learn who asks, never act as us.
    const HANDLE pipe = CreateFileW(W(name), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY) return pipe;
    WaitNamedPipeW(W(name), 500);
  }
  return INVALID_HANDLE_VALUE;
}

// The reason in {"ok":false,"error":"..."}, or nothing for another line.
std::optional<std::string> ErrorOf(const std::string& line) {
  const std::string start = "{\"ok\":false,\"error\":\"";
  if (line.compare(0, start.size(), start) != 0) return std::nullopt;
  std::string reason;
  for (std::size_t i = start.size(); i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
      if (line[i] == 'u' && i + 4 < line.size()) {
        reason += static_cast<char>(std::stoi(line.substr(i + 1, 4), nullptr, 16));
        i += 4;
        continue;
      }
    }
    reason += line[i];
  }
  return reason;
}

int Refused(const std::string& reason) {
  std::fprintf(stderr, "aurivoctl: %s\n", reason.c_str());
  return kExitRefused;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
  wchar_t folder[MAX_PATH * 4] = {};
  GetCurrentDirectoryW(static_cast<DWORD>(std::size(folder)), folder);
  const CommandLine command = ParseCommandLine(arguments, Utf8(folder));
  if (const std::optional<int> status = AnswerWithoutSending(command)) return *status;
  const std::u16string name = RequestPipeName();
  Pipe pipe(Connect(name));
  if (!pipe.open()) return Refused("no running copy of Aurivo");
  if (!pipe.Write(command.line + "\n")) return Refused("the running copy does not answer");
  std::optional<std::string> answer = pipe.ReadLine();
  if (!answer) return Refused("the running copy does not answer");
  // A refusal has to be caught here, since the code below takes the answer for a status or for
  // success.
  if (const std::optional<std::string> reason = ErrorOf(*answer)) return Refused(*reason);

  if (command.word == "status" || command.word == "watch") {
    std::optional<ControlStatus> last;
    // The first answer has already been read, so it is handled before the next read. status stops
    // after it; watch goes on until the pipe ends, which counts as success.
    while (answer) {
      if (command.json) {
        std::printf("%s\n", answer->c_str());
      } else {
        const std::optional<ControlStatus> now = ParseStatusJson(*answer);
        if (!now) return Refused("the running copy answered " + *answer);
        std::fputs(command.word == "status" ? StatusText(*now).c_str()
                                            : (WatchLine(last ? &*last : nullptr, *now, false) + "\n").c_str(),
                   stdout);
        last = now;
      }
      std::fflush(stdout);
      if (command.word == "status") break;
      answer = pipe.ReadLine();
    }
    return kExitDone;
  }
  if (command.word == "quit") {
    // Done once the pipe is gone: the copy has shut down.
    for (DWORD waited = 0; waited < kQuitWaitMs; waited += 50) {
      // Only a missing pipe counts as the end; a busy one fails with another error and keeps the
      // loop going. The limit counts just the sleeps: 600 rounds of 50 ms.
      if (!WaitNamedPipeW(W(name), 0) && GetLastError() == ERROR_FILE_NOT_FOUND) return kExitDone;
      Sleep(50);
    }
    return Refused("the running copy did not end within 30 s");
  }
  return kExitDone;
}
