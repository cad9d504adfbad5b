// Starting and watching the processes a Windows test driver runs: the
// program under test, its installer and uninstaller. Every wait has a time
// limit; nothing waits a fixed time and hopes.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Win32Handles.h"

namespace aurivo::driver {

// Polls condition every 20 ms until it holds or timeoutMs passes; true
// when it held.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs);

// This process's environment without the variables named in removed
// (letter case ignored) and with the "NAME=value" entries of added, sorted
// by name without regard to case as Windows keeps it: an environment block
// for Launch::environment (each entry ended by a NUL, then one more NUL).
std::wstring EnvironmentBlock(const std::vector<std::wstring>& removed, const std::vector<std::wstring>& added);

// How a process is started.
struct Launch {
  // The whole command line, the program first.
  std::wstring commandLine{};
  // The program file; empty: the command line's first word names it.
  std::wstring application{};
  // The working folder; empty: this process's.
  std::wstring folder{};
  // An EnvironmentBlock; empty: this process's environment.
  std::wstring environment{};
  // Inside a job that also holds every process it starts (see
  // Process::WaitJobEmpty).
  bool inJob = false;
};

// A started process; ended by force on the way out if it is still there.
class Process {
 public:
  // forcedEndWaitMs: how long a forced end (Kill, or the destructor's)
  // waits for the process to be gone.
  explicit Process(DWORD forcedEndWaitMs = 10000) : forcedEndWaitMs_(forcedEndWaitMs) {}
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts the process (once per object); false when it cannot, with the
  // system's error code in startError() when the process could not be
  // created.
  bool Start(const Launch& launch);
  DWORD pid() const { return pid_; }
  DWORD startError() const { return startError_; }
  bool Running() const;
  // The exit code, or STILL_ACTIVE when the process did not end in time
  // (or was never started).
  DWORD WaitExit(DWORD timeoutMs) const;
  // For a process started in a job: true once it and every process it
  // started have ended.
  bool WaitJobEmpty(DWORD timeoutMs) const;
  // Ends a process that did not close by itself (exit code 3).
  void Kill();

 private:
  DWORD forcedEndWaitMs_;
  std::unique_ptr<win32::FileHandle> job_;
  std::unique_ptr<win32::FileHandle> process_;
  DWORD pid_ = 0;
  DWORD startError_ = 0;
};

}  // namespace aurivo::driver
