/*
 * Picks the POSIX implementation behind the platform interfaces, so callers of the Make functions
 * need not name a concrete class. Each of those calls builds a new object that the caller owns.
 */
#include "base/WideText.h"
#include "platform/api/Backends.h"
#include "platform/posix/IniProfileStore.h"
#include "platform/posix/NettleDesCipher.h"
#include "platform/posix/PosixFolders.h"
#include "platform/stb/StbPictures.h"

namespace aurivo {

std::unique_ptr<ProfileStore> MakeProfileStore() { return std::make_unique<IniProfileStore>(); }
std::unique_ptr<Folders> MakeFolders() { return std::make_unique<PosixFolders>(); }
std::unique_ptr<DesCipher> MakeDesCipher() { return std::make_unique<NettleDesCipher>(); }
std::unique_ptr<Pictures> MakePictures() { return std::make_unique<StbPictures>(); }

std::vector<std::u16string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(FromUtf8(argv[i]));
  return arguments;
}

// Nothing to switch: POSIX output does not translate line ends.
void UseBinaryConsoleOutput() {}

}  // namespace aurivo
