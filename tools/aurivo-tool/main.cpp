/*
 * Builds the platform backends, bundles them for RunTool with the command-line arguments, and
 * returns its status as the exit code.
 */
#include <iostream>

#include "platform/api/Backends.h"
#include "Tool.h"

int main(int argc, char** argv) {
  aurivo::UseBinaryConsoleOutput();
  auto profiles = aurivo::MakeProfileStore();
  auto folders = aurivo::MakeFolders();
  auto cipher = aurivo::MakeDesCipher();
  auto pictures = aurivo::MakePictures();
  aurivo::tool::Services services{*profiles, *folders, *cipher, *pictures};
  std::vector<std::u16string> arguments = aurivo::CommandLineArguments(argc, argv);
  // Drops the program name; the guard is needed because erasing begin() of an empty vector is
  // undefined.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  const int status = aurivo::tool::RunTool(arguments, std::cout, std::cerr, services);
  std::cout.flush();
  return status;
}
