// Paths between the program's wide text and the standard library.
#include "base/FilePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/WideText.h"
#include "support/TempDir.h"

namespace aurivo {
namespace {

// Text a file gave may hold a lone surrogate: it names no file, but the
// conversion must not throw (it ended the program before).
TEST(FilePath, TextThatIsNotWellFormedConvertsWithoutThrowing) {
  const std::u16string names[] = {u"a\xD800.png", u"\xDFFF", std::u16string(1, u'\xDBFF'), u"ok\\dir\\x.png"};
  for (const std::u16string& name : names) {
    const std::filesystem::path path = ToFsPath(name);
    std::error_code error;
    EXPECT_FALSE(std::filesystem::exists(path, error)) << ToUtf8(name);
  }
#ifndef _WIN32
  EXPECT_EQ(ToFsPath(u"Skins\\Graphite\\a.png").native(), "Skins/Graphite/a.png");
  EXPECT_EQ(ToFsPath(u"a\xD800"
                     u"b")
                .native(),
            "a\xEF\xBF\xBD"
            "b");
#endif
}

#ifndef _WIN32
// A POSIX file name that is not UTF-8 comes back as the same bytes, so the
// file it names can be opened.
TEST(FilePath, AFileNameThatIsNotUtf8RoundTrips) {
  test::TempDir dir;
  const std::filesystem::path raw = dir.path() / std::string("caf\xE9-\xFF.ini");
  std::ofstream(raw) << "x";
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::u16string wide = FromFsPath(entry.path());
    EXPECT_EQ(ToFsPath(wide), entry.path());
    EXPECT_TRUE(std::filesystem::exists(ToFsPath(wide)));
  }
}
#endif

}  // namespace
}  // namespace aurivo
