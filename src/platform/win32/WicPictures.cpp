#include "platform/win32/WicPictures.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/FilePath.h"
#include "platform/win32/WideApi.h"

namespace aurivo {

namespace {

// Releases a COM interface on scope exit.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  Interface* get() const { return pointer_; }
  Interface** out() { return &pointer_; }
  Interface* operator->() const { return pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// The first bytes of the file, for the signature test; false when it
// cannot be opened.
bool ReadFileStart(const std::u16string& path, std::string& bytes) {
  std::ifstream in(ToFsPath(path), std::ios::binary);
  if (!in) return false;
  bytes.assign(8, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

}  // namespace

WicPictures::WicPictures() {
  // S_FALSE: COM was already joined on this thread, which still needs a
  // matching CoUninitialize; another threading model cannot be joined, but
  // COM is usable all the same.
  const HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  comJoined_ = SUCCEEDED(joined);
  if (FAILED(joined) && joined != RPC_E_CHANGED_MODE) return;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&factory_)))) {
    factory_ = nullptr;
  }
}

WicPictures::~WicPictures() {
  if (factory_ != nullptr) factory_->Release();
  if (comJoined_) CoUninitialize();
}

std::uint32_t WicPictures::Load(const std::u16string& path, Picture& picture) {
  const PictureFormat format = PictureFormatOf(path);
  if (format == PictureFormat::kUnknown) return kPictureUnknownExtension;
  std::error_code error;
  if (!std::filesystem::is_regular_file(ToFsPath(path), error)) return kPictureCannotOpen;
  std::string start;
  if (!ReadFileStart(path, start)) return kPictureCannotOpen;
  if (!HasPictureSignature(format, start)) return kPictureInvalid;
  if (factory_ == nullptr) return kPictureInvalid;

  ComRef<IWICBitmapDecoder> decoder;
  if (FAILED(factory_->CreateDecoderFromFilename(win32::Wide(path), nullptr, GENERIC_READ,
                                                 WICDecodeMetadataCacheOnDemand, decoder.out()))) {
    return kPictureInvalid;
  }
  ComRef<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.out()))) return kPictureInvalid;
  UINT width = 0;
  UINT height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0) return kPictureInvalid;
  if (static_cast<std::int64_t>(width) * height > kMaxPicturePixels) return kPictureTooLarge;

  // Red, green, blue, alpha bytes, alpha not premultiplied: the picture's
  // own order, so the converter writes the pixels where they belong.
  ComRef<IWICFormatConverter> converter;
  if (FAILED(factory_->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return kPictureInvalid;
  }
  Picture decoded;
  decoded.width = static_cast<int>(width);
  decoded.height = static_cast<int>(height);
  decoded.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(decoded.rgba.size()), decoded.rgba.data()))) {
    return kPictureInvalid;
  }
  picture = std::move(decoded);
  return kPictureOk;
}

}  // namespace aurivo
