// The composition root's view of the platform: the backends of the system
// the program was built for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/api/DesCipher.h"
#include "platform/api/Folders.h"
#include "platform/api/Pictures.h"
#include "platform/api/ProfileStore.h"
#include "platform/api/Services.h"

namespace aurivo {

std::unique_ptr<ProfileStore> MakeProfileStore();
std::unique_ptr<Folders> MakeFolders();
std::unique_ptr<DesCipher> MakeDesCipher();
std::unique_ptr<Pictures> MakePictures();

// The system's own backends, made once per program. A window host adds
// itself to make the system's services; tests and the scenario runner
// redirect the folders to a folder of their own.
struct SystemBackends {
  std::unique_ptr<ProfileStore> store = MakeProfileStore();
  std::unique_ptr<Folders> folders = MakeFolders();
  std::unique_ptr<DesCipher> cipher = MakeDesCipher();
  std::unique_ptr<Pictures> pictures = MakePictures();

  SystemServices With(WindowHost& host, DeviceNotifications& notifications) const {
    return With(host, notifications, *folders);
  }
  SystemServices With(WindowHost& host, DeviceNotifications& notifications, Folders& redirected) const {
    return SystemServices{*store, redirected, *cipher, *pictures, host, notifications};
  }
};

// The command-line arguments as wide text (argv[0] included).
std::vector<std::u16string> CommandLineArguments(int argc, char** argv);

// Standard output and error carry UTF-8 bytes unchanged (no line-end or
// code-page translation).
void UseBinaryConsoleOutput();

}  // namespace aurivo
