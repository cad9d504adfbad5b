/*
 * Plays the window host without a screen: requests are recorded in public fields and answered from
 * fixed rules, a script of dialog answers or a check of the icon file. Hosts built on one
 * NullSystem find each other through its window list and marks, which the constructor,
 * CreateInstanceMark and the destructor keep up to date. The system is held by reference and used
 * in the destructor, so it must outlive its hosts.
 */
#include "platform/null/NullWindowHost.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "base/FilePath.h"
#include "base/RegularFile.h"
#include "ui/Form.h"

namespace aurivo {

void NullSystem::RemoveWindow(NullWindowHost* host) {
  // Keeps the remaining hosts in creation order, the order RaiseFirstCopy searches; a host not
  // listed changes nothing.
  windows_.erase(std::remove(windows_.begin(), windows_.end(), host), windows_.end());
}

NullWindowHost::NullWindowHost(NullSystem& system) : system_(system) { system_.AddWindow(this); }

NullWindowHost::~NullWindowHost() {
  // The marks and the window go with the process.
  for (const std::u16string& mark : ownMarks_) system_.RemoveMark(mark);
  system_.RemoveWindow(this);
}

TextExtent NullWindowHost::MeasureText(const FontSpec& font, std::u16string_view text, int wrapWidth) {
  int characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips the mark and counts the character after it, so "&&" counts once; a lone "&" at the end
    // counts as itself.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    ++characters;
  }
  // In 64 bits: any font height an int holds gives an extent, held to
  // what an int holds, rather than an overflow.
  const std::int64_t charHeight = std::abs(std::int64_t{font.height});
  const std::int64_t width = characters * charHeight / 2;
  auto held = [](std::int64_t value) {
    return static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<int>::max()));
  };
  if (wrapWidth > 0 && width > wrapWidth) {
    // Rounds up to whole lines: 50 characters at height 10 are 250 wide, so a wrap width of 100
    // gives 3 lines and a height of 39.
    const std::int64_t lines = (width + wrapWidth - 1) / wrapWidth;
    return {wrapWidth, held(lines * (charHeight + 3))};
  }
  return {held(width), held(charHeight + 3)};
}

namespace {

// An icon file as the system would take it: the icon directory header
// (reserved 0, type 1, at least one image).
bool LooksLikeIcon(const std::u16string& path) {
  constexpr std::uintmax_t kMaxIconBytes = 16u << 20;
  std::string bytes;
  if (ReadRegularFile(path, kMaxIconBytes, bytes) != FileRead::kRead || bytes.size() < 6) return false;
  const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
  // The image count spans two bytes, so either one being non-zero is enough.
  return header[0] == 0 && header[1] == 0 && header[2] == 1 && header[3] == 0 && (header[4] | header[5]) != 0;
}

}  // namespace

std::uint32_t NullWindowHost::SetApplicationIcon(const std::u16string& path) {
  // The path is kept even when the file is refused and 1 is returned.
  applicationIcon = path;
  return LooksLikeIcon(path) ? 0 : 1;
}

std::uint32_t NullWindowHost::SetTrayIcon(const std::u16string& path) {
  trayIcon = path;
  return LooksLikeIcon(path) ? 0 : 1;
}

bool NullWindowHost::Answer(std::u16string& path) {
  if (dialogAnswers.empty()) return false;
  std::optional<std::u16string> answer = std::move(dialogAnswers.front());
  dialogAnswers.pop_front();
  // A scripted cancel is used up like a path, and leaves the caller's path untouched.
  if (!answer) return false;
  path = std::move(*answer);
  return true;
}

bool NullWindowHost::ShowSaveDialog(const std::u16string& initialFolder, const std::u16string& filter,
                                    const std::u16string& fileName, std::u16string& path) {
  dialogs.push_back({true, initialFolder, filter, fileName});
  return Answer(path);
}

bool NullWindowHost::ShowOpenDialog(const std::u16string& initialFolder, const std::u16string& filter,
                                    std::u16string& path) {
  dialogs.push_back({false, initialFolder, filter, u""});
  return Answer(path);
}

void NullWindowHost::ShowAboutWindow(const Form& about) {
  boxes.push_back({ShownBox::Kind::kAbout, about.Caption, u"", MessageIcon::kWarning});
}

bool NullWindowHost::CreateInstanceMark(const std::u16string& name) {
  system_.AddMark(name);
  ownMarks_.insert(name);
  return true;
}

bool NullWindowHost::RaiseFirstCopy(const std::u16string& title) {
  for (NullWindowHost* other : system_.windows()) {
    // Skips this host, whose own title may match too.
    if (other != this && other->applicationTitle == title) {
      other->state = WindowState::kShown;
      return true;
    }
  }
  return false;
}

}  // namespace aurivo
