/*
 * Finds capture devices and reads or changes their volume, mute and gain by two routes: Core Audio
 * endpoints and the waveform mixer. CaptureDevices lists what DirectSound reports and fills in
 * paths from the Core Audio endpoints, joined by GUID. FindEndpoint wraps a matching endpoint in
 * an object that activates the interface it needs on each call, while MixerRead and MixerWrite
 * share one search in AccessMixer. COM interfaces are held in ComPtr and must be released before
 * COM ends on the thread, so a ComScope is declared ahead of the pointers it serves.
 */
#include "platform/win32/Win32CaptureSystem.h"
#include "platform/win32/WindowsVersion.h"

#include <windows.h>
#include <initguid.h>
#include <mmsystem.h>
#include <dsound.h>
#include <mmdeviceapi.h>
#include <endpointvolume.h>
#include <devicetopology.h>
#include <propidl.h>

#include <algorithm>

#include "base/WideText.h"
#include "platform/win32/WideApi.h"

namespace aurivo {

using win32::FromWide;
using win32::Wide;

namespace {

// PKEY_Device_FriendlyName and PKEY_AudioEndpoint_GUID.
constexpr PROPERTYKEY kFriendlyNameKey = {
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};
constexpr PROPERTYKEY kEndpointGuidKey = {
    {0x1DA5D803, 0xD492, 0x4EDD, {0x8C, 0x23, 0xE0, 0xC0, 0xFF, 0xEE, 0x7F, 0x0E}}, 4};

// The automatic gain control as Windows defines it (the cross-compiler's
// header declares other methods in its two slots).
constexpr IID kAutoGainControlId = {0x85401FD4, 0x6DE4, 0x4B9D, {0x98, 0x69, 0x2D, 0x67, 0x53, 0xA8, 0x2F, 0x3C}};
// COM objects are released, never deleted through this type, so the base
// needs no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
struct AutoGainControl : public IUnknown {
  // The order of these two is binding: calls go through the slots right after IUnknown's three, so
  // a method added before them or a swap would call the wrong function.
  virtual HRESULT STDMETHODCALLTYPE GetEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEnabled(BOOL enable, LPCGUID eventContext) = 0;
};
#pragma GCC diagnostic pop

// Holds one COM interface pointer and releases it.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  // The reference changes hands without AddRef, and the source is emptied so that its destructor
  // does not release it too.
  ComPtr(ComPtr&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }
  ComPtr& operator=(ComPtr&& other) noexcept {
    // Without this test a self-move would release the reference and leave the pointer null.
    if (this != &other) {
      Reset();
      pointer_ = other.pointer_;
      other.pointer_ = nullptr;
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // For calls that return an interface through an out-parameter: they overwrite the pointer, so a
  // reference still held is released first or it would leak.
  Interface** Put() {
    Reset();
    return &pointer_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  void Reset() {
    if (pointer_ != nullptr) pointer_->Release();
    pointer_ = nullptr;
  }

 private:
  Interface* pointer_ = nullptr;
};

// COM initialised on this thread for one operation.
class ComScope {
 public:
  ComScope() : result_(CoInitialize(nullptr)) {}
  ~ComScope() {
    // S_FALSE, meaning COM was already initialised on this thread, also counts as success and
    // needs its own CoUninitialize. A failure, such as a thread already in another threading mode,
    // must not be balanced.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

// A PROPVARIANT cleared on scope exit.
class PropVariant {
 public:
  PropVariant() { PropVariantInit(&value_); }
  ~PropVariant() { PropVariantClear(&value_); }
  PropVariant(const PropVariant&) = delete;
  PropVariant& operator=(const PropVariant&) = delete;
  PROPVARIANT* get() { return &value_; }
  // A value of another type, or none at all, reads as empty text.
  std::u16string Text() const {
    return value_.vt == VT_LPWSTR && value_.pwszVal != nullptr ? FromWide(value_.pwszVal) : std::u16string();
  }

 private:
  PROPVARIANT value_;
};

// COM must be initialised on the calling thread. The creation result is not checked here: on
// failure the pointer stays null, and callers test that.
ComPtr<IMMDeviceEnumerator> MakeEnumerator() {
  ComPtr<IMMDeviceEnumerator> enumerator;
  CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                   enumerator.PutVoid());
  return enumerator;
}

// Empty text stands for both a failed read and a missing property, since GetValue succeeds with an
// empty variant when the store lacks the key.
std::u16string DeviceProperty(IMMDevice* device, const PROPERTYKEY& key) {
  ComPtr<IPropertyStore> store;
  if (FAILED(device->OpenPropertyStore(STGM_READ, store.Put()))) return {};
  PropVariant value;
  if (FAILED(store->GetValue(key, value.get()))) return {};
  return value.Text();
}

// The device interface path of the device an endpoint is connected to:
// the text of its connector's partner from "\\?\" on.
std::u16string ConnectedDevicePath(IMMDevice* device) {
  ComPtr<IDeviceTopology> topology;
  if (FAILED(device->Activate(__uuidof(IDeviceTopology), CLSCTX_ALL, nullptr, topology.PutVoid()))) return {};
  ComPtr<IConnector> connector;
  // An endpoint's own topology has a single connector, number 0, which leads to the adapter
  // device.
  if (FAILED(topology->GetConnector(0, connector.Put()))) return {};
  LPWSTR id = nullptr;
  if (FAILED(connector->GetDeviceIdConnectedTo(&id)) || id == nullptr) return {};
  const std::u16string text = FromWide(id);
  CoTaskMemFree(id);
  const std::size_t at = text.find(u"\\\\?\\");
  return at == std::u16string::npos ? text : text.substr(at);
}

// The two lists run in parallel: guids[d] belongs to (*devices)[d], so an entry must be added to
// both or to neither.
struct EnumerationContext {
  std::vector<CaptureDeviceInfo>* devices;
  std::vector<std::u16string> guids;  // per device, "{...}" or ""
};

BOOL CALLBACK OnCaptureDevice(LPGUID guid, LPCWSTR description, LPCWSTR module, LPVOID context) {
  auto* enumeration = static_cast<EnumerationContext*>(context);
  CaptureDeviceInfo device;
  // DirectSound passes a null GUID for the primary capture driver. Its entry gets empty GUID text,
  // which CaptureDevices then matches to no endpoint.
  device.primary = guid == nullptr;
  device.description = FromWide(description);
  device.path = FromWide(module);
  std::u16string guidText;
  if (guid != nullptr) {
    // The braced form takes 38 characters and a terminator, so 64 leaves room.
    wchar_t text[64] = {};
    if (StringFromGUID2(*guid, text, 64) > 0) guidText = FromWide(text);
  }
  enumeration->devices->push_back(std::move(device));
  enumeration->guids.push_back(std::move(guidText));
  // TRUE asks for the next device; FALSE would end the enumeration.
  return TRUE;
}

// In each public method the ComScope comes first, so the interfaces declared after it are released
// before it closes. Output parameters are written only on success. The device pointer outlives
// these scopes and needs COM to stay initialised on the thread for as long as the endpoint exists.
class Win32CaptureEndpoint final : public CaptureEndpoint {
 public:
  explicit Win32CaptureEndpoint(ComPtr<IMMDevice> device) : device_(std::move(device)) {}

  bool VolumeStepInfo(std::uint32_t& step, std::uint32_t& stepCount) override {
    ComScope com;
    ComPtr<IAudioEndpointVolume> volume;
    if (!Activate(volume)) return false;
    UINT current = 0;
    UINT count = 0;
    if (FAILED(volume->GetVolumeStepInfo(&current, &count))) return false;
    step = current;
    stepCount = count;
    return true;
  }

  // The level is a fraction from 0.0 to 1.0; Core Audio refuses a value outside that range, which
  // comes back as false.
  bool SetVolumeScalar(float level) override {
    ComScope com;
    ComPtr<IAudioEndpointVolume> volume;
    return Activate(volume) && SUCCEEDED(volume->SetMasterVolumeLevelScalar(level, &GUID_NULL));
  }

  bool GetMute(bool& on) override {
    ComScope com;
    ComPtr<IAudioEndpointVolume> volume;
    BOOL muted = FALSE;
    if (!Activate(volume) || FAILED(volume->GetMute(&muted))) return false;
    on = muted != FALSE;
    return true;
  }

  bool SetMute(bool on) override {
    ComScope com;
    ComPtr<IAudioEndpointVolume> volume;
    return Activate(volume) && SUCCEEDED(volume->SetMute(on ? TRUE : FALSE, &GUID_NULL));
  }

  bool GetAutoGain(bool& on) override {
    ComScope com;
    ComPtr<AutoGainControl> gain = FindAutoGain();
    BOOL enabled = FALSE;
    if (!gain || FAILED(gain->GetEnabled(&enabled))) return false;
    on = enabled != FALSE;
    return true;
  }

  bool SetAutoGain(bool on) override {
    ComScope com;
    ComPtr<AutoGainControl> gain = FindAutoGain();
    return gain && SUCCEEDED(gain->SetEnabled(on ? TRUE : FALSE, nullptr));
  }

 private:
  bool Activate(ComPtr<IAudioEndpointVolume>& volume) {
    return SUCCEEDED(device_->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_ALL, nullptr, volume.PutVoid()));
  }

  // The automatic gain control of the capture device the endpoint is
  // connected to: the first of its subunits that has one.
  ComPtr<AutoGainControl> FindAutoGain() {
    ComPtr<AutoGainControl> gain;
    ComPtr<IDeviceTopology> topology;
    if (FAILED(device_->Activate(__uuidof(IDeviceTopology), CLSCTX_ALL, nullptr, topology.PutVoid()))) return gain;
    ComPtr<IConnector> connector;
    if (FAILED(topology->GetConnector(0, connector.Put()))) return gain;
    LPWSTR id = nullptr;
    if (FAILED(connector->GetDeviceIdConnectedTo(&id)) || id == nullptr) return gain;
    // The endpoint's topology holds no gain control itself. The connector's partner id is opened
    // as a device of its own, and that device's topology lists the hardware's subunits.
    ComPtr<IMMDeviceEnumerator> enumerator = MakeEnumerator();
    ComPtr<IMMDevice> device;
    const bool found = enumerator && SUCCEEDED(enumerator->GetDevice(id, device.Put()));
    // Freed before the result is tested, so that both outcomes release the id.
    CoTaskMemFree(id);
    if (!found) return gain;
    ComPtr<IDeviceTopology> deviceTopology;
    if (FAILED(device->Activate(__uuidof(IDeviceTopology), CLSCTX_ALL, nullptr, deviceTopology.PutVoid()))) {
      return gain;
    }
    UINT count = 0;
    if (FAILED(deviceTopology->GetSubunitCount(&count))) return gain;
    for (UINT i = 0; i < count; ++i) {
      ComPtr<ISubUnit> subunit;
      if (FAILED(deviceTopology->GetSubunit(i, subunit.Put()))) continue;
      ComPtr<IPart> part;
      if (FAILED(subunit->QueryInterface(__uuidof(IPart), part.PutVoid()))) continue;
      // A subunit without this control fails here and leaves gain null, so the loop goes on. If
      // none has it, the null pointer returned below makes GetAutoGain and SetAutoGain report
      // false.
      if (SUCCEEDED(part->Activate(CLSCTX_ALL, kAutoGainControlId, gain.PutVoid()))) return gain;
    }
    return gain;
  }

  ComPtr<IMMDevice> device_;
};

// One opened mixer device, closed on scope exit.
class Mixer {
 public:
  explicit Mixer(UINT index) {
    // A null handle marks a failed open: AccessMixer skips such a mixer, and the destructor has
    // nothing to close.
    if (mixerOpen(&handle_, index, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) handle_ = nullptr;
  }
  ~Mixer() {
    if (handle_ != nullptr) mixerClose(handle_);
  }
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;
  HMIXER get() const { return handle_; }
  HMIXEROBJ object() const { return reinterpret_cast<HMIXEROBJ>(handle_); }

 private:
  HMIXER handle_ = nullptr;
};

DWORD ControlType(MixerControl control) {
  switch (control) {
    case MixerControl::kVolume: return MIXERCONTROL_CONTROLTYPE_VOLUME;
    case MixerControl::kMute: return MIXERCONTROL_CONTROLTYPE_MUTE;
    case MixerControl::kMux: return MIXERCONTROL_CONTROLTYPE_MUX;
  }
  // Reached only by a value outside the three enumerators.
  return MIXERCONTROL_CONTROLTYPE_VOLUME;
}

// Fetches all of the line's controls and looks for the type among them. A failed query counts as
// not having it.
bool LineHasControl(const Mixer& mixer, const MIXERLINEW& line, DWORD type) {
  if (line.cControls == 0) return false;
  std::vector<MIXERCONTROLW> controls(line.cControls);
  MIXERLINECONTROLSW query{};
  query.cbStruct = sizeof(query);
  query.dwLineID = line.dwLineID;
  query.cControls = line.cControls;
  // The mixer API checks this element size, and the array must have room for cControls elements,
  // hence the vector sized from the same count.
  query.cbmxctrl = sizeof(MIXERCONTROLW);
  query.pamxctrl = controls.data();
  if (mixerGetLineControlsW(mixer.object(), &query, MIXER_GETLINECONTROLSF_ALL) != MMSYSERR_NOERROR) return false;
  return std::any_of(controls.begin(), controls.end(),
                     [type](const MIXERCONTROLW& control) { return control.dwControlType == type; });
}

// Reads or sets the control of the given type in the mixer whose wave-in
// destination matches the capture name.
bool AccessMixer(const std::u16string& captureName, MixerControl control, bool set, std::uint32_t& value,
                 std::uint32_t& minimum, std::uint32_t& maximum) {
  if (captureName.empty()) return false;
  const DWORD type = ControlType(control);
  const UINT count = mixerGetNumDevs();
  for (UINT index = 0; index < count; ++index) {
    Mixer mixer(index);
    if (mixer.get() == nullptr) continue;
    MIXERLINEW destination{};
    destination.cbStruct = sizeof(destination);
    destination.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    // The lookup goes by component type, so a mixer without a recording destination, such as a
    // playback-only one, fails here and is passed over.
    if (mixerGetLineInfoW(mixer.object(), &destination, MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR) {
      continue;
    }
    const std::u16string product = FromWide(destination.Target.szPname);
    // The product name holds at most 31 characters, so a longer name arrives cut off. Only the
    // common length is compared: "Microphone (USB" against "Microphone (USB Audio)" compares 15
    // characters and matches.
    const std::size_t length = std::min(product.size(), captureName.size());
    if (!EqualsIgnoreCase(std::u16string_view(product).substr(0, length),
                          std::u16string_view(captureName).substr(0, length))) {
      continue;
    }

    // The destination line, else its microphone or undefined sources.
    DWORD lineId = 0;
    bool found = LineHasControl(mixer, destination, type);
    if (found) lineId = destination.dwLineID;
    // Runs only when the destination lacks the control, and stops at the first suitable source
    // that has it.
    for (DWORD source = 0; !found && source < destination.cConnections; ++source) {
      MIXERLINEW line{};
      line.cbStruct = sizeof(line);
      line.dwDestination = destination.dwDestination;
      line.dwSource = source;
      if (mixerGetLineInfoW(mixer.object(), &line, MIXER_GETLINEINFOF_SOURCE) != MMSYSERR_NOERROR) continue;
      if (line.dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE &&
          line.dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED) {
        continue;
      }
      if (LineHasControl(mixer, line, type)) {
        found = true;
        lineId = line.dwLineID;
      }
    }
    // A name match alone does not settle the search: a later mixer may match too and have the
    // control.
    if (!found) continue;

    MIXERCONTROLW controlInfo{};
    controlInfo.cbStruct = sizeof(controlInfo);
    MIXERLINECONTROLSW query{};
    query.cbStruct = sizeof(query);
    query.dwLineID = lineId;
    query.dwControlType = type;
    query.cControls = 1;
    query.cbmxctrl = sizeof(MIXERCONTROLW);
    query.pamxctrl = &controlInfo;
    // From here on the mixer is chosen, so a failure ends the search with false and no further
    // mixer is tried.
    if (mixerGetLineControlsW(mixer.object(), &query, MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR) {
      return false;
    }
    MIXERCONTROLDETAILS_UNSIGNED detail{};
    // Preloaded for a set, which sends it; a read overwrites it.
    detail.dwValue = value;
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof(details);
    details.dwControlID = controlInfo.dwControlID;
    // One channel means the control is handled as a whole, so a set applies to all its channels
    // alike.
    details.cChannels = 1;
    details.cbDetails = sizeof(detail);
    details.paDetails = &detail;
    // A set returns here and leaves minimum and maximum as they were.
    if (set) {
      return mixerSetControlDetails(mixer.object(), &details, MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
    }
    if (mixerGetControlDetailsW(mixer.object(), &details, MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR) {
      return false;
    }
    // The value is on the control's own scale, so it means little without the bounds: between 0
    // and 65535, for example, 32768 is about half way.
    value = detail.dwValue;
    minimum = controlInfo.Bounds.dwMinimum;
    maximum = controlInfo.Bounds.dwMaximum;
    return true;
  }
  return false;
}

}  // namespace

WindowsVersion Win32CaptureSystem::Version() {
  const OsVersion version = QueryOsVersion();
  // If the system gave no answer, the caller gets a default-constructed version.
  return version.answered ? WindowsVersion{version.platformId, version.major, version.minor} : WindowsVersion{};
}

std::vector<CaptureDeviceInfo> Win32CaptureSystem::CaptureDevices() {
  std::vector<CaptureDeviceInfo> devices;
  // The callback fills devices through this pointer while the enumeration call runs, so both lists
  // are complete when it returns.
  EnumerationContext context{&devices, {}};
  if (FAILED(DirectSoundCaptureEnumerateW(OnCaptureDevice, &context))) return devices;

  // On Windows Vista and later the enumeration names a module instead of
  // the device's interface path: take the path from the Core Audio
  // endpoint with the same GUID.
  ComScope com;
  ComPtr<IMMDeviceEnumerator> enumerator = MakeEnumerator();
  // Core Audio only improves the paths: if it is unavailable, the DirectSound list is returned as
  // it stands.
  if (!enumerator) return devices;
  ComPtr<IMMDeviceCollection> collection;
  if (FAILED(enumerator->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, collection.Put()))) return devices;
  // If GetCount fails, count stays 0 and the loop does nothing.
  UINT count = 0;
  collection->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IMMDevice> endpoint;
    if (FAILED(collection->Item(i, endpoint.Put()))) continue;
    const std::u16string guid = DeviceProperty(endpoint.get(), kEndpointGuidKey);
    for (std::size_t d = 0; d < devices.size(); ++d) {
      // An endpoint without a GUID matches nothing, and a path that already begins with "\\?\" is
      // kept. The rfind from position 0 tests only the beginning of the path.
      if (!guid.empty() && EqualsIgnoreCase(context.guids[d], guid) && devices[d].path.rfind(u"\\\\?\\", 0) != 0) {
        // The module name is replaced even when the connected device cannot be read; the path is
        // then empty.
        devices[d].path = ConnectedDevicePath(endpoint.get());
      }
    }
  }
  return devices;
}

// The match is a case-sensitive substring of the friendly name, and the first active endpoint that
// fits wins. No ComScope is opened here: COM comes from this object's constructor, so the call
// belongs on the same thread.
std::unique_ptr<CaptureEndpoint> Win32CaptureSystem::FindEndpoint(const std::u16string& namePart) {
  // An empty part would be found in every name and pick the first endpoint.
  if (namePart.empty()) return nullptr;
  ComPtr<IMMDeviceEnumerator> enumerator = MakeEnumerator();
  if (!enumerator) return nullptr;
  ComPtr<IMMDeviceCollection> collection;
  if (FAILED(enumerator->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, collection.Put()))) return nullptr;
  UINT count = 0;
  if (FAILED(collection->GetCount(&count))) return nullptr;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IMMDevice> endpoint;
    // Unlike in CaptureDevices, an endpoint that cannot be fetched ends the search.
    if (FAILED(collection->Item(i, endpoint.Put()))) return nullptr;
    if (DeviceProperty(endpoint.get(), kFriendlyNameKey).find(namePart) != std::u16string::npos) {
      // The reference moves into the returned object, which must be destroyed before this
      // Win32CaptureSystem, whose destructor ends its hold on COM.
      return std::make_unique<Win32CaptureEndpoint>(std::move(endpoint));
    }
  }
  return nullptr;
}

// On failure all three outputs keep the caller's values.
bool Win32CaptureSystem::MixerRead(const std::u16string& captureName, MixerControl control, std::uint32_t& value,
                                   std::uint32_t& minimum, std::uint32_t& maximum) {
  return AccessMixer(captureName, control, false, value, minimum, maximum);
}

bool Win32CaptureSystem::MixerWrite(const std::u16string& captureName, MixerControl control, std::uint32_t value) {
  // These only satisfy AccessMixer's signature, as a set does not fill in bounds.
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 0;
  return AccessMixer(captureName, control, true, value, minimum, maximum);
}

}  // namespace aurivo
