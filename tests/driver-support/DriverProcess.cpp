/*
 * Starts a process, waits for it or for its whole job, and ends it by force if needed; also builds
 * the environment block to start it with. Start sets process_ and, when asked, job_, and the other
 * methods work on these handles and take a missing one as nothing running. A single process is
 * waited for through its handle, a job by polling its count of active processes with WaitFor.
 */
#include "driver-support/DriverProcess.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace aurivo::driver {

namespace {

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
  return text;
}

}  // namespace

// Tests the condition before the clock, so it runs at least once even with a timeout of 0. The
// limit can be overrun by one sleep and one check.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (true) {
    if (condition()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(20);
  }
}

std::wstring EnvironmentBlock(const std::vector<std::wstring>& removed, const std::vector<std::wstring>& added) {
  std::vector<std::wstring> removedNames;
  for (const std::wstring& name : removed) removedNames.push_back(Upper(name));
  std::vector<std::wstring> variables;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    // Entries lie one after another, each ended by a NUL, and an empty one ends the block.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
      const std::wstring variable = entry;
      // From the second character: the entries of the drives' current
      // folders start with '=' ("=C:=C:\...").
      const std::wstring name = Upper(variable.substr(0, variable.find(L'=', 1)));
      if (std::find(removedNames.begin(), removedNames.end(), name) != removedNames.end()) continue;
      variables.push_back(variable);
    }
    FreeEnvironmentStringsW(block);
  }
  // Added entries do not replace inherited ones: to change a variable, name it in removed as well.
  variables.insert(variables.end(), added.begin(), added.end());
  std::sort(variables.begin(), variables.end(),
            [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
  std::wstring environment;
  for (const std::wstring& variable : variables) {
    environment += variable;
    environment.push_back(L'\0');
  }
  environment.push_back(L'\0');
  return environment;
}

Process::~Process() {
  if (Running()) Kill();
}

bool Process::Start(const Launch& launch) {
  if (process_) return false;
  // CreateProcessW may write into the command line's buffer, so it gets a copy.
  std::wstring commandLine = launch.commandLine;
  std::wstring environment = launch.environment;
  DWORD flags = 0;
  if (launch.inJob) {
    job_ = std::make_unique<win32::FileHandle>(CreateJobObjectW(nullptr, nullptr));
    // Assigned to the job before it runs its first instruction.
    flags |= CREATE_SUSPENDED;
  }
  if (!environment.empty()) flags |= CREATE_UNICODE_ENVIRONMENT;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(launch.application.empty() ? nullptr : launch.application.c_str(), commandLine.data(), nullptr,
                      nullptr, FALSE, flags, environment.empty() ? nullptr : environment.data(),
                      launch.folder.empty() ? nullptr : launch.folder.c_str(), &startup, &info)) {
    startError_ = GetLastError();
    return false;
  }
  process_ = std::make_unique<win32::FileHandle>(info.hProcess);
  const win32::FileHandle thread(info.hThread);
  if (launch.inJob) {
    if (!job_->valid() || !AssignProcessToJobObject(job_->get(), info.hProcess)) {
      // Still suspended, the process would never end by itself. process_ stays set, so this object
      // cannot be started again, and startError_ stays 0 because the creation succeeded.
      TerminateProcess(info.hProcess, 3);
      return false;
    }
    ResumeThread(info.hThread);
  }
  pid_ = info.dwProcessId;
  return true;
}

bool Process::Running() const { return process_ && WaitForSingleObject(process_->get(), 0) == WAIT_TIMEOUT; }

DWORD Process::WaitExit(DWORD timeoutMs) const {
  if (!process_ || WaitForSingleObject(process_->get(), timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_->get(), &code);
  return code;
}

bool Process::WaitJobEmpty(DWORD timeoutMs) const {
  if (!job_) return false;
  return WaitFor(
      [&] {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
        // A failed query counts as not empty yet, so a lasting failure ends in false at the time
        // limit.
        return QueryInformationJobObject(job_->get(), JobObjectBasicAccountingInformation, &info, sizeof(info),
                                         nullptr) &&
               info.ActiveProcesses == 0;
      },
      timeoutMs);
}

// Ends this process alone, not others in its job. TerminateProcess returns before the process is
// gone, hence the wait.
void Process::Kill() {
  if (!process_) return;
  TerminateProcess(process_->get(), 3);
  WaitForSingleObject(process_->get(), forcedEndWaitMs_);
}

}  // namespace aurivo::driver
