/*
 * Reads and sets a USB microphone's volume and mute through the sound server, and its boost
 * through the automatic-gain switch of its ALSA card. Each request looks the source up afresh by
 * its USB IDs with FindSource, so no index or card number is kept that could go stale when the
 * device is plugged in again. The source found then supplies the name for server calls or the card
 * number for AutoGainControl. A missing source makes the request fail.
 */
#include "platform/linux/sound/PulseMicControl.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace aurivo {

namespace {

struct CtlClose {
  void operator()(snd_ctl_t* ctl) const { snd_ctl_close(ctl); }
};
struct ElemListFree {
  void operator()(snd_ctl_elem_list_t* list) const {
    // The entries' space hangs on the list, so it has to be released before the list itself.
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
  // Handed to the caller still open, because the number ID is only meaningful on this card's
  // control handle.
  ctl.reset(opened);
  snd_ctl_elem_list_t* raw = nullptr;
  if (snd_ctl_elem_list_malloc(&raw) < 0) return 0;
  std::unique_ptr<snd_ctl_elem_list_t, ElemListFree> list(raw);
  // The list is asked for twice: with no space yet the first call only gives the count, and after
  // the allocation the second fills in the entries.
  if (snd_ctl_elem_list(ctl.get(), list.get()) < 0) return 0;
  const unsigned count = snd_ctl_elem_list_get_count(list.get());
  if (snd_ctl_elem_list_alloc_space(list.get(), count) < 0 || snd_ctl_elem_list(ctl.get(), list.get()) < 0) return 0;
  // Runs to the entries really filled in, which may be fewer than were counted if controls
  // vanished between the calls.
  for (unsigned i = 0; i < snd_ctl_elem_list_get_used(list.get()); ++i) {
    const char* elementName = snd_ctl_elem_list_get_name(list.get(), i);
    // Matches part of the name, so text around it does not matter; the first match wins.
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
  // The test for 0 also covers a card that could not be opened, where ctl is still null and must
  // not be used.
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
  // ALSA answers 1 when the value changed and 0 when it was already so; only a negative result is
  // an error.
  return snd_ctl_elem_write(ctl.get(), value.get()) >= 0;
}

PulseMicControl::PulseMicControl(std::unique_ptr<AutoGainControl> autoGain)
    : autoGain_(autoGain ? std::move(autoGain) : std::make_unique<AlsaAutoGainControl>()) {}

std::optional<pulse::SourceInfo> PulseMicControl::FindSource(UsbIdentity device) {
  std::optional<pulse::SourceInfo> found;
  for (pulse::SourceInfo& source : connection_.Sources()) {
    // A source without USB IDs never equals the device's. If several sources match, the last one
    // listed is returned.
    if (!source.monitor && source.vendor == device.vendorId && source.product == device.productId) {
      found = std::move(source);
    }
  }
  return found;
}

std::unique_ptr<MicHold> PulseMicControl::Hold(UsbIdentity device) {
  // The server keeps the source: there is nothing to hold.
  if (!FindSource(device)) return nullptr;
  return std::make_unique<MicHold>();
}

bool PulseMicControl::ReadVolume(UsbIdentity device, std::uint32_t& percent) {
  const std::optional<pulse::SourceInfo> source = FindSource(device);
  if (!source) return false;
  // The loudest channel stands for the whole source. Half of PA_VOLUME_NORM reads as 50, and
  // amplification to 150 percent is reported as 100.
  const double volume = static_cast<double>(pa_cvolume_max(&source->volume));
  percent = static_cast<std::uint32_t>(std::clamp(std::lround(100.0 * volume / PA_VOLUME_NORM), 0L, 100L));
  return true;
}

bool PulseMicControl::SetVolume(UsbIdentity device, std::uint32_t percent) {
  if (percent > 100) return false;
  const std::optional<pulse::SourceInfo> source = FindSource(device);
  // pa_cvolume_set needs at least one channel.
  if (!source || source->volume.channels == 0) return false;
  pa_cvolume volume{};
  // Every channel gets the same level, so a difference between channels is lost. 30 percent
  // becomes 19661 of 65536, which ReadVolume rounds back to 30.
  pa_cvolume_set(&volume, source->volume.channels,
                 static_cast<pa_volume_t>(std::lround(percent * static_cast<double>(PA_VOLUME_NORM) / 100.0)));
  return connection_.SetSourceVolume(source->name, volume);
}

bool PulseMicControl::ReadMute(UsbIdentity device, bool& on) {
  const std::optional<pulse::SourceInfo> source = FindSource(device);
  if (!source) return false;
  on = source->muted;
  return true;
}

bool PulseMicControl::SetMute(UsbIdentity device, bool on) {
  const std::optional<pulse::SourceInfo> source = FindSource(device);
  return source && connection_.SetSourceMute(source->name, on);
}

bool PulseMicControl::ReadBoost(UsbIdentity device, bool& on) {
  const std::optional<pulse::SourceInfo> source = FindSource(device);
  // Boost needs the ALSA card number; a source that carries none fails here, though its volume and
  // mute still work.
  return source && source->alsaCard && autoGain_->Get(*source->alsaCard, on);
}

bool PulseMicControl::SetBoost(UsbIdentity device, bool on) {
  const std::optional<pulse::SourceInfo> source = FindSource(device);
  // The order of the tests matters: the card number is read only once the source and its number
  // are known to exist.
  return source && source->alsaCard && autoGain_->Set(*source->alsaCard, on);
}

}  // namespace aurivo
