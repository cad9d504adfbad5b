// The installer test: runs the built installer and its uninstaller the way
// a user and the system do (silently, with the switches they document, and
// through the wizard's pages) in a fresh Windows profile, starts the
// installed program, and checks what each step leaves behind: the files
// (byte for byte), the program's version information, the Start-menu
// shortcuts, the uninstall entry, the start-up entry and the user's own
// folder; and what the wizard says about an installed copy. Every name it
// expects is read from the program configuration file with the profile
// functions, as the program reads it, so it does not share the
// installer's own reading of that file.
//
//   aurivo-install-check SETUP PROGRAM DATA_DIR VERSION RAISED_SETUP RAISED_VERSION
//
// SETUP is the installer, PROGRAM the built program it carries, DATA_DIR
// the program folder content it carries (with AudioConfig.cfg), VERSION
// the version it was built as; RAISED_SETUP the same installer built as
// the higher version RAISED_VERSION. Paths starting with "/" are reached
// through Wine's drive Z:. Exit status 0 when every check passed, 1 when
// one failed, 2 on bad usage. Every wait polls with a time limit.
#include <windows.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver-support/DriverProcess.h"
#include "driver-support/DriverText.h"
#include "driver-support/DriverWindows.h"
#include "platform/win32/Win32Handles.h"

namespace {

namespace fs = std::filesystem;

using aurivo::driver::BroadcastExitMessage;
using aurivo::driver::FindProcessWindow;
using aurivo::driver::FromUserPath;
using aurivo::driver::kMainWindowClass;
using aurivo::driver::Process;
using aurivo::driver::ProfileValue;
using aurivo::driver::Utf8;
using aurivo::driver::Visibility;
using aurivo::driver::WaitFor;
using aurivo::win32::FileHandle;

constexpr wchar_t kConfigFileName[] = L"AudioConfig.cfg";
constexpr wchar_t kUninstallRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The class of the installer's wizard and of a message box.
constexpr wchar_t kDialogClass[] = L"#32770";
// The installer waits 10 s for a copy to close; a run of the installer
// gets well beyond that.
constexpr DWORD kSetupTimeLimitMs = 60000;
constexpr DWORD kProgramTimeLimitMs = 20000;
// How long a process left running is given to go once ended by force.
constexpr DWORD kForcedEndWaitMs = 5000;

class RegKey {
 public:
  RegKey(HKEY root, const std::wstring& path) {
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  bool exists() const { return key_ != nullptr; }
  std::optional<std::wstring> String(const wchar_t* name) const {
    wchar_t buffer[2048] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    if (key_ == nullptr ||
        RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
      return std::nullopt;
    }
    return std::wstring(buffer);
  }
  std::optional<DWORD> Dword(const wchar_t* name) const {
    DWORD value = 0;
    DWORD size = sizeof(value);
    DWORD type = 0;
    if (key_ == nullptr ||
        RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
      return std::nullopt;
    }
    return value;
  }

 private:
  HKEY key_ = nullptr;
};

class ComApartment {
 public:
  ComApartment() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (ok_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool ok_;
};

template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* operator->() const { return pointer_; }
  T** put() { return &pointer_; }
  void** putVoid() { return reinterpret_cast<void**>(&pointer_); }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  T* pointer_ = nullptr;
};

// What a shortcut file points at.
struct Shortcut {
  std::wstring target;
  std::wstring workingFolder;
  std::wstring icon;
  int iconIndex = -1;
};

std::optional<Shortcut> ReadShortcut(const std::wstring& path) {
  ComRef<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.putVoid()))) {
    return std::nullopt;
  }
  ComRef<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.putVoid())) || FAILED(file->Load(path.c_str(), STGM_READ))) {
    return std::nullopt;
  }
  Shortcut shortcut;
  wchar_t buffer[MAX_PATH] = {};
  if (SUCCEEDED(link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH))) shortcut.target = buffer;
  buffer[0] = L'\0';
  if (SUCCEEDED(link->GetWorkingDirectory(buffer, MAX_PATH))) shortcut.workingFolder = buffer;
  buffer[0] = L'\0';
  if (SUCCEEDED(link->GetIconLocation(buffer, MAX_PATH, &shortcut.iconIndex))) shortcut.icon = buffer;
  return shortcut;
}

std::optional<std::string> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

// Every file under a folder, by its path relative to it, with its bytes.
using Tree = std::map<std::wstring, std::string>;

Tree ReadTree(const fs::path& folder) {
  Tree tree;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    tree[it->path().lexically_relative(folder).wstring()] = ReadBytes(it->path()).value_or("<unreadable>");
  }
  return tree;
}

std::wstring KnownFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return {};
  return buffer;
}

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[1024] = {};
  const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
  return length > 0 && length < 1024 ? std::wstring(buffer) : std::wstring();
}

bool MutexExists(const std::wstring& name) {
  const FileHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
  return mutex.valid();
}

// The version of a program file as GetFileVersionInfoW gives it: the fixed
// file version ("1.2.3.4") and the FileVersion text of its first
// translation.
struct FileVersion {
  std::wstring fixed;
  std::wstring text;
};

std::optional<FileVersion> ReadFileVersion(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return std::nullopt;
  FileVersion version;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed != nullptr) {
    version.fixed =
        std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) +
        L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionLS));
  }
  WORD* translation = nullptr;
  if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) &&
      length >= 2 * sizeof(WORD)) {
    wchar_t key[64];
    std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", translation[0], translation[1]);
    wchar_t* text = nullptr;
    if (VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&text), &length) && text != nullptr) {
      version.text = text;
    }
  }
  return version;
}

// "X.Y.Z" as the four numbers of a fixed version.
std::wstring FourPartVersion(std::wstring version) {
  for (std::size_t dots = static_cast<std::size_t>(std::count(version.begin(), version.end(), L'.')); dots < 3;
       ++dots) {
    version += L".0";
  }
  return version;
}

// The texts of a window and of all windows inside it, one a line. Asked
// for with WM_GETTEXT, which controls of another process (the license
// page's rich edit) answer with their contents.
std::wstring WindowTexts(HWND window) {
  std::wstring texts;
  auto add = [](HWND each, LPARAM into) {
    std::vector<wchar_t> buffer(65536);
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(each, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                            2000, &length) == 0) {
      length = 0;
    }
    *reinterpret_cast<std::wstring*>(into) +=
        std::wstring(buffer.data(), std::min<DWORD_PTR>(length, buffer.size())) + L"\n";
    return TRUE;
  };
  add(window, reinterpret_cast<LPARAM>(&texts));
  EnumChildWindows(window, add, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// What a window showed, for the report of a check that did not find what
// it looked for (the first 600 characters).
std::string Shows(bool found, const std::wstring& texts) {
  return found ? std::string() : " (shows: " + Utf8(texts.substr(0, 600)) + ")";
}

// The process that started the process pid; 0 when it is not found.
DWORD ParentProcess(DWORD pid) {
  const FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == pid) return entry.th32ParentProcessID;
  }
  return 0;
}

// The installation's names and places, as the program's configuration
// gives them.
struct Layout {
  std::wstring appTitle, iconFile, installFolderName, shortcutFolder, appShortcut, appFile;
  std::wstring uninstallIcon, uninstallShortcut, publisher, displayName, uninstallFile;
  fs::path installPath;      // Program Files \ InstallFolderName
  fs::path startMenuFolder;  // all users' Start-menu programs \ ShortcutFolderName
  fs::path userFolder;       // %APPDATA% \ InstallFolderName
  fs::path simulatedFolder;  // userFolder \ Simulated: the settings of a run on the simulated codec
  std::wstring uninstallKey;

  static Layout FromConfig(const std::wstring& config) {
    Layout layout;
    auto read = [&](const wchar_t* section, const wchar_t* key) { return ProfileValue(config, section, key); };
    layout.appTitle = read(L"Install", L"InstallAppTitle");
    layout.iconFile = read(L"Install", L"InstallIconFileName");
    layout.installFolderName = read(L"Install", L"InstallFolderName");
    layout.shortcutFolder = read(L"Install", L"ShortcutFolderName");
    layout.appShortcut = read(L"Install", L"AppShortcutName");
    layout.appFile = read(L"Install", L"APPFileName");
    layout.uninstallIcon = read(L"Uninstall", L"UninstallIconFileName");
    layout.uninstallShortcut = read(L"Uninstall", L"UninstallShortcutName");
    layout.publisher = read(L"Uninstall", L"Publisher");
    layout.displayName = read(L"Uninstall", L"UninstallDisplayName");
    layout.uninstallFile = read(L"Uninstall", L"UninstallFileName");
    layout.installPath = fs::path(KnownFolder(CSIDL_PROGRAM_FILES)) / layout.installFolderName;
    layout.startMenuFolder = fs::path(KnownFolder(CSIDL_COMMON_PROGRAMS)) / layout.shortcutFolder;
    layout.userFolder = fs::path(Environment(L"APPDATA")) / layout.installFolderName;
    layout.simulatedFolder = layout.userFolder / L"Simulated";
    layout.uninstallKey = kUninstallRoot + layout.installFolderName;
    return layout;
  }
  std::wstring Installed(const std::wstring& file) const { return (installPath / file).wstring(); }
  std::wstring Quoted(const std::wstring& file) const { return L"\"" + Installed(file) + L"\""; }
};

// Prints every check and remembers whether one failed.
class Report {
 public:
  void Step(const std::string& name) { std::printf("-- %s\n", name.c_str()); }
  bool Expect(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    failed_ = failed_ || !ok;
    return ok;
  }
  template <typename T>
  bool ExpectEqual(const T& actual, const T& expected, const std::string& what) {
    if (actual == expected) return Expect(true, what);
    return Expect(false, what + ": got " + Show(actual) + ", expected " + Show(expected));
  }
  bool failed() const { return failed_; }

 private:
  static std::string Show(const std::wstring& text) { return "\"" + Utf8(text) + "\""; }
  static std::string Show(const std::optional<std::wstring>& text) { return text ? Show(*text) : "(none)"; }
  static std::string Show(const std::optional<DWORD>& value) { return value ? std::to_string(*value) : "(none)"; }
  static std::string Show(DWORD value) { return std::to_string(value); }
  bool failed_ = false;
};

class InstallCheck {
 public:
  InstallCheck(std::wstring setup, std::wstring program, std::wstring dataDir, std::wstring version,
               std::wstring raisedSetup, std::wstring raisedVersion)
      : setup_(std::move(setup)),
        program_(std::move(program)),
        dataDir_(std::move(dataDir)),
        version_(std::move(version)),
        raisedSetup_(std::move(raisedSetup)),
        raisedVersion_(std::move(raisedVersion)),
        layout_(Layout::FromConfig((fs::path(dataDir_) / kConfigFileName).wstring())) {}

  int Run() {
    if (!report_.Expect(!layout_.appTitle.empty() && !layout_.installFolderName.empty() && !layout_.appFile.empty() &&
                            !layout_.uninstallFile.empty(),
                        "the configuration names the installation")) {
      return 1;
    }
    ComApartment com;
    report_.Step("the welcome page of a first install");
    ExpectWelcomePage(setup_, L"Setup will install " + layout_.appTitle + L" " + version_ + L",");
    // Nothing else can be checked without a first install.
    if (FreshInstall()) {
      UpgradeOverRunningCopy();
      StartUpChoice();
      CopyThatStays();
      UpgradeToHigherVersion();
      DowngradeAsksFirst();
      Uninstall();
      UninstallClosesRunningCopy();
      WizardStartsProgramAsUser();
    }
    std::printf("%s\n", report_.failed() ? "installer check FAILED" : "installer check passed");
    return report_.failed() ? 1 : 0;
  }

 private:
  // A silent install into a profile that has never seen the program.
  bool FreshInstall() {
    report_.Step("fresh silent install");
    std::error_code error;
    report_.Expect(
        !fs::exists(layout_.installPath, error) && !RegKey(HKEY_LOCAL_MACHINE, layout_.uninstallKey).exists(),
        "nothing installed before");
    if (!report_.ExpectEqual(RunSetup(L"/S"), DWORD{0}, "setup /S exit status")) return false;
    ExpectInstalled(false);

    report_.Step("the installed program starts and closes through the exit message");
    Process program(kForcedEndWaitMs);
    if (StartInstalledProgram(program)) {
      CloseThroughExitMessage(program);
      const auto profile = ReadBytes(layout_.simulatedFolder / L"LastProfile.ini");
      report_.Expect(profile && profile->find("[EQ]") != std::string::npos,
                     "LastProfile.ini written in the user's folder for simulated runs");
      firstProfile_ = profile.value_or("");
    }
    return true;
  }

  // The user's files, a tampered program file and a running copy; an
  // install over them with the start-up switch.
  void UpgradeOverRunningCopy() {
    report_.Step("silent install over a running copy, /AUTOSTART=1");
    std::error_code error;
    fs::remove(layout_.simulatedFolder / L"LastProfile.ini", error);
    WriteBytes(layout_.userFolder / kConfigFileName,
               "[Language]\r\nDefaultLanguage=English\r\n[Skin]\r\nDefaultSkin=Graphite\r\n");
    WriteBytes(layout_.userFolder / L"Profiles" / L"Evening.ini", "[EQ]\r\nPreset=2\r\n");
    const Tree userFilesBefore = ReadTree(layout_.userFolder);
    Tamper();

    Process program(kForcedEndWaitMs);
    if (!StartInstalledProgram(program)) return;
    report_.ExpectEqual(RunSetup(L"/S /AUTOSTART=1"), DWORD{0}, "setup exit status");
    report_.ExpectEqual(program.WaitExit(0), DWORD{0}, "the running copy ended by itself with status 0");
    report_.Expect(!MutexExists(layout_.appTitle), "its single-instance mutex is gone");
    const auto profile = ReadBytes(layout_.simulatedFolder / L"LastProfile.ini");
    report_.Expect(profile.has_value() && *profile == firstProfile_,
                   "LastProfile.ini written by the closing copy, identical to the first run's");
    Tree userFiles = ReadTree(layout_.userFolder);
    userFiles.erase((fs::path(L"Simulated") / L"LastProfile.ini").wstring());
    report_.Expect(userFiles == userFilesBefore, "the user's other files unchanged");
    ExpectInstalled(true);
  }

  // A silent install without the switch keeps the start-up choice; a wrong
  // value is refused before anything changes; /AUTOSTART=0 removes it.
  void StartUpChoice() {
    report_.Step("the start-up choice on later silent installs");
    using Text = std::optional<std::wstring>;
    const Text entry = layout_.Quoted(layout_.appFile);
    auto run = [&] { return RegKey(HKEY_CURRENT_USER, kRunKey).String(layout_.appTitle.c_str()); };
    report_.ExpectEqual(RunSetup(L"/S"), DWORD{0}, "setup /S exit status");
    report_.ExpectEqual(run(), entry, "start-up entry kept");
    Tamper();
    report_.ExpectEqual(RunSetup(L"/S /AUTOSTART=yes"), DWORD{2}, "setup /S /AUTOSTART=yes exit status");
    report_.Expect(ReadBytes(layout_.installPath / layout_.uninstallIcon) == tamperedBytes_,
                   "no installed file was replaced");
    report_.ExpectEqual(RunSetup(L"/S /AUTOSTART=0"), DWORD{0}, "setup /S /AUTOSTART=0 exit status");
    report_.ExpectEqual(run(), Text(), "start-up entry removed");
    report_.ExpectEqual(RunSetup(L"/S /AUTOSTART=1"), DWORD{0}, "setup /S /AUTOSTART=1 exit status");
    report_.ExpectEqual(run(), entry, "start-up entry added again");
  }

  // A copy that holds the mutex and does not close: the installer gives up
  // after its time limit and replaces nothing.
  void CopyThatStays() {
    report_.Step("silent install while a copy does not close");
    Tamper();
    const FileHandle mutex(CreateMutexW(nullptr, FALSE, layout_.appTitle.c_str()));
    report_.Expect(mutex.valid(), "a stand-in copy holds the single-instance mutex");
    const ULONGLONG start = GetTickCount64();
    const DWORD status = RunSetup(L"/S");
    const ULONGLONG seconds = (GetTickCount64() - start) / 1000;
    report_.ExpectEqual(status, DWORD{2}, "setup exit status");
    report_.Expect(seconds >= 9, "setup waited for the copy (" + std::to_string(seconds) + " s)");
    report_.Expect(ReadBytes(layout_.installPath / layout_.uninstallIcon) == tamperedBytes_,
                   "no installed file was replaced");
  }

  // The installer of a higher version names the installed one on its
  // welcome page and upgrades it.
  void UpgradeToHigherVersion() {
    report_.Step("the upgrade notice, and a silent upgrade to " + Utf8(raisedVersion_));
    ExpectWelcomePage(raisedSetup_, layout_.appTitle + L" " + version_ + L" is installed. Setup will upgrade it to " +
                                        raisedVersion_ + L";");
    report_.ExpectEqual(RunSetupFile(raisedSetup_, L"/S"), DWORD{0}, "setup /S exit status");
    ExpectInstalled(true, raisedVersion_);
  }

  // An older installer over a newer install asks first; a silent one does
  // not downgrade, and a No changes nothing.
  void DowngradeAsksFirst() {
    report_.Step("an older version over a newer one");
    Tamper();
    report_.ExpectEqual(RunSetup(L"/S"), DWORD{2}, "setup /S exit status");
    report_.Expect(ReadBytes(layout_.installPath / layout_.uninstallIcon) == tamperedBytes_,
                   "no installed file was replaced");
    const std::wstring question = L"A newer " + layout_.appTitle + L", version " + raisedVersion_ +
                                  L", is installed.\r\n\r\nReplace it with the older version " + version_ + L"?";
    Process setup(kForcedEndWaitMs);
    if (!report_.Expect(setup.Start({.commandLine = L"\"" + setup_ + L"\""}), "setup starts")) return;
    HWND box = nullptr;
    std::wstring texts;
    const bool asked = WaitFor(
        [&] {
          box = FindProcessWindow(setup.pid(), kDialogClass, nullptr, Visibility::kVisibleOnly);
          texts = box != nullptr ? WindowTexts(box) : L"";
          return texts.find(question) != std::wstring::npos;
        },
        kProgramTimeLimitMs);
    if (!report_.Expect(asked, "setup asks \"" + Utf8(question) + "\"" + Shows(asked, texts))) return;
    const LONG_PTR noStyle = GetWindowLongPtrW(GetDlgItem(box, IDNO), GWL_STYLE);
    report_.Expect((noStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON, "No is the default button");
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDNO)));
    report_.ExpectEqual(setup.WaitExit(kSetupTimeLimitMs), DWORD{2}, "exit status after No");
    report_.ExpectEqual(RegKey(HKEY_LOCAL_MACHINE, layout_.uninstallKey).String(L"DisplayVersion"),
                        std::optional<std::wstring>(raisedVersion_), "the newer version stays installed");
    report_.Expect(ReadBytes(layout_.installPath / layout_.uninstallIcon) == tamperedBytes_,
                   "no installed file was replaced");
  }

  // An install through every page of the wizard. The finish page's Start
  // starts the installed program through the user's shell, not as a child
  // of the installer (which runs with the administrator's rights).
  void WizardStartsProgramAsUser() {
    report_.Step("an install through the wizard; its finish page starts the program");
    Process setup(kForcedEndWaitMs);
    if (!report_.Expect(setup.Start({.commandLine = L"\"" + setup_ + L"\""}), "setup starts")) return;
    const std::wstring pages[][2] = {
        {L"Welcome to ", L"the welcome page"},
        {L"GNU GENERAL PUBLIC LICENSE", L"the license page with the license text"},
        {L"Destination Folder", L"the folder page"},
        {L"Start " + layout_.appTitle + L" in the tray when I sign in", L"the options page"},
        {L"Start " + layout_.appTitle + L"\n", L"the finish page with its Start box"},
    };
    for (const auto& [text, page] : pages) {
      HWND wizard = nullptr;
      std::wstring texts;
      const bool shown = WaitFor(
          [&] {
            wizard = FindProcessWindow(setup.pid(), kDialogClass, nullptr, Visibility::kVisibleOnly);
            texts = wizard != nullptr ? WindowTexts(wizard) : L"";
            return texts.find(text) != std::wstring::npos;
          },
          kSetupTimeLimitMs);
      if (!report_.Expect(shown, Utf8(page) + Shows(shown, texts))) return;
      // Next, Install and Finish are the wizard's button 1.
      PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(wizard, IDOK)));
    }
    report_.ExpectEqual(setup.WaitExit(kSetupTimeLimitMs), DWORD{0}, "setup exit status");
    HWND main = nullptr;
    const bool started = WaitFor(
        [&] {
          main = FindWindowW(kMainWindowClass, nullptr);
          return main != nullptr && MutexExists(layout_.appTitle);
        },
        kProgramTimeLimitMs);
    if (!report_.Expect(started, "the program runs")) return;
    DWORD pid = 0;
    GetWindowThreadProcessId(main, &pid);
    const DWORD parent = ParentProcess(pid);
    report_.Expect(parent != 0 && parent != setup.pid(),
                   "it was started by the user's shell, not by the installer (parent process " +
                       std::to_string(parent) + ", installer " + std::to_string(setup.pid()) + ")");
    BroadcastExitMessage();
    report_.Expect(WaitFor([&] { return !MutexExists(layout_.appTitle); }, kProgramTimeLimitMs),
                   "it closes through the exit message");
    RunUninstaller();
  }

  // The wizard's welcome page shows expected; the installer is then ended.
  void ExpectWelcomePage(const std::wstring& setupFile, const std::wstring& expected) {
    Process setup(kForcedEndWaitMs);
    if (!report_.Expect(setup.Start({.commandLine = L"\"" + setupFile + L"\""}), "setup starts")) return;
    std::wstring texts;
    const bool shown = WaitFor(
        [&] {
          HWND wizard = FindProcessWindow(setup.pid(), kDialogClass, nullptr, Visibility::kVisibleOnly);
          texts = wizard != nullptr ? WindowTexts(wizard) : L"";
          return texts.find(L"Welcome to ") != std::wstring::npos && texts.find(expected) != std::wstring::npos;
        },
        kProgramTimeLimitMs);
    report_.Expect(shown, "the welcome page says \"" + Utf8(expected) + "\"" + Shows(shown, texts));
    setup.Kill();
  }

  // A silent uninstall, run the way the system runs it: the entry's
  // QuietUninstallString.
  void Uninstall() {
    report_.Step("silent uninstall");
    const fs::path userSkin = layout_.installPath / L"Skins" / L"Mine" / L"SkinSetting.ini";
    WriteBytes(userSkin, "[Main]\r\n");
    const Tree userFilesBefore = ReadTree(layout_.userFolder);
    report_.Expect(!userFilesBefore.empty(), "the user's folder has files");
    RunUninstaller();

    Tree left = ReadTree(layout_.installPath);
    report_.Expect(
        left.size() == 1 && left.count(userSkin.lexically_relative(layout_.installPath).wstring()) == 1,
        "every installed file removed; only the file the user added stays (" + std::to_string(left.size()) + " left)");
    std::error_code error;
    report_.Expect(!fs::exists(layout_.installPath / L"Languages", error), "emptied folders removed");
    report_.Expect(!fs::exists(layout_.startMenuFolder, error), "Start-menu folder removed");
    report_.Expect(!RegKey(HKEY_LOCAL_MACHINE, layout_.uninstallKey).exists(), "uninstall entry removed");
    report_.ExpectEqual(RegKey(HKEY_CURRENT_USER, kRunKey).String(layout_.appTitle.c_str()),
                        std::optional<std::wstring>(), "start-up entry removed");
    report_.Expect(ReadTree(layout_.userFolder) == userFilesBefore, "the user's folder untouched");
    fs::remove_all(layout_.installPath, error);
  }

  void UninstallClosesRunningCopy() {
    report_.Step("silent uninstall over a running copy");
    report_.ExpectEqual(RunSetup(L"/S"), DWORD{0}, "setup /S exit status");
    Process program(kForcedEndWaitMs);
    if (!StartInstalledProgram(program)) return;
    RunUninstaller();
    report_.ExpectEqual(program.WaitExit(0), DWORD{0}, "the running copy ended by itself with status 0");
    std::error_code error;
    report_.Expect(!fs::exists(layout_.installPath, error), "install folder removed");
    report_.Expect(!RegKey(HKEY_LOCAL_MACHINE, layout_.uninstallKey).exists(), "uninstall entry removed");
  }

  DWORD RunSetup(const std::wstring& switches) { return RunSetupFile(setup_, switches); }

  DWORD RunSetupFile(const std::wstring& setupFile, const std::wstring& switches) {
    Process setup(kForcedEndWaitMs);
    const bool started = setup.Start({.commandLine = L"\"" + setupFile + L"\" " + switches});
    if (!report_.Expect(started, "setup starts")) return STILL_ACTIVE;
    return setup.WaitExit(kSetupTimeLimitMs);
  }

  void RunUninstaller() {
    const auto command = RegKey(HKEY_LOCAL_MACHINE, layout_.uninstallKey).String(L"QuietUninstallString");
    if (!report_.Expect(command.has_value(), "the uninstall entry has a QuietUninstallString")) return;
    // The uninstaller hands over to a copy of itself outside the folder it
    // removes; the job holds both.
    Process uninstaller(kForcedEndWaitMs);
    if (!report_.Expect(uninstaller.Start({.commandLine = *command, .inJob = true}), "the uninstaller starts")) return;
    report_.Expect(uninstaller.WaitJobEmpty(kSetupTimeLimitMs), "the uninstaller ends");
  }

  bool StartInstalledProgram(Process& program) {
    const std::wstring exe = layout_.Installed(layout_.appFile);
    if (!report_.Expect(
            program.Start({.commandLine = L"\"" + exe + L"\" --simulate", .folder = layout_.installPath.wstring()}),
            "the installed program starts")) {
      return false;
    }
    const auto running = [&] {
      return MutexExists(layout_.appTitle) && FindProcessWindow(program.pid(), kMainWindowClass) != nullptr;
    };
    return report_.Expect(WaitFor(running, kProgramTimeLimitMs), "it runs: main window and single-instance mutex");
  }

  void CloseThroughExitMessage(const Process& program) {
    BroadcastExitMessage();
    report_.ExpectEqual(program.WaitExit(kProgramTimeLimitMs), DWORD{0}, "exit status after the exit message");
    report_.Expect(!MutexExists(layout_.appTitle), "its single-instance mutex is gone");
  }

  // Changes an installed file the program does not read while it runs.
  void Tamper() {
    const fs::path file = layout_.installPath / layout_.uninstallIcon;
    tamperedBytes_ = ReadBytes(file).value_or("") + "tampered";
    report_.Expect(WriteBytes(file, tamperedBytes_), "an installed file changed on disk");
  }

  // The install folder holds exactly the program and aurivoctl.exe, the
  // program folder
  // content byte for byte (without the Linux-only linux folder) and the
  // uninstaller; the shortcuts, the uninstall entry and the start-up entry
  // are as the configuration names them; the uninstall entry gives
  // installerVersion (the version of the installer that ran last).
  void ExpectInstalled(bool autostart, const std::wstring& installerVersion = {}) {
    Tree expected = ReadTree(dataDir_);
    std::erase_if(expected, [](const auto& file) { return file.first.rfind(L"linux\\", 0) == 0; });
    expected[layout_.appFile] = ReadBytes(program_).value_or("<program not readable>");
    expected[L"aurivoctl.exe"] =
        ReadBytes(fs::path(program_).parent_path() / L"aurivoctl.exe").value_or("<aurivoctl not readable>");
    Tree installed = ReadTree(layout_.installPath);
    const auto uninstaller = installed.find(layout_.uninstallFile);
    report_.Expect(uninstaller != installed.end() && uninstaller->second.rfind("MZ", 0) == 0,
                   "uninstaller " + Utf8(layout_.uninstallFile) + " installed");
    std::uintmax_t totalBytes = 0;
    for (const auto& [name, bytes] : installed) totalBytes += bytes.size();
    if (uninstaller != installed.end()) installed.erase(uninstaller);
    std::string differences;
    for (const auto& [name, bytes] : expected) {
      const auto found = installed.find(name);
      if (found == installed.end()) {
        differences += " missing " + Utf8(name) + ";";
      } else if (found->second != bytes) {
        differences += " differs " + Utf8(name) + ";";
      }
    }
    for (const auto& [name, bytes] : installed) {
      if (expected.count(name) == 0) differences += " extra " + Utf8(name) + ";";
    }
    report_.Expect(differences.empty(), "install folder " + Utf8(layout_.installPath.wstring()) + " holds " +
                                            std::to_string(expected.size()) + " files as built" + differences);
    std::error_code error;
    report_.Expect(!fs::exists(layout_.installPath / L"linux", error), "nothing of the Linux-only linux folder");
    const auto fileVersion = ReadFileVersion(layout_.Installed(layout_.appFile));
    report_.Expect(fileVersion && fileVersion->fixed == FourPartVersion(version_) && fileVersion->text == version_,
                   "GetFileVersionInfoW on the installed program: " +
                       (fileVersion ? Utf8(fileVersion->fixed) + ", FileVersion \"" + Utf8(fileVersion->text) + "\""
                                    : std::string("none")) +
                       ", expected " + Utf8(version_));

    const auto app = ReadShortcut((layout_.startMenuFolder / (layout_.appShortcut + L".lnk")).wstring());
    report_.Expect(app && app->target == layout_.Installed(layout_.appFile) &&
                       app->workingFolder == layout_.installPath.wstring() &&
                       app->icon == layout_.Installed(layout_.iconFile),
                   "shortcut " + Utf8(layout_.appShortcut) + " starts the program in its folder, with its icon");
    const auto remove = ReadShortcut((layout_.startMenuFolder / (layout_.uninstallShortcut + L".lnk")).wstring());
    report_.Expect(remove && remove->target == layout_.Installed(layout_.uninstallFile) &&
                       remove->icon == layout_.Installed(layout_.uninstallIcon),
                   "shortcut " + Utf8(layout_.uninstallShortcut) + " starts the uninstaller, with its icon");
    std::size_t shortcuts = 0;
    for (fs::directory_iterator it(layout_.startMenuFolder, error), end; !error && it != end; it.increment(error)) {
      ++shortcuts;
    }
    report_.ExpectEqual(static_cast<DWORD>(shortcuts), DWORD{2}, "entries in the Start-menu folder");

    const RegKey entry(HKEY_LOCAL_MACHINE, layout_.uninstallKey);
    using Text = std::optional<std::wstring>;
    report_.ExpectEqual(entry.String(L"DisplayName"), Text(layout_.displayName), "DisplayName");
    report_.ExpectEqual(entry.String(L"Publisher"), Text(layout_.publisher), "Publisher");
    const Text displayIcon = entry.String(L"DisplayIcon");
    report_.ExpectEqual(displayIcon, Text(layout_.Installed(layout_.appFile) + L",0"), "DisplayIcon");
    HICON icon = nullptr;
    report_.Expect(
        ExtractIconExW(layout_.Installed(layout_.appFile).c_str(), 0, &icon, nullptr, 1) == 1 && icon != nullptr,
        "the program carries the icon DisplayIcon names");
    if (icon != nullptr) DestroyIcon(icon);
    report_.ExpectEqual(entry.String(L"DisplayVersion"), Text(installerVersion.empty() ? version_ : installerVersion),
                        "DisplayVersion");
    report_.ExpectEqual(entry.String(L"UninstallString"), Text(layout_.Quoted(layout_.uninstallFile)),
                        "UninstallString");
    report_.ExpectEqual(entry.String(L"QuietUninstallString"), Text(layout_.Quoted(layout_.uninstallFile) + L" /S"),
                        "QuietUninstallString");
    report_.ExpectEqual(entry.Dword(L"EstimatedSize"), std::optional<DWORD>(static_cast<DWORD>(totalBytes / 1024)),
                        "EstimatedSize (KiB)");
    const Text run = RegKey(HKEY_CURRENT_USER, kRunKey).String(layout_.appTitle.c_str());
    report_.ExpectEqual(run, autostart ? Text(layout_.Quoted(layout_.appFile)) : Text(), "start-up entry");
  }

  std::wstring setup_, program_, dataDir_, version_, raisedSetup_, raisedVersion_;
  Layout layout_;
  Report report_;
  std::string firstProfile_;
  std::string tamperedBytes_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: aurivo-install-check SETUP PROGRAM DATA_DIR VERSION RAISED_SETUP RAISED_VERSION\n");
    return 2;
  }
  InstallCheck check(FromUserPath(argv[1]), FromUserPath(argv[2]), FromUserPath(argv[3]), argv[4],
                     FromUserPath(argv[5]), argv[6]);
  return check.Run();
}
