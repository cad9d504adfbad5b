/*
 * Turns one line of request text into either a ControlRequest or a message saying what was wrong
 * with it, and the program's status into text or back out of JSON. ParseRequest checks the bytes
 * of the whole line, cuts off the first word and leaves the rest to ParseWords, which matches it
 * against small tables. The positions in those tables are the numbers a request carries, and the
 * name functions turn such numbers into the same words. Nothing here touches the device or keeps
 * state between calls; NeedsDevice only tells which requests depend on one.
 */
#include "app/ControlRequests.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace aurivo {

namespace {

// The place in this table plus 1 is the effect's number. ParseWords and EffectName both count on
// it, so a new name belongs at the end.
constexpr std::array<const char*, 5> kEffectNames = {"none", "theater", "bathroom", "living-room", "stone-gallery"};
// The place is the band number a request carries: 1200 is band 2.
constexpr std::array<int, 5> kBandFrequencies = {60, 300, 1200, 3600, 12000};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first word of text, and text after it with the blanks between cut.
std::string_view NextWord(std::string_view& text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  text.remove_prefix(start);
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  // Cutting the blanks after the word as well lets a caller ask rest.empty() to learn whether
  // another word follows. From "band  60 7" this returns "band" and leaves "60 7".
  std::size_t next = 0;
  while (next < text.size() && IsBlank(text[next])) ++next;
  text.remove_prefix(next);
  return word;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    }
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms and are left out. The mask keeps
    // the payload bits of the lead byte: for C3 A9 it gives 3, and the next byte makes that 3 * 64
    // + 0x29 = 0xE9.
    if (byte >= 0xC2 && byte <= 0xDF) {
      length = 2, value = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3, value = byte & 0x0Fu;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4, value = byte & 0x07u;
    } else {
      return false;
    }
    // Compares what is left with the length, so a character cut off at the end of the text is
    // refused before its bytes are read.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      value = (value << 6) | (next & 0x3Fu);
    }
    // Catches what the lead byte alone cannot show: E0 80 80 decodes to 0, which is overlong, and
    // ED A0 80 to 0xD800, a surrogate.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// A decimal number without sign, or 0x hex; nothing on anything else.
std::optional<long> ParseNumber(std::string_view word, bool hexAllowed) {
  int base = 10;
  // The prefix counts only with something behind it; a bare "0x" is read as decimal and fails at
  // the x.
  if (hexAllowed && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    base = 16;
  }
  // Nine decimal digits fit a long of 32 bits. Longer words are refused outright, even when they
  // are mostly leading zeros.
  if (word.empty() || word.size() > 9) return std::nullopt;
  long value = 0;
  const auto [last, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // from_chars stops at the first character it cannot use, so the end is compared to refuse "12a".
  // It also accepts a minus, hence the test for negative values.
  if (error != std::errc() || last != word.data() + word.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<int> ParseSwitch(std::string_view word) {
  if (word == "on") return 1;
  if (word == "off") return 0;
  return std::nullopt;
}

// Accepts a leading slash or backslash, or a drive letter with colon and slash. "C:file" is
// refused, since it depends on the drive's current folder.
bool IsAbsolutePath(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  return drive;
}

// Fail and Done fill exactly one side of the result: a message without a request, or a request
// with an empty message.
ParsedRequest Fail(std::string error) { return {std::nullopt, std::move(error)}; }
ParsedRequest Done(RequestKind kind, int value = 0) { return {ControlRequest{kind, value, 0, {}}, {}}; }

// A request's word and what it asks.
struct NamedRequest {
  std::string_view name;
  RequestKind kind;
};

// The requests that take one on/off word.
constexpr std::array<NamedRequest, 6> kSwitchRequests = {{
    {"eq", RequestKind::kEq},
    {"3d", RequestKind::k3D},
    {"virtual", RequestKind::kVirtual},
    {"led", RequestKind::kLed},
    {"mic-mute", RequestKind::kMicMute},
    {"mic-boost", RequestKind::kMicBoost},
}};

// The requests that take nothing more.
constexpr std::array<NamedRequest, 5> kPlainRequests = {{
    {"status", RequestKind::kStatus},
    {"watch", RequestKind::kWatch},
    {"show", RequestKind::kShow},
    {"hide", RequestKind::kHide},
    {"quit", RequestKind::kQuit},
}};

ParsedRequest ParseWords(std::string_view name, std::string_view rest) {
  // A FILE is the rest of the line, blanks and all.
  if (name == "load" || name == "save") {
    // NextWord has already cut the blanks in front, so only those at the end remain; blanks inside
    // the path are kept.
    std::string_view path = rest;
    while (!path.empty() && IsBlank(path.back())) path.remove_suffix(1);
    if (path.empty()) return Fail(std::string(name) + " needs a FILE");
    if (!IsAbsolutePath(path)) return Fail(std::string(name) + " needs an absolute path, not " + Quoted(path));
    return {ControlRequest{name == "load" ? RequestKind::kLoad : RequestKind::kSave, 0, 0, std::string(path)}, {}};
  }
  const std::string_view first = NextWord(rest);
  const std::string_view second = NextWord(rest);
  // No request below takes more than two words. This is tested before the name is looked up, so an
  // unknown name with three words after it is told about the words, not the name.
  if (!rest.empty()) return Fail(std::string(name) + ": too many words, from " + Quoted(NextWord(rest)));

  for (const NamedRequest& plain : kPlainRequests) {
    if (name != plain.name) continue;
    if (!first.empty()) return Fail(std::string(name) + " takes nothing more, not " + Quoted(first));
    return Done(plain.kind);
  }
  for (const NamedRequest& request : kSwitchRequests) {
    if (name != request.name) continue;
    const std::optional<int> on = ParseSwitch(first);
    if (!on || !second.empty()) {
      // Quotes the word at fault: "eq on now" complains about 'now', "eq maybe" about 'maybe'. The
      // other requests choose between first and second in a similar way.
      return Fail(std::string(name) + " takes on or off, not " + Quoted(on ? second : first));
    }
    return Done(request.kind, *on);
  }
  if (name == "preset") {
    const std::optional<long> preset = ParseNumber(first, false);
    if (!preset || *preset < 1 || *preset > 4 || !second.empty()) {
      return Fail("preset takes 1, 2, 3 or 4, not " + Quoted(preset && *preset >= 1 && *preset <= 4 ? second : first));
    }
    return Done(RequestKind::kPreset, static_cast<int>(*preset));
  }
  if (name == "band") {
    const std::optional<long> frequency = ParseNumber(first, false);
    int band = -1;
    // Without a readable number the loop does not run, and band stays -1 like for an unlisted
    // frequency. "band 1200 0x800" becomes band 2 with code 2048.
    for (std::size_t i = 0; frequency && i < kBandFrequencies.size(); ++i) {
      if (*frequency == kBandFrequencies[i]) band = static_cast<int>(i);
    }
    if (band < 0) return Fail("band takes 60, 300, 1200, 3600 or 12000, not " + Quoted(first));
    const std::optional<long> code = ParseNumber(second, true);
    // The limit of 4095 also guarantees that the cast to 16 bits below loses nothing.
    if (!code || *code > 4095) return Fail("a band's code is 0 to 4095 (or 0x0 to 0xFFF), not " + Quoted(second));
    return {ControlRequest{RequestKind::kBand, band, static_cast<std::uint16_t>(*code), {}}, {}};
  }
  if (name == "effect") {
    for (std::size_t i = 0; i < kEffectNames.size(); ++i) {
      if (first == kEffectNames[i] && second.empty()) return Done(RequestKind::kEffect, static_cast<int>(i) + 1);
    }
    // If the effect's name itself is known, the request can only have failed on a second word, so
    // that one is quoted.
    const bool named = std::find(kEffectNames.begin(), kEffectNames.end(), first) != kEffectNames.end();
    return Fail("effect takes none, theater, bathroom, living-room or stone-gallery, not " +
                Quoted(named ? second : first));
  }
  if (name == "rotate") {
    // The place is the value of the request and must agree with RotateName: 0 off, 1 cw, 2 ccw.
    constexpr std::array<std::string_view, 3> kRotations = {"off", "cw", "ccw"};
    for (std::size_t i = 0; i < kRotations.size(); ++i) {
      if (first == kRotations[i] && second.empty()) return Done(RequestKind::kRotate, static_cast<int>(i));
    }
    return Fail("rotate takes cw, ccw or off, not " + Quoted(second.empty() ? first : second));
  }
  if (name == "mic-volume") {
    const std::optional<long> volume = ParseNumber(first, false);
    // Needs no lower limit, because ParseNumber returns no negative number.
    if (!volume || *volume > 100 || !second.empty()) {
      return Fail("mic-volume takes 0 to 100, not " + Quoted(volume && *volume <= 100 ? second : first));
    }
    return Done(RequestKind::kMicVolume, static_cast<int>(*volume));
  }
  if (name == "reset") {
    if (first == "eq" && second.empty()) return Done(RequestKind::kResetEq);
    if (first == "virtual" && second.empty()) return Done(RequestKind::kResetVirtual);
    return Fail("reset takes eq or virtual, not " + Quoted(second.empty() ? first : second));
  }
  return Fail("unknown request " + Quoted(name));
}

}  // namespace

ParsedRequest ParseRequest(std::string_view line) {
  if (line.size() > kMaxRequestBytes) {
    return Fail("the request is longer than " + std::to_string(kMaxRequestBytes) + " bytes");
  }
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    // Line ends are refused too, so the caller has to pass the line without its terminator. The
    // tab is let through because NextWord treats it as a blank.
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) return Fail("the request holds a control character");
  }
  if (!IsUtf8(line)) return Fail("the request is not UTF-8 text");
  std::string_view rest = line;
  const std::string_view name = NextWord(rest);
  // Also met by a line of nothing but blanks.
  if (name.empty()) return Fail("the request is empty");
  return ParseWords(name, rest);
}

// Only the kinds listed go without a device; a newly added kind needs one until it is named here.
bool NeedsDevice(RequestKind kind) {
  switch (kind) {
    case RequestKind::kStatus:
    case RequestKind::kWatch:
    case RequestKind::kShow:
    case RequestKind::kHide:
    case RequestKind::kQuit: return false;
    default: return true;
  }
}

const char* EffectName(int effect) {
  // Numbers outside the table read as "none", the same word as effect 1.
  if (effect < 1 || effect > static_cast<int>(kEffectNames.size())) return kEffectNames[0];
  return kEffectNames[static_cast<std::size_t>(effect - 1)];
}

const char* RotateName(int rotate) {
  switch (rotate) {
    case 1: return "cw";
    case 2: return "ccw";
    default: return "off";
  }
}

const char* PageName(int page) {
  switch (page) {
    case 1: return "eq";
    case 2: return "effect";
    case 3: return "mic";
    case 4: return "virtual";
    case 5: return "3d";
    default: return "none";
  }
}

namespace {

const char* OnOff(bool on) { return on ? "on" : "off"; }

}  // namespace

// Writes one name and value to a line, with all bands on a single line parted by spaces. Strings
// go in unescaped, so a line break within one would look like a new entry.
std::string StatusText(const ControlStatus& s) {
  std::string bands;
  for (std::size_t i = 0; i < s.bands.size(); ++i) bands += (i ? " " : "") + std::to_string(s.bands[i]);
  return "version " + s.version + "\ndevice " + (s.device ? "present" : "absent") + "\npage " + s.page + "\nskin " +
         s.skin + "\nlanguage " + s.language + "\neq " + OnOff(s.eqEnabled) + "\npreset " + std::to_string(s.preset) +
         "\nbands " + bands + "\n3d " + OnOff(s.threeDEnabled) + "\neffect " + s.effect + "\nvirtual " +
         OnOff(s.virtualEnabled) + "\nrotate " + s.rotate + "\nled " + OnOff(s.led) + "\nmic-volume " +
         std::to_string(s.micVolume) + "\nmic-mute " + OnOff(s.micMute) + "\nmic-boost " + OnOff(s.micBoost) + "\n";
}

namespace {

// A reader of the JSON StatusJson writes: objects, arrays of integers,
// strings with escapes, true, false and integers.
class JsonReader {
 public:
  // Only a view is kept, so the text must outlive the reader.
  explicit JsonReader(std::string_view text) : text_(text) {}

  // Nested objects come back here through Value with a longer path, so "enabled" inside "eq" is
  // looked up as "eq.enabled". Missing keys leave their fields as they were, and a repeated key
  // overwrites the earlier value.
  bool Object(ControlStatus& status, const std::string& path) {
    if (!Take('{')) return false;
    if (Take('}')) return true;
    do {
      std::string key;
      if (!String(key) || !Take(':') || !Value(status, path + key)) return false;
    } while (Take(','));
    return Take('}');
  }
  bool AtEnd() {
    Blanks();
    return at_ == text_.size();
  }

 private:
  void Blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // On a mismatch only blanks are passed over, so a caller can try one character and then go on
  // with another, as Object does for an empty object.
  bool Take(char c) {
    Blanks();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool Word(std::string_view word) {
    Blanks();
    // Compares just the length of the word, so "truex" passes here and fails at the next Take or
    // at AtEnd.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  bool String(std::string& out) {
    if (!Take('"')) return false;
    // Reads the characters directly, without Blanks, so spaces inside the string are kept.
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c == '\\') {
        if (at_ >= text_.size()) return false;
        c = text_[at_++];
        if (c == 'u') {
          long code = 0;
          if (text_.size() - at_ < 4) return false;
          const auto [last, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
          if (error != std::errc() || last != text_.data() + at_ + 4 || code > 0x7F) return false;
          at_ += 4;
          c = static_cast<char>(code);
        } else if (c == 'n') {
          c = '\n';
        } else if (c != '"' && c != '\\' && c != '/') {
          return false;
        }
      }
      out += c;
    }
    // Fails when the text ended before the closing quote.
    return Take('"');
  }
  bool Integer(int& out) {
    Blanks();
    const auto [last, error] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), out);
    // from_chars also reports a number too large for an int, and out then keeps its value. For
    // "3.5" it reads 3, and the point makes the next Take fail.
    if (error != std::errc()) return false;
    at_ = static_cast<std::size_t>(last - text_.data());
    return true;
  }
  bool Boolean(bool& out) {
    if (Word("true")) return out = true, true;
    if (Word("false")) return out = false, true;
    return false;
  }
  bool Value(ControlStatus& s, const std::string& key) {
    // These four names open a group only at the top level; inside a group the path would be
    // "eq.eq", which nothing below matches.
    if (key == "eq" || key == "3d" || key == "virtual" || key == "mic") return Object(s, key + ".");
    if (key == "version") return String(s.version);
    if (key == "page") return String(s.page);
    if (key == "skin") return String(s.skin);
    if (key == "language") return String(s.language);
    if (key == "effect") return String(s.effect);
    if (key == "virtual.rotate") return String(s.rotate);
    if (key == "device") return Boolean(s.device);
    if (key == "led") return Boolean(s.led);
    if (key == "eq.enabled") return Boolean(s.eqEnabled);
    if (key == "3d.enabled") return Boolean(s.threeDEnabled);
    if (key == "virtual.enabled") return Boolean(s.virtualEnabled);
    if (key == "mic.mute") return Boolean(s.micMute);
    if (key == "mic.boost") return Boolean(s.micBoost);
    if (key == "eq.preset") return Integer(s.preset);
    if (key == "mic.volume") return Integer(s.micVolume);
    if (key == "eq.bands") {
      if (!Take('[')) return false;
      // Demands exactly as many numbers as the status has bands: with fewer the comma is missing,
      // with more the closing bracket.
      for (std::size_t i = 0; i < s.bands.size(); ++i) {
        if ((i > 0 && !Take(',')) || !Integer(s.bands[i])) return false;
      }
      return Take(']');
    }
    // An unknown key fails the whole text instead of being skipped, so a new entry in the JSON
    // needs a line here as well.
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<ControlStatus> ParseStatusJson(std::string_view json) {
  ControlStatus status;
  JsonReader reader(json);
  // Text after the closing brace is refused, and on failure the partly filled status is dropped.
  if (!reader.Object(status, "") || !reader.AtEnd()) return std::nullopt;
  return status;
}

}  // namespace aurivo
