// Paths inside the program are wide strings composed the Windows way, with
// backslashes ("Skins\Graphite\MainForm_Frame.rgn"). These helpers find the
// separators and hand such a path to the standard library on any system.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace aurivo {

// True for the backslash, and for the slash a POSIX system reports in its
// own paths (Windows accepts both as separators too).
constexpr bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Index of the last separator, or npos.
std::size_t FindLastSeparator(std::u16string_view path);

// The path for the standard library: unchanged where the backslash is the
// system's separator, backslashes turned into slashes (and UTF-8) elsewhere.
// Never throws: a lone surrogate becomes U+FFFD, except those FromFsPath
// makes of bytes that are not UTF-8, which become those bytes again.
std::filesystem::path ToFsPath(std::u16string_view path);

// The reverse: a standard-library path as a wide string. Never throws: a
// POSIX name's bytes that are not UTF-8 are kept as lone surrogates
// (FromUtf8KeepingBytes).
std::u16string FromFsPath(const std::filesystem::path& path);

}  // namespace aurivo
