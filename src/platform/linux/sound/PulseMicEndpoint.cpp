/*
 * Lists the sound server's capture sources and hands out an endpoint that reads and changes the
 * volume, mute and automatic gain of one of them. Both the listing and the search walk the
 * connection's current sources and skip monitors. The endpoint keeps the source name and ALSA card
 * found by the search, and asks the server anew for volume and mute. Automatic gain goes past the
 * sound server to ALSA, by card number. An endpoint borrows the connection and the gain switches,
 * so it must not outlive the PulseMicEndpoint that made it.
 */
#include "platform/linux/sound/PulseMicEndpoint.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace aurivo {

namespace {

// 0 to 100 percent inclusive, so the highest step is 100.
constexpr std::uint32_t kVolumeSteps = 101;

std::u16string Widen(const std::string& text) {
  // Names and descriptions are UTF-8; the core compares them as wide text.
  std::u16string wide;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char32_t code = byte;
    std::size_t length = 1;
    if (byte >= 0xF0 && i + 3 < text.size()) {
      code = ((byte & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
             ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
      length = 4;
    } else if (byte >= 0xE0 && i + 2 < text.size()) {
      // The bytes E2 82 AC give 0x2000 | 0x80 | 0x2C = 0x20AC, a single UTF-16 unit.
      code = ((byte & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      length = 3;
    } else if (byte >= 0xC0 && i + 1 < text.size()) {
      code = ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      length = 2;
    } else if (byte >= 0x80) {
      // A continuation byte without a lead byte, or a lead byte that ends the text, becomes the
      // replacement character and uses up one byte, so the loop still moves on.
      code = 0xFFFD;
    }
    // Codes beyond 16 bits need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which splits
    // into 0xD83D and 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      wide.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      wide.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return wide;
}

class PulseCaptureEndpoint final : public CaptureEndpoint {
 public:
  PulseCaptureEndpoint(pulse::Connection& connection, AutoGainControl& autoGain, std::string source,
                       std::optional<int> card)
      : connection_(connection), autoGain_(autoGain), source_(std::move(source)), card_(card) {}

  // With PA_VOLUME_NORM at 65536, a loudest channel of 32768 gives step 50; an amplified 98304
  // gives 150 and is clamped to 100. The outputs stay untouched when the source is gone.
  bool VolumeStepInfo(std::uint32_t& step, std::uint32_t& stepCount) override {
    const auto info = connection_.Source(source_);
    if (!info) return false;
    const double volume = static_cast<double>(pa_cvolume_max(&info->volume));
    const long percent = std::lround(100.0 * volume / PA_VOLUME_NORM);
    step = static_cast<std::uint32_t>(std::clamp(percent, 0L, static_cast<long>(kVolumeSteps - 1)));
    stepCount = kVolumeSteps;
    return true;
  }
  bool SetVolumeScalar(float level) override {
    // NaN compares false with both bounds, so the range test alone would let it through to lround.
    if (!std::isfinite(level) || level < 0.0f || level > 1.0f) return false;
    // The source is read first because the new volume must have the source's own channel count.
    const auto info = connection_.Source(source_);
    if (!info || info->volume.channels == 0) return false;
    pa_cvolume volume{};
    // All channels get the same value, so a balance between them is lost. Level 0.5 becomes 32768
    // and reads back as step 50.
    pa_cvolume_set(&volume, info->volume.channels,
                   static_cast<pa_volume_t>(std::lround(static_cast<double>(level) * PA_VOLUME_NORM)));
    return connection_.SetSourceVolume(source_, volume);
  }
  bool GetMute(bool& on) override {
    const auto info = connection_.Source(source_);
    if (!info) return false;
    on = info->muted;
    return true;
  }
  bool SetMute(bool on) override { return connection_.SetSourceMute(source_, on); }
  // A source without an ALSA card fails here before the switches are asked.
  bool GetAutoGain(bool& on) override { return card_ && autoGain_.Get(*card_, on); }
  bool SetAutoGain(bool on) override { return card_ && autoGain_.Set(*card_, on); }

 private:
  pulse::Connection& connection_;
  AutoGainControl& autoGain_;
  std::string source_;
  std::optional<int> card_;
};

struct CtlClose {
  void operator()(snd_ctl_t* ctl) const { snd_ctl_close(ctl); }
};
struct ElemListFree {
  void operator()(snd_ctl_elem_list_t* list) const {
    // The entries' space hangs on the list object, so it has to be freed before the list itself.
    snd_ctl_elem_list_free_space(list);
    snd_ctl_elem_list_free(list);
  }
};
struct ElemValueFree {
  void operator()(snd_ctl_elem_value_t* value) const { snd_ctl_elem_value_free(value); }
};

// Opens card `card` and finds its automatic-gain switch; the control's
// number ID, 0 when none.
unsigned FindAutoGain(int card, std::unique_ptr<snd_ctl_t, CtlClose>& ctl) {
  char name[32];
  std::snprintf(name, sizeof name, "hw:%d", card);
  snd_ctl_t* opened = nullptr;
  if (snd_ctl_open(&opened, name, 0) < 0) return 0;
  // The caller owns the handle from here, because the ID returned below is used on this open card.
  ctl.reset(opened);
  snd_ctl_elem_list_t* raw = nullptr;
  if (snd_ctl_elem_list_malloc(&raw) < 0) return 0;
  std::unique_ptr<snd_ctl_elem_list_t, ElemListFree> list(raw);
  // The first call has no room for entries and yields just their count; the second, after the
  // allocation, fills them in.
  if (snd_ctl_elem_list(ctl.get(), list.get()) < 0) return 0;
  const unsigned count = snd_ctl_elem_list_get_count(list.get());
  if (snd_ctl_elem_list_alloc_space(list.get(), count) < 0 || snd_ctl_elem_list(ctl.get(), list.get()) < 0) return 0;
  // The used count is the number of entries really filled in, which can be below the allocated
  // count if controls went away between the two calls.
  for (unsigned i = 0; i < snd_ctl_elem_list_get_used(list.get()); ++i) {
    const char* elementName = snd_ctl_elem_list_get_name(list.get(), i);
    if (elementName != nullptr && std::string_view(elementName).find("Auto Gain Control") != std::string_view::npos) {
      return snd_ctl_elem_list_get_numid(list.get(), i);
    }
  }
  return 0;
}

}  // namespace

bool AlsaAutoGainControl::Get(int card, bool& on) {
  std::unique_ptr<snd_ctl_t, CtlClose> ctl;
  const unsigned numid = FindAutoGain(card, ctl);
  snd_ctl_elem_value_t* raw = nullptr;
  // The value is allocated only once a control was found; with ID 0 the card may not even be open.
  if (numid == 0 || snd_ctl_elem_value_malloc(&raw) < 0) return false;
  std::unique_ptr<snd_ctl_elem_value_t, ElemValueFree> value(raw);
  snd_ctl_elem_value_set_numid(value.get(), numid);
  if (snd_ctl_elem_read(ctl.get(), value.get()) < 0) return false;
  on = snd_ctl_elem_value_get_boolean(value.get(), 0) != 0;
  return true;
}

bool AlsaAutoGainControl::Set(int card, bool on) {
  std::unique_ptr<snd_ctl_t, CtlClose> ctl;
  const unsigned numid = FindAutoGain(card, ctl);
  snd_ctl_elem_value_t* raw = nullptr;
  if (numid == 0 || snd_ctl_elem_value_malloc(&raw) < 0) return false;
  std::unique_ptr<snd_ctl_elem_value_t, ElemValueFree> value(raw);
  snd_ctl_elem_value_set_numid(value.get(), numid);
  snd_ctl_elem_value_set_boolean(value.get(), 0, on ? 1 : 0);
  // A positive result means the value changed and 0 that it was already so; both are success.
  return snd_ctl_elem_write(ctl.get(), value.get()) >= 0;
}

PulseMicEndpoint::PulseMicEndpoint(std::unique_ptr<AutoGainControl> autoGain)
    : autoGain_(autoGain ? std::move(autoGain) : std::make_unique<AlsaAutoGainControl>()) {}

std::vector<CaptureDeviceInfo> PulseMicEndpoint::CaptureDevices() {
  std::vector<CaptureDeviceInfo> devices;
  for (const pulse::SourceInfo& source : connection_.Sources()) {
    if (source.monitor) continue;
    CaptureDeviceInfo device;
    // Both IDs are needed for the USB form: 0x1234 and 0xAB give VID_1234&PID_00AB. With one
    // missing, the plain source name is the path.
    if (source.vendor && source.product) {
      char usb[40];
      std::snprintf(usb, sizeof usb, "\\\\?\\USB#VID_%04X&PID_%04X#", static_cast<unsigned>(*source.vendor),
                    static_cast<unsigned>(*source.product));
      device.path = Widen(usb) + Widen(source.name);
    } else {
      device.path = Widen(source.name);
    }
    device.description = Widen(source.description);
    devices.push_back(std::move(device));
  }
  return devices;
}

std::unique_ptr<CaptureEndpoint> PulseMicEndpoint::FindEndpoint(const std::u16string& namePart) {
  // An empty text is found in any description and would pick the first source at random.
  if (namePart.empty()) return nullptr;
  // The first source whose description contains the text wins; the comparison is case-sensitive.
  for (const pulse::SourceInfo& source : connection_.Sources()) {
    if (source.monitor || Widen(source.description).find(namePart) == std::u16string::npos) continue;
    return std::make_unique<PulseCaptureEndpoint>(connection_, *autoGain_, source.name, source.alsaCard);
  }
  return nullptr;
}

bool PulseMicEndpoint::MixerRead(const std::u16string&, MixerControl, std::uint32_t&, std::uint32_t&, std::uint32_t&) {
  return false;
}

bool PulseMicEndpoint::MixerWrite(const std::u16string&, MixerControl, std::uint32_t) { return false; }

}  // namespace aurivo
