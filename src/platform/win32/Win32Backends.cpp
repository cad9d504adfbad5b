/*
 * Supplies the Windows implementations behind the platform's factory functions, along with the
 * command line as UTF-16 and raw console output.
 */
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/api/Backends.h"
#include "platform/win32/CryptoApiDesCipher.h"
#include "platform/stb/StbPictures.h"
#include "platform/win32/WideApi.h"
#include "platform/win32/Win32Folders.h"
#include "platform/win32/Win32ProfileStore.h"

namespace aurivo {

std::unique_ptr<ProfileStore> MakeProfileStore() { return std::make_unique<Win32ProfileStore>(); }
std::unique_ptr<Folders> MakeFolders() { return std::make_unique<Win32Folders>(); }
std::unique_ptr<DesCipher> MakeDesCipher() { return std::make_unique<CryptoApiDesCipher>(); }
std::unique_ptr<Pictures> MakePictures() { return std::make_unique<StbPictures>(); }

std::vector<std::u16string> CommandLineArguments(int, char**) {
  // The narrow argv is in the ANSI code page; the wide command line keeps
  // every character.
  std::vector<std::u16string> arguments;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  // On failure the caller gets an empty list, without even the program's name.
  if (list == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(win32::FromWide(list[i]));
  // The array and its strings are one block, so one LocalFree releases both, after the strings are
  // copied.
  LocalFree(list);
  return arguments;
}

// In text mode the C runtime would write each "\n" as "\r\n", altering bytes meant to pass
// unchanged.
void UseBinaryConsoleOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace aurivo
