// The Linux device link against a faked system: umockdev provides sysfs,
// the udev events and a /dev/hidraw node whose ioctls are answered by the
// simulated codec's report protocol. The whole program runs on the Linux
// backends and the headless window host; its wire log must equal the
// headless runner's for the same steps. Runs under umockdev's preload
// library (umockdev-wrapper).
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/hidraw.h>
#include <malloc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <umockdev.h>

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator interface (gcc ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "Scenario.h"
#include "Tool.h"
#include "app/AudioMainForm.h"
#include "base/FilePath.h"
#include "base/WideText.h"
#include "platform/api/Backends.h"
#include "platform/linux/DeviceEventPump.h"
#include "platform/linux/LinuxAudioDevices.h"
#include "platform/linux/LinuxHidBus.h"
#include "platform/linux/UdevDeviceMonitor.h"
#include "platform/null/NullWindowHost.h"
#include "platform/null/RedirectedFolders.h"
#include "platform/sim/SimulatedDevices.h"
#include "support/TempDir.h"
#include "ui/Form.h"

namespace aurivo {
namespace {

namespace fs = std::filesystem;

// The codec as the kernel shows it: a USB device with an audio function
// (interface 0, its sound card) and the vendor HID interface (interface
// 3), on a port of the first USB bus ("1-1", "1-2", ...).
std::string UsbDevicePath(const std::string& port) { return "/sys/devices/pci0000:00/0000:00:14.0/usb1/" + port; }
std::string AudioFunctionPath(const std::string& port) { return UsbDevicePath(port) + "/" + port + ":1.0"; }
std::string HidFunctionPath(const std::string& port) { return UsbDevicePath(port) + "/" + port + ":1.3"; }

std::string UsbDescription(const std::string& port) {
  return "P: " + UsbDevicePath(port).substr(4) +
         "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n"
         "A: idVendor=0a1b\nA: idProduct=00c2\nA: bcdDevice=0100\n\n"
         "P: " +
         AudioFunctionPath(port).substr(4) +
         "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceNumber=00\n\n"
         "P: " +
         HidFunctionPath(port).substr(4) + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceNumber=03\n";
}

// The vendor interface's report descriptor: four data bytes each way, no
// report IDs, so both reports are five bytes long with the ID byte.
const std::vector<std::uint8_t> kCodecDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95,
                                                    0x04, 0x09, 0x02, 0x81, 0x02, 0x09, 0x03, 0x91, 0x02, 0xC0};

// The bus type hidraw reports for USB (BUS_USB of linux/input.h).
constexpr __u32 kBusUsb = 0x03;

// What the codec's hidraw node answers. The handler runs on the testbed's worker
// thread while the program's thread waits in its ioctl, so the two never
// touch the codec at the same time.
struct FakeHidNode {
  sim::SimCodec& codec;
  // As a kernel before 5.11: HIDIOCSOUTPUT is refused, write() works.
  bool outputIoctlMissing = false;
  std::atomic<int> writes{0};
};

struct IoctlDataUnref {
  void operator()(UMockdevIoctlData* data) const { umockdev_ioctl_data_unref(data); }
};

// The client's buffer behind the ioctl's pointer argument. The argument
// keeps its own reference until the ioctl completes; this one is ours.
std::unique_ptr<UMockdevIoctlData, IoctlDataUnref> ArgumentBuffer(UMockdevIoctlClient* client, std::size_t length) {
  return std::unique_ptr<UMockdevIoctlData, IoctlDataUnref>(
      umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, length, nullptr));
}

// An output report, through the ioctl or write(): the codec takes it as
// the Windows stand-in takes a SET_REPORT.
long SendToCodec(FakeHidNode& node, std::span<const std::uint8_t> report) {
  sim::SimCodec& codec = node.codec;
  if (!codec.plugged() || report.size() != codec.outputLength() || codec.TakeOutputFault()) return -EPIPE;
  codec.Log("hid out " + sim::HexBytes(report));
  codec.ReceiveOutputReport(report);
  return static_cast<long>(report.size());
}

gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user) {
  FakeHidNode& node = *static_cast<FakeHidNode*>(user);
  sim::SimCodec& codec = node.codec;
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  long result = -ENOTTY;
  if (request == HIDIOCGRAWINFO) {
    const auto data = ArgumentBuffer(client, sizeof(hidraw_devinfo));
    hidraw_devinfo info{kBusUsb, static_cast<__s16>(sim::kVendorId), static_cast<__s16>(sim::kProductId)};
    std::memcpy(data->data, &info, sizeof info);
    result = 0;
  } else if (request == HIDIOCGRDESCSIZE) {
    const auto data = ArgumentBuffer(client, sizeof(int));
    const int size = static_cast<int>(kCodecDescriptor.size());
    std::memcpy(data->data, &size, sizeof size);
    result = 0;
  } else if (request == HIDIOCGRDESC) {
    const auto data = ArgumentBuffer(client, sizeof(hidraw_report_descriptor));
    hidraw_report_descriptor descriptor{};
    std::memcpy(&descriptor, data->data, sizeof descriptor);
    descriptor.size = std::min<std::uint32_t>(descriptor.size, static_cast<std::uint32_t>(kCodecDescriptor.size()));
    std::memcpy(descriptor.value, kCodecDescriptor.data(), descriptor.size);
    std::memcpy(data->data, &descriptor, sizeof descriptor);
    result = 0;
  } else if (_IOC_TYPE(request) == 'H' && _IOC_NR(request) == _IOC_NR(HIDIOCSOUTPUT(0))) {
    // The kernels without it refuse its direction as invalid.
    if (node.outputIoctlMissing) {
      result = -EINVAL;
    } else {
      const auto data = ArgumentBuffer(client, _IOC_SIZE(request));
      result = SendToCodec(node, std::span<const std::uint8_t>(data->data, _IOC_SIZE(request)));
    }
  } else if (_IOC_TYPE(request) == 'H' && _IOC_NR(request) == _IOC_NR(HIDIOCGINPUT(0))) {
    const std::size_t length = _IOC_SIZE(request);
    const auto data = ArgumentBuffer(client, length);
    const std::span<std::uint8_t> report(data->data, length);
    if (codec.plugged() && length == codec.inputLength() && !codec.TakeInputFault()) {
      codec.FillInputReport(report);
      codec.Log("hid in " + sim::HexBytes(report));
      result = static_cast<long>(length);
    } else {
      result = -EPIPE;
    }
  }
  umockdev_ioctl_client_complete(client, result < 0 ? -1 : result, result < 0 ? static_cast<int>(-result) : 0);
  return TRUE;
}

gboolean HandleWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user) {
  FakeHidNode& node = *static_cast<FakeHidNode*>(user);
  UMockdevIoctlData* data = umockdev_ioctl_client_get_arg(client);
  ++node.writes;
  const long result =
      SendToCodec(node, std::span<const std::uint8_t>(data->data, static_cast<std::size_t>(data->data_len)));
  umockdev_ioctl_client_complete(client, result < 0 ? -1 : result, result < 0 ? static_cast<int>(-result) : 0);
  return TRUE;
}

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// The faked system. Adding a device sends its "add" event. It holds one
// codec on port 1-1 (card1); Second() adds another on port 1-2 (card2).
class Testbed {
 public:
  // One codec's devices on the faked bus.
  class Codec {
   public:
    Codec(Testbed& bed, FakeHidNode& node, std::string port, int card)
        : bed_(bed), handler_(umockdev_ioctl_base_new()), port_(std::move(port)), card_(card) {
      g_signal_connect(handler_.get(), "handle-ioctl", G_CALLBACK(HandleIoctl), &node);
      g_signal_connect(handler_.get(), "handle-write", G_CALLBACK(HandleWrite), &node);
    }

    void AddUsbDevice() { bed_.Add(UsbDescription(port_)); }
    // The HID device and its node. As the kernel does, each plug gives a
    // new HID instance number; the node is hidraw0, hidraw1, ... in the
    // order of all plugs (umockdev cannot make a removed node's name
    // again).
    void AddHidNode() {
      instance_ = ++bed_.hidInstances_;
      node_ = bed_.hidNodes_++;
      bed_.Add("P: " + HidDevice().substr(4) + "\nE: SUBSYSTEM=hid\n\nP: " + HidSysPath().substr(4) +
               "\nN: " + NodeName() + "\nE: SUBSYSTEM=hidraw\nE: DEVNAME=" + DevNode() + "\n");
      GError* error = nullptr;
      const bool attached = umockdev_testbed_attach_ioctl(bed_.get(), DevNode().c_str(), handler_.get(), &error);
      EXPECT_TRUE(attached) << (error != nullptr ? error->message : "");
      if (error != nullptr) g_error_free(error);
    }
    void AddSoundCard() { bed_.Add("P: " + SoundCard().substr(4) + "\nE: SUBSYSTEM=sound\n"); }
    // The kernel's order: the children's removal events, then the sysfs
    // entries are gone before anyone reads the events.
    void Unplug() {
      RemoveHidNode();
      RemoveSoundCard();
      for (const std::string& device : {HidFunctionPath(port_), AudioFunctionPath(port_), UsbDevicePath(port_)}) {
        umockdev_testbed_remove_device(bed_.get(), device.c_str());
      }
    }
    // The HID node and its HID device leave (their event first); the USB
    // device stays, as at a resume or a hub reset that takes the
    // interfaces down and up again.
    void RemoveHidNode() {
      umockdev_testbed_uevent(bed_.get(), HidSysPath().c_str(), "remove");
      umockdev_testbed_detach_ioctl(bed_.get(), DevNode().c_str(), nullptr);
      // One by one, so each takes its bus and class links along.
      for (const std::string& device : {HidSysPath(), HidDevice()}) {
        umockdev_testbed_remove_device(bed_.get(), device.c_str());
      }
    }
    void RemoveSoundCard() {
      umockdev_testbed_uevent(bed_.get(), SoundCard().c_str(), "remove");
      umockdev_testbed_remove_device(bed_.get(), SoundCard().c_str());
    }
    // The node's access mode, as a udev rule would set it.
    void SetNodeMode(mode_t mode) {
      gchar* root = umockdev_testbed_get_root_dir(bed_.get());
      const std::string node = std::string(root) + DevNode();
      g_free(root);
      ASSERT_EQ(::chmod(node.c_str(), mode), 0) << std::strerror(errno);
    }

    // The current HID device, its node's sysfs path and its device node.
    std::string HidDevice() const {
      char instance[8];
      std::snprintf(instance, sizeof instance, "%04X", instance_);
      return HidFunctionPath(port_) + "/0003:0A1B:00C2." + instance;
    }
    std::string NodeName() const { return "hidraw" + std::to_string(node_); }
    std::string HidSysPath() const { return HidDevice() + "/hidraw/" + NodeName(); }
    std::string DevNode() const { return "/dev/" + NodeName(); }
    std::string SoundCard() const { return AudioFunctionPath(port_) + "/sound/card" + std::to_string(card_); }

    void ChangeHidNode() { umockdev_testbed_uevent(bed_.get(), HidSysPath().c_str(), "change"); }

   private:
    Testbed& bed_;
    std::unique_ptr<UMockdevIoctlBase, GObjectUnref> handler_;
    std::string port_;
    int card_;
    int instance_ = 0;
    int node_ = 0;
  };

  explicit Testbed(FakeHidNode& node) : bed_(umockdev_testbed_new()), first_(*this, node, "1-1", 1) {}

  UMockdevTestbed* get() { return bed_.get(); }

  // The first codec's devices.
  void AddUsbDevice() { first_.AddUsbDevice(); }
  void AddHidNode() { first_.AddHidNode(); }
  void AddSoundCard() { first_.AddSoundCard(); }
  void Unplug() { first_.Unplug(); }
  void SetNodeMode(mode_t mode) { first_.SetNodeMode(mode); }
  std::string HidSysPath() const { return first_.HidSysPath(); }
  void ChangeHidNode() { first_.ChangeHidNode(); }
  Codec& First() { return first_; }
  // A second codec of the same model, on port 1-2.
  Codec& Second(FakeHidNode& node) {
    if (!second_) second_ = std::make_unique<Codec>(*this, node, "1-2", 2);
    return *second_;
  }

 private:
  void Add(const std::string& description) {
    GError* error = nullptr;
    const bool added = umockdev_testbed_add_from_string(bed_.get(), description.c_str(), &error);
    EXPECT_TRUE(added) << (error != nullptr ? error->message : "");
    if (error != nullptr) g_error_free(error);
  }

  // Declared first: the codecs' handlers go before the bed.
  std::unique_ptr<UMockdevTestbed, GObjectUnref> bed_;
  int hidInstances_ = 0;
  int hidNodes_ = 0;
  Codec first_;
  std::unique_ptr<Codec> second_;
};

// The Linux bus, logging the opening and closing of a node (every node
// here is the codec's) the way the simulated codec logs its own handle.
class LoggedHidDevice final : public HidDevice {
 public:
  LoggedHidDevice(std::unique_ptr<HidDevice> device, sim::SimCodec& codec) : device_(std::move(device)), codec_(codec) {
    codec_.Log("hid open");
  }
  ~LoggedHidDevice() override {
    device_.reset();
    codec_.Log("hid close");
  }
  LoggedHidDevice(const LoggedHidDevice&) = delete;
  LoggedHidDevice& operator=(const LoggedHidDevice&) = delete;

  bool Attributes(std::uint16_t& vendorId, std::uint16_t& productId) override {
    return device_->Attributes(vendorId, productId);
  }
  void ReportLengths(std::uint16_t& outputLength, std::uint16_t& inputLength) override {
    device_->ReportLengths(outputLength, inputLength);
  }
  bool SetOutputReport(std::span<const std::uint8_t> report) override { return device_->SetOutputReport(report); }
  bool GetInputReport(std::span<std::uint8_t> buffer) override { return device_->GetInputReport(buffer); }

 private:
  std::unique_ptr<HidDevice> device_;
  sim::SimCodec& codec_;
};

class LoggedHidBus final : public HidBus {
 public:
  LoggedHidBus(LinuxHidBus& bus, sim::SimCodec& codec) : bus_(bus), codec_(codec) {}
  std::vector<std::u16string> PresentInterfaces() override { return bus_.PresentInterfaces(); }
  std::unique_ptr<HidDevice> Open(const std::u16string& path) override {
    std::unique_ptr<HidDevice> device = bus_.Open(path);
    if (!device) return nullptr;
    return std::make_unique<LoggedHidDevice>(std::move(device), codec_);
  }
  std::u16string NoticePath(const std::u16string& path) override { return bus_.NoticePath(path); }

 private:
  LinuxHidBus& bus_;
  sim::SimCodec& codec_;
};

// The whole program on the Linux device link, the headless window host
// and the simulated codec's driver and audio side, as a Linux window host
// would run it.
class LinuxProgram {
 public:
  LinuxProgram(sim::SimulatedDevices& devices, const fs::path& root)
      : devices_(devices),
        folders_(*realFolders_, FromFsPath(root / "program") + u"/", FromFsPath(root / "appdata"),
                 FromFsPath(root / "userprofile")),
        loggedBus_(bus_, devices.codec),
        form_(SystemServices{*store_, folders_, *cipher_, *pictures_, host_, monitor_},
              DeviceServices{loggedBus_, *devices.driverPort, audio_, *devices.mic, *devices.waveIn, *devices.listen}) {
  }

  void Start() {
    ASSERT_TRUE(form_.StartUp().ok());
    form_.FormCreate();
    form_.FormActivate();
    pump_.CheckAccess([this] { return Sought(); }, [this](const std::string& text) { notices.push_back(text); });
  }

  // What the host does when the monitor's descriptor turns readable, until
  // it stays quiet for quietMs.
  void DispatchEvents(int quietMs = 100) {
    pollfd waiting{monitor_.fd(), POLLIN, 0};
    ASSERT_GE(waiting.fd, 0);
    while (::poll(&waiting, 1, quietMs) > 0) {
      pump_.DispatchPending(
          [this](DeviceChange change, const DeviceNotice& notice) {
            change == DeviceChange::kArrived ? form_.OnDeviceArrived(notice) : form_.OnDeviceRemoved(notice);
          },
          [this] { return Sought(); }, [this](const std::string& text) { notices.push_back(text); });
    }
  }

  // A left click at a control's centre, through the pointer hook.
  void Click(std::u16string_view name) {
    Control* control = FindControlByName(form_.form(), name);
    ASSERT_NE(control, nullptr);
    for (const bool down : {true, false}) {
      host_.MovePointerTo(control->Left + control->Width / 2, control->Top + control->Height / 2);
      form_.HandleAppMessage(down ? PointerMessage::kLeftPress : PointerMessage::kLeftRelease);
      down ? form_.MouseDown(control, MouseButton::kLeft) : form_.MouseUp(control, MouseButton::kLeft);
    }
  }

  void Pointer(PointerMessage message, int x, int y) {
    host_.MovePointerTo(x, y);
    Control* under = ControlAtPos(form_.form(), x, y);
    form_.HandleAppMessage(message);
    if (message == PointerMessage::kLeftPress) form_.MouseDown(under, MouseButton::kLeft);
    if (message == PointerMessage::kLeftRelease) form_.MouseUp(under, MouseButton::kLeft);
  }

  void Close() {
    host_.CloseWindow();
    form_.FormDestroy();
  }

  // The wire log so far, as `print wire` prints it.
  std::string TakeWire() {
    std::string text;
    for (const std::string& line : devices_.codec.wireLog()) text += line + "\n";
    devices_.codec.ClearWireLog();
    return text;
  }

  std::u16string DeviceLabel() { return FindControlByName(form_.form(), u"DeviceActiveLabel")->Caption; }
  const ActiveDevice& device() const { return form_.device(); }
  const SoundSettings& settings() const { return form_.settings(); }
  std::vector<ShownBox>& boxes() { return host_.boxes; }

  std::vector<std::string> notices;

 private:
  SoughtDevice Sought() const {
    const ActiveDevice& device = form_.device();
    return {device.vendorId, device.productId, device.DeviceActive == 1};
  }

  sim::SimulatedDevices& devices_;
  std::unique_ptr<ProfileStore> store_ = MakeProfileStore();
  std::unique_ptr<Folders> realFolders_ = MakeFolders();
  std::unique_ptr<DesCipher> cipher_ = MakeDesCipher();
  std::unique_ptr<Pictures> pictures_ = MakePictures();
  RedirectedFolders folders_;
  NullSystem desktop_;
  NullWindowHost host_{desktop_};
  LinuxHidBus bus_;
  LoggedHidBus loggedBus_;
  LinuxAudioDevices audio_;
  UdevDeviceMonitor monitor_;
  DeviceEventPump pump_{monitor_, bus_, "data/linux/70-aurivo.rules"};
  TAudioMainForm form_;
};

// Without the capabilities that let root ignore file modes, the calling
// thread meets them as any user does; restored on destruction. A no-op
// for a user who never had them.
class WithoutFileModeOverride {
 public:
  WithoutFileModeOverride() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    changed_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutFileModeOverride() {
    if (changed_) ::syscall(SYS_capset, &header_, saved_);
  }
  WithoutFileModeOverride(const WithoutFileModeOverride&) = delete;
  WithoutFileModeOverride& operator=(const WithoutFileModeOverride&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool changed_ = false;
};

class UmockdevDeviceLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(umockdev_in_mock_environment()) << "run under umockdev-wrapper";
    std::error_code error;
    fs::copy(AURIVO_DATA_DIR, dir_.path() / "program", fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    fs::create_directories(dir_.path() / "appdata");
    fs::create_directories(dir_.path() / "userprofile");
  }

  // The codec arrives as the kernel announces it: the USB device and its
  // HID node first, the sound card a moment later.
  void Plug(LinuxProgram& program) {
    devices_.codec.Plug();
    bed_.AddUsbDevice();
    bed_.AddHidNode();
    program.DispatchEvents();
    bed_.AddSoundCard();
    program.DispatchEvents();
  }

  void Unplug(LinuxProgram& program) {
    devices_.codec.Unplug();
    bed_.Unplug();
    program.DispatchEvents();
  }

  void PlugDragUnplugReplug();

  test::TempDir dir_;
  sim::SimulatedDevices devices_;
  FakeHidNode node_{devices_.codec};
  Testbed bed_{node_};
};

// What the headless runner prints for a script, on the simulated codec.
std::string HeadlessRun(const test::TempDir& dir, const std::string& script) {
  const std::u16string path = dir.Write("steps.scenario", script);
  auto profiles = MakeProfileStore();
  auto folders = MakeFolders();
  auto cipher = MakeDesCipher();
  auto pictures = MakePictures();
  tool::Services services{*profiles, *folders, *cipher, *pictures};
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(tool::RunScenario({path}, out, err, services), 0) << err.str();
  return out.str();
}

// Start, plug (HID node first, then the sound card), EQ on, a drag of the
// 300 Hz knob, unplug, plug again, close: the same bytes, opens and closes
// as the headless runner's, and the same device states as the Windows
// notices give.
void UmockdevDeviceLink::PlugDragUnplugReplug() {
  const std::string expected = HeadlessRun(dir_,
                                           "start\nprint wire\n"
                                           "device plug\nprint wire\n"
                                           "click EQEQENImage\nprint wire\n"
                                           "pointer-press 528 254\npointer-move 528 224\n"
                                           "pointer-release 528 224\nprint wire\n"
                                           "device unplug\nprint wire\n"
                                           "device plug\nprint wire\n"
                                           "close\nprint wire\n");

  LinuxProgram program(devices_, dir_.path());
  std::string wire;
  program.Start();
  wire += program.TakeWire();

  devices_.codec.Plug();
  bed_.AddUsbDevice();
  bed_.AddHidNode();
  program.DispatchEvents();
  // The HID node alone: the discovery finds no sound card yet.
  EXPECT_EQ(program.device().DeviceActive, 0);
  EXPECT_EQ(program.TakeWire(), "");
  bed_.AddSoundCard();
  program.DispatchEvents();
  EXPECT_EQ(program.device().DeviceActive, 1);
  EXPECT_EQ(program.device().SyncOn, 1);
  EXPECT_EQ(program.DeviceLabel(), u"Device active");
  wire += program.TakeWire();

  program.Click(u"EQEQENImage");
  wire += program.TakeWire();
  program.Pointer(PointerMessage::kLeftPress, 528, 254);
  program.Pointer(PointerMessage::kMove, 528, 224);
  program.Pointer(PointerMessage::kLeftRelease, 528, 224);
  wire += program.TakeWire();

  Unplug(program);
  EXPECT_EQ(program.device().DeviceActive, 0);
  EXPECT_EQ(program.device().SyncOn, 0);
  EXPECT_EQ(program.device().presence, nullptr);
  EXPECT_EQ(program.DeviceLabel(), u"No device");
  wire += program.TakeWire();

  Plug(program);
  EXPECT_EQ(program.device().DeviceActive, 1);
  wire += program.TakeWire();

  program.Close();
  wire += program.TakeWire();

  EXPECT_EQ(wire, expected);
  // The 300 Hz band's address went out.
  EXPECT_NE(wire.find("hid out 00 60 22 01 10"), std::string::npos);
  EXPECT_TRUE(program.notices.empty());
  Unplug(program);
}

TEST_F(UmockdevDeviceLink, PlugDragUnplugAndReplugPutTheRunnersBytesOnTheHidrawNode) {
  PlugDragUnplugReplug();
  EXPECT_EQ(node_.writes.load(), 0);
}

TEST_F(UmockdevDeviceLink, WithoutTheOutputReportIoctlTheNodesWriteCarriesTheSameBytes) {
  node_.outputIoctlMissing = true;
  PlugDragUnplugReplug();
  EXPECT_GT(node_.writes.load(), 0);
}

TEST_F(UmockdevDeviceLink, ALockedNodeGivesOneNoticeAndTheWindowWorksWithoutTheDevice) {
  LinuxProgram program(devices_, dir_.path());
  program.Start();
  WithoutFileModeOverride asUser;
  devices_.codec.Plug();
  bed_.AddUsbDevice();
  bed_.AddHidNode();
  bed_.SetNodeMode(0);
  program.DispatchEvents();
  bed_.AddSoundCard();
  program.DispatchEvents();

  ASSERT_EQ(program.notices.size(), 1u);
  EXPECT_EQ(program.notices[0],
            "Aurivo found the audio device 0a1b:00c2 but may not open its control interface /dev/hidraw0: the udev "
            "rule that gives the user at this seat access to it is not installed.\n"
            "Install the rule and apply it (or unplug the device and plug it in again):\n"
            "  sudo install -m 644 data/linux/70-aurivo.rules /etc/udev/rules.d/\n"
            "  sudo udevadm trigger --action=change --subsystem-match=hidraw\n");
  EXPECT_EQ(program.device().DeviceActive, 0);
  EXPECT_EQ(program.DeviceLabel(), u"No device");
  EXPECT_TRUE(program.boxes().empty());
  EXPECT_EQ(program.TakeWire(), "");

  // The window goes on as with no device: a command gives the usual warning
  // and no second notice.
  program.Click(u"EQEQENImage");
  ASSERT_EQ(program.boxes().size(), 1u);
  EXPECT_EQ(program.boxes()[0].text, u"No supported audio device is connected.");
  EXPECT_EQ(program.notices.size(), 1u);

  // The rule installed and applied: udev's change event opens the device.
  bed_.SetNodeMode(0660);
  bed_.ChangeHidNode();
  program.DispatchEvents();
  EXPECT_EQ(program.device().DeviceActive, 1);
  EXPECT_EQ(program.DeviceLabel(), u"Device active");
  EXPECT_EQ(program.notices.size(), 1u);
  Unplug(program);
}

// The notices the monitor makes of the kernel's events, whatever order
// the HID node and the sound card come in.
TEST_F(UmockdevDeviceLink, MonitorEventsBecomeDeviceNotices) {
  UdevDeviceMonitor monitor;
  ASSERT_EQ(monitor.fd(), -1);
  ASSERT_TRUE(monitor.RegisterForAllInterfaceClasses());
  ASSERT_GE(monitor.fd(), 0);
  std::vector<std::string> notices;
  auto dispatch = [&] {
    pollfd waiting{monitor.fd(), POLLIN, 0};
    while (::poll(&waiting, 1, 100) > 0) {
      monitor.DispatchPending([&](DeviceChange change, const DeviceNotice& notice) {
        notices.push_back(std::string(change == DeviceChange::kArrived ? "arrival " : "removal ") +
                          (notice.kind == DeviceKind::kHidInterface ? "hid " : "audio ") + ToUtf8(notice.path));
      });
    }
  };
  // The notice of the current HID node.
  auto hid = [&] { return "hid HID#VID_0A1B&PID_00C2#" + bed_.HidSysPath().substr(4); };
  const std::string audio = "audio USB#VID_0A1B&PID_00C2&MI_00#" + bed_.First().SoundCard().substr(4);

  // HID node first: announced again after its sound card.
  bed_.AddUsbDevice();
  bed_.AddHidNode();
  dispatch();
  bed_.AddSoundCard();
  dispatch();
  // The sysfs entries are gone when the removals are read: the HID path
  // still carries the IDs, the card keeps the path it arrived with.
  bed_.Unplug();
  dispatch();
  EXPECT_EQ(notices, (std::vector<std::string>{"arrival " + hid(), "arrival " + audio, "arrival " + hid(),
                                               "removal " + hid(), "removal " + audio}));

  // Sound card first: each arrives once.
  notices.clear();
  bed_.AddUsbDevice();
  bed_.AddSoundCard();
  dispatch();
  bed_.AddHidNode();
  dispatch();
  // A change of the node (udev applied a rule again) announces it again.
  bed_.ChangeHidNode();
  dispatch();
  EXPECT_EQ(notices, (std::vector<std::string>{"arrival " + audio, "arrival " + hid(), "arrival " + hid()}));
  bed_.Unplug();
}

// ---- Devices that come and go ----

// The descriptors this process holds open, but for the pseudo-terminal
// masters of the testbed: umockdev makes one for every device node it
// adds and keeps it after the node is removed. The program never opens a
// pseudo-terminal.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error) != "/dev/ptmx") ++count;
  }
  return count;
}

// The bytes the heap holds now: the allocator's own count of live
// allocations (the sanitizer's when it replaces malloc).
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Where two codecs' register spaces differ, as "0x129: e4 != 64" lines (at
// most eight); empty when they are equal.
std::string RegisterDifferences(const sim::SimCodec& actual, const sim::SimCodec& expected) {
  std::string differences;
  int shown = 0;
  for (std::uint32_t address = 0; address <= 0xFFFF && shown < 8; ++address) {
    const auto at = static_cast<std::uint16_t>(address);
    if (actual.Register(at) == expected.Register(at)) continue;
    char line[40];
    std::snprintf(line, sizeof line, "0x%03x: %02x != %02x\n", static_cast<unsigned>(address),
                  static_cast<unsigned>(actual.Register(at)), static_cast<unsigned>(expected.Register(at)));
    differences += line;
    ++shown;
  }
  return differences;
}

// A codec whose registers are those it powers up with.
const sim::SimCodec& PoweredUpCodec() {
  static const sim::SimCodec codec = [] {
    sim::SimCodec fresh;
    fresh.Plug();
    return fresh;
  }();
  return codec;
}

// Every kind of setting away from its start value: preset S2 with raised
// bass, the equaliser and 3D on, Theater, virtual 7.1 on, the LED off.
void ChangeEverySetting(LinuxProgram& program) {
  program.Click(u"EQS2Image");
  program.Click(u"EQEQENImage");
  program.Pointer(PointerMessage::kLeftPress, 470, 254);
  program.Pointer(PointerMessage::kMove, 470, 224);
  program.Pointer(PointerMessage::kLeftRelease, 470, 224);
  // After the drag, so that the preset is stored without the 3D flag.
  program.Click(u"EQ3DENImage");
  program.Click(u"PageEffectLabel");
  program.Click(u"EffectButtonTheaterImage");
  program.Click(u"PageVirtual7p1Label");
  program.Click(u"VirtualEnableImage");
  program.Click(u"LEDImage");
}

// A resume or hub reset: the HID node and the sound card leave and come
// back, the one named first leaving and coming back first. The program
// reads the kernel's events after every step, or only once the device is
// back (the events of a few milliseconds read together).
struct Interruption {
  const char* name;
  bool hidNodeFirst;
  bool eventsReadAtEveryStep;
};

class DeviceInterruptions : public UmockdevDeviceLink, public ::testing::WithParamInterface<Interruption> {
 protected:
  // One interruption, its events read by the program.
  void Interrupt(LinuxProgram& program) {
    const Interruption& order = GetParam();
    Testbed::Codec& codec = bed_.First();
    auto dispatch = [&] {
      program.DispatchEvents(kQuietMs);
      program.TakeWire();
    };
    auto step = [&](void (Testbed::Codec::*change)()) {
      (codec.*change)();
      if (order.eventsReadAtEveryStep) dispatch();
    };
    devices_.codec.Unplug();
    if (order.hidNodeFirst) {
      step(&Testbed::Codec::RemoveHidNode);
      step(&Testbed::Codec::RemoveSoundCard);
      devices_.codec.Plug();
      step(&Testbed::Codec::AddHidNode);
      step(&Testbed::Codec::AddSoundCard);
    } else {
      step(&Testbed::Codec::RemoveSoundCard);
      step(&Testbed::Codec::RemoveHidNode);
      devices_.codec.Plug();
      step(&Testbed::Codec::AddSoundCard);
      step(&Testbed::Codec::AddHidNode);
    }
    dispatch();
  }

  // The testbed's events are in the monitor's queue when its calls
  // return: a short quiet time ends a dispatch.
  static constexpr int kQuietMs = 10;
};

// A hundred interruptions in a row: the device is in use at the end with
// every setting on it (its registers and its driver state as before the
// first), and the program holds no more descriptors and no more heap than
// after the first ones.
TEST_P(DeviceInterruptions, AHundredInARowLeaveTheDeviceActiveWithEverySettingAndNothingLeaked) {
  LinuxProgram program(devices_, dir_.path());
  program.Start();
  Plug(program);
  ChangeEverySetting(program);
  ASSERT_EQ(program.device().DeviceActive, 1);
  ASSERT_TRUE(program.boxes().empty());
  program.TakeWire();
  const sim::SimCodec withSettings = devices_.codec;
  const SoundSettings settings = program.settings();
  ASSERT_NE(RegisterDifferences(withSettings, PoweredUpCodec()), "");

  // The first interruptions fill what lives for the whole run (the udev
  // contexts' caches, the allocator's pools).
  constexpr int kWarmUp = 5;
  constexpr int kInterruptions = 100;
  for (int i = 0; i < kWarmUp; ++i) Interrupt(program);
  const std::size_t descriptors = OpenDescriptors();
  const std::size_t heap = HeapInUse();
  for (int i = kWarmUp; i < kInterruptions; ++i) Interrupt(program);
  const std::size_t descriptorsAfter = OpenDescriptors();
  const std::size_t heapAfter = HeapInUse();

  EXPECT_EQ(program.device().DeviceActive, 1);
  EXPECT_EQ(program.device().SyncOn, 1);
  EXPECT_NE(program.device().presence, nullptr);
  EXPECT_EQ(ToUtf8(program.device().interfacePath), bed_.First().DevNode());
  EXPECT_EQ(program.DeviceLabel(), u"Device active");
  EXPECT_EQ(RegisterDifferences(devices_.codec, withSettings), "");
  EXPECT_EQ(devices_.codec.controlBits(), withSettings.controlBits());
  EXPECT_EQ(devices_.codec.roomEffect(), withSettings.roomEffect());
  EXPECT_EQ(devices_.codec.virtualEnable(), withSettings.virtualEnable());
  EXPECT_EQ(devices_.codec.speakerValues(), withSettings.speakerValues());
  EXPECT_EQ(program.settings().EqEnabled, settings.EqEnabled);
  EXPECT_EQ(program.settings().CurrentEffect, settings.CurrentEffect);
  EXPECT_EQ(program.settings().LedOn, settings.LedOn);
  EXPECT_TRUE(program.boxes().empty());
  EXPECT_TRUE(program.notices.empty());
  EXPECT_EQ(devices_.codec.openHidHandles(), 0) << "the simulated driver's handles";

  EXPECT_EQ(descriptorsAfter, descriptors);
  // The testbed keeps about 250 bytes of every device node it has made
  // (the node's name, its socket listener's sources); what the program
  // keeps of an interruption (a device, a handle, a picture, a notice)
  // would add more than the rest of the bound.
  constexpr std::size_t kBytesPerInterruption = 1024;
  EXPECT_LT(heapAfter, heap + kBytesPerInterruption * (kInterruptions - kWarmUp))
      << "the heap grew from " << heap << " to " << heapAfter << " bytes";
  program.Close();
  bed_.Unplug();
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, DeviceInterruptions,
                         ::testing::Values(Interruption{"HidNodeFirstEventsAtTheEnd", true, false},
                                           Interruption{"SoundCardFirstEventsAtTheEnd", false, false},
                                           Interruption{"HidNodeFirstEventsAtEveryStep", true, true},
                                           Interruption{"SoundCardFirstEventsAtEveryStep", false, true}),
                         [](const ::testing::TestParamInfo<Interruption>& param) {
                           return std::string(param.param.name);
                         });

// Two codecs of the same model: the one in use stays in use while the
// other comes and goes, and gets every command; when it leaves, the other
// one, still plugged in, is taken at once with the window's settings.
TEST_F(UmockdevDeviceLink, TwoCodecsOfOneModelTheOneInUseStaysUntilItLeaves) {
  sim::SimCodec secondCodec;
  FakeHidNode secondNode{secondCodec};
  Testbed::Codec& first = bed_.First();
  Testbed::Codec& second = bed_.Second(secondNode);
  auto plug = [&](Testbed::Codec& codec, sim::SimCodec& simulated, LinuxProgram& program) {
    simulated.Plug();
    codec.AddUsbDevice();
    codec.AddHidNode();
    codec.AddSoundCard();
    program.DispatchEvents();
  };
  auto unplug = [&](Testbed::Codec& codec, sim::SimCodec& simulated, LinuxProgram& program) {
    simulated.Unplug();
    codec.Unplug();
    program.DispatchEvents();
  };

  LinuxProgram program(devices_, dir_.path());
  program.Start();
  plug(first, devices_.codec, program);
  ASSERT_EQ(program.device().DeviceActive, 1);
  program.Click(u"EQEQENImage");
  ASSERT_NE(RegisterDifferences(devices_.codec, PoweredUpCodec()), "");

  // The second one arrives and leaves: the first stays in use.
  plug(second, secondCodec, program);
  EXPECT_EQ(program.device().DeviceActive, 1);
  EXPECT_EQ(ToUtf8(program.device().interfacePath), first.DevNode());
  unplug(second, secondCodec, program);
  EXPECT_EQ(program.device().DeviceActive, 1);
  EXPECT_EQ(program.DeviceLabel(), u"Device active");
  EXPECT_EQ(ToUtf8(program.device().interfacePath), first.DevNode());
  program.Click(u"EQ3DENImage");
  EXPECT_EQ(program.settings().D3Enabled, 1);
  EXPECT_EQ(RegisterDifferences(secondCodec, PoweredUpCodec()), "") << "the second codec got nothing";

  // Back again; a command still reaches the first one only.
  plug(second, secondCodec, program);
  program.Click(u"LEDImage");
  EXPECT_EQ(RegisterDifferences(secondCodec, PoweredUpCodec()), "") << "the second codec got nothing";
  const sim::SimCodec firstWithSettings = devices_.codec;

  // The first one leaves: the second, still plugged in, is taken at once
  // and plays what the window shows.
  unplug(first, devices_.codec, program);
  EXPECT_EQ(program.device().DeviceActive, 1);
  EXPECT_EQ(program.device().SyncOn, 1);
  EXPECT_EQ(program.DeviceLabel(), u"Device active");
  EXPECT_EQ(ToUtf8(program.device().interfacePath), second.DevNode());
  EXPECT_EQ(RegisterDifferences(secondCodec, firstWithSettings), "");
  EXPECT_EQ(secondCodec.controlBits(), firstWithSettings.controlBits());

  // The first one comes back (enumerated before the second): the second
  // stays in use and gets the commands.
  plug(first, devices_.codec, program);
  EXPECT_EQ(ToUtf8(program.device().interfacePath), second.DevNode());
  program.Click(u"EQEQENImage");
  EXPECT_EQ(program.settings().EqEnabled, 0);
  EXPECT_EQ(RegisterDifferences(devices_.codec, PoweredUpCodec()), "") << "the first codec got nothing";
  EXPECT_NE(RegisterDifferences(secondCodec, firstWithSettings), "");

  // Both gone: no device.
  unplug(second, secondCodec, program);
  EXPECT_EQ(ToUtf8(program.device().interfacePath), first.DevNode()) << "the first is still there";
  unplug(first, devices_.codec, program);
  EXPECT_EQ(program.device().DeviceActive, 0);
  EXPECT_EQ(program.DeviceLabel(), u"No device");
  EXPECT_TRUE(program.boxes().empty());
  program.Close();
}

}  // namespace
}  // namespace aurivo
