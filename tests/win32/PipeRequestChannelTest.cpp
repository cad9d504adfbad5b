// The request pipe under Wine: the security descriptor it is made with (a
// second user or a network client cannot be shown here), and requests
// served from another thread while this one runs its messages.
#include "platform/win32/PipeRequestChannel.h"

#include <gtest/gtest.h>

#include <aclapi.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace aurivo {
namespace {

std::u16string TestPipeName(const char* what) {
  const std::string name =
      std::string("\\\\.\\pipe\\aurivo-test-") + what + "-" + std::to_string(GetCurrentProcessId());
  return std::u16string(name.begin(), name.end());
}

const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// The DACL's one entry: allowed, to the current user, read and write.
void ExpectUserOnly(PACL dacl, PSID user) {
  ASSERT_NE(dacl, nullptr) << "a DACL is set (no DACL would admit everyone)";
  ACL_SIZE_INFORMATION size{};
  ASSERT_TRUE(GetAclInformation(dacl, &size, sizeof size, AclSizeInformation));
  ASSERT_EQ(size.AceCount, 1u);
  void* entry = nullptr;
  ASSERT_TRUE(GetAce(dacl, 0, &entry));
  const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
  EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&ace->SidStart), user));
  EXPECT_EQ(ace->Mask & (FILE_GENERIC_READ | FILE_GENERIC_WRITE), DWORD{FILE_GENERIC_READ | FILE_GENERIC_WRITE});
  EXPECT_EQ(ace->Mask & (WRITE_DAC | WRITE_OWNER), 0u) << "the entries cannot be changed through the pipe";
}

TEST(RequestPipe, IsNamedForTheSession) {
  DWORD session = 0;
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  const std::string expected = "\\\\.\\pipe\\Aurivo-" + std::to_string(session);
  EXPECT_EQ(RequestPipeName(), std::u16string(expected.begin(), expected.end()));
}

TEST(RequestPipe, TheDescriptorAdmitsTheCurrentUserOnly) {
  UserOnlySecurity security;
  ASSERT_TRUE(security.ok());
  SECURITY_ATTRIBUTES* attributes = security.attributes();
  ASSERT_NE(attributes, nullptr);
  EXPECT_FALSE(attributes->bInheritHandle);
  BOOL present = FALSE;
  BOOL defaulted = TRUE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(attributes->lpSecurityDescriptor, &present, &dacl, &defaulted));
  EXPECT_TRUE(present);
  EXPECT_FALSE(defaulted);
  ExpectUserOnly(dacl, security.user());
  PSID owner = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorOwner(attributes->lpSecurityDescriptor, &owner, &defaulted));
  EXPECT_TRUE(owner != nullptr && EqualSid(owner, security.user()));
}

// (Wine does not enforce FILE_FLAG_FIRST_PIPE_INSTANCE, which keeps a
// pipe another process made first from being shared on Windows, so that
// rule cannot be shown here.)
TEST(RequestPipe, IsCreatedWithThatDescriptor) {
  UserOnlySecurity security;
  const std::u16string name = TestPipeName("descriptor");
  const HANDLE pipe = CreateRequestPipe(name, security, true);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(
      GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &descriptor),
      DWORD{ERROR_SUCCESS});
  ExpectUserOnly(dacl, security.user());
  LocalFree(descriptor);
  CloseHandle(pipe);
}

// Answers as the core would, recording what it was asked.
class RecordingHandler final : public ControlRequestHandler {
 public:
  ControlAnswer Handle(std::string_view line) override {
    lines.emplace_back(line);
    if (line == "preset 9") return {false, "preset takes 1, 2, 3 or 4, not '9'"};
    return {true, {}};
  }
  ControlStatus Status() override {
    ControlStatus status;
    status.version = "1.0";
    status.preset = 3;
    return status;
  }
  std::vector<std::string> lines;
};

// Sends request lines on one connection and reads as many answer lines.
std::vector<std::string> Converse(const std::u16string& name, const std::string& requests, std::size_t answers) {
  std::vector<std::string> lines;
  const HANDLE pipe = CreateFileW(W(name), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return {"no pipe"};
  DWORD written = 0;
  WriteFile(pipe, requests.data(), static_cast<DWORD>(requests.size()), &written, nullptr);
  std::string pending;
  while (lines.size() < answers) {
    char buffer[512];
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
    pending.append(buffer, got);
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      lines.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
  }
  CloseHandle(pipe);
  return lines;
}

TEST(PipeRequestChannel, AnswersEachLineOnTheWindowsThread) {
  RecordingHandler handler;
  const std::u16string name = TestPipeName("channel");
  PipeRequestChannel channel(name);
  ASSERT_TRUE(channel.Open(handler));
  std::vector<std::string> answers;
  std::vector<std::string> tooLong;
  std::atomic<bool> done{false};
  std::thread client([&] {
    answers = Converse(name, "preset 2\nstatus\r\npreset 9\n", 3);
    tooLong = Converse(name, "save /" + std::string(5000, 'x') + "\n", 1);
    done = true;
  });
  // The window's thread: requests reach the handler only through its
  // messages.
  for (int turn = 0; turn < 2000 && !done; ++turn) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(5);
  }
  client.join();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], R"({"ok":true})");
  EXPECT_EQ(answers[1], StatusJson(handler.Status()));
  EXPECT_EQ(answers[2], R"({"ok":false,"error":"preset takes 1, 2, 3 or 4, not '9'"})");
  EXPECT_EQ(tooLong, std::vector<std::string>{R"({"ok":false,"error":"the request is longer than 4096 bytes"})"});
  EXPECT_EQ(handler.lines, (std::vector<std::string>{"preset 2", "status", "preset 9"}));
}

}  // namespace
}  // namespace aurivo
