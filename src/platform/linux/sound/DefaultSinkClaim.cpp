#include "platform/linux/sound/DefaultSinkClaim.h"

#include <string_view>
#include <utility>

namespace aurivo {

std::string DefaultSinkName(const char* value) {
  if (value == nullptr) return {};
  const std::string_view text(value);
  const std::size_t key = text.find("\"name\"");
  if (key == std::string_view::npos) return {};
  const std::size_t colon = text.find(':', key);
  if (colon == std::string_view::npos) return {};
  const std::size_t open = text.find('"', colon);
  if (open == std::string_view::npos) return {};
  std::string name;
  for (std::size_t i = open + 1; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    name.push_back(text[i]);
  }
  return name;
}

DefaultSinkClaim::DefaultSinkClaim(std::string virtualSink) : virtualSink_(std::move(virtualSink)) {}

void DefaultSinkClaim::OnProperty(const char* key, const char* value) {
  const std::string_view name = key != nullptr ? key : "";
  if (key == nullptr || name == kDefaultSinkKey) elected_ = DefaultSinkName(value);
  if (key != nullptr && name != kConfiguredSinkKey) return;
  // Our own value (its echo may come late, after a later write of ours) is
  // never the user's choice.
  if (DefaultSinkName(value) == virtualSink_) return;
  userChoice_ = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  // Someone else chose another output while ours was the default: theirs
  // stays. (Our own give-back heard late lands here too; the next Take
  // claims the default again.)
  held_ = false;
}

void DefaultSinkClaim::Forget() {
  elected_.clear();
  held_ = false;
}

std::optional<DefaultSinkClaim::Write> DefaultSinkClaim::Take(const std::string& codecSink) {
  if (held_ || codecSink.empty()) return std::nullopt;
  const bool chosen = userChoice_ && DefaultSinkName(userChoice_->c_str()) == codecSink;
  if (!chosen && elected_ != codecSink) return std::nullopt;
  std::string quoted;
  for (char c : virtualSink_) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  held_ = true;
  return Write{"{ \"name\": \"" + quoted + "\" }"};
}

std::optional<DefaultSinkClaim::Write> DefaultSinkClaim::GiveBack() {
  if (!held_) return std::nullopt;
  held_ = false;
  return Write{userChoice_};
}

}  // namespace aurivo
