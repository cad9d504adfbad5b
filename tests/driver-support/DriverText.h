// Text as the Windows test drivers handle it: their wide strings printed
// as UTF-8, paths shown and taken the way the build machine's user reads
// them, and values read from INI files through the profile functions.
#pragma once

#include <string>

namespace aurivo::driver {

// Wide text as UTF-8.
std::string Utf8(const std::wstring& text);

// A path as the program's user reads it: "Z:\dir\file" is the Linux path
// "/dir/file" (Wine shows the build machine's root as drive Z:); other
// paths are returned unchanged.
std::string DisplayPath(const std::wstring& path);
// The reverse for paths given on the command line: a path starting with
// "/" is taken as a Linux path and reached through drive Z:.
std::wstring FromUserPath(const std::wstring& path);

// One value of an INI file through the profile functions ("" when the
// file, the section or the key is missing).
std::wstring ProfileValue(const std::wstring& file, const wchar_t* section, const wchar_t* key);

}  // namespace aurivo::driver
