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

namespace aurivo {

std::unique_ptr<ProfileStore> MakeProfileStore();
std::unique_ptr<Folders> MakeFolders();
std::unique_ptr<DesCipher> MakeDesCipher();
std::unique_ptr<Pictures> MakePictures();

// The command-line arguments as wide text (argv[0] included).
std::vector<std::u16string> CommandLineArguments(int argc, char** argv);

// Standard output and error carry UTF-8 bytes unchanged (no line-end or
// code-page translation).
void UseBinaryConsoleOutput();

}  // namespace aurivo
