// PNG pictures through the Windows Imaging Component: embedded bytes decoded into the painter's
// GDI+ pictures, and pictures written as PNG files. WIC's factory is made without COM registration
// (WICCreateImagingFactory_Proxy), so the host's thread needs no COM set-up from us.
#include "framework/graphics/win/WinDrawing.h"

#include <wincodec.h>

#include <filesystem>

extern "C" HRESULT WINAPI WICCreateImagingFactory_Proxy(UINT sdkVersion,
                                                       IWICImagingFactory** factory);

namespace {

// Releases a COM interface when it goes out of scope.
template <class T>
class Com {
 public:
  // Starts empty and is filled by passing its address to a call that returns an interface.
  Com() = default;
  ~Com() {
    if (mP) mP->Release();
  }
  // A copy would release the same reference twice.
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  // Lets &object serve as a COM output parameter. It does not release a pointer already held, so
  // use it only on an empty object.
  T** operator&() { return &mP; }
  T* operator->() const { return mP; }
  T* get() const { return mP; }
  explicit operator bool() const { return mP != nullptr; }

 private:
  T* mP = nullptr;
};

bool MakeFactory(Com<IWICImagingFactory>& factory) {
  return SUCCEEDED(WICCreateImagingFactory_Proxy(WINCODEC_SDK_VERSION, &factory)) && factory;
}

}  // namespace

// Decodes the first frame into a new GDI+ picture, or returns nullptr if any step fails. The
// objects are released in reverse order of declaration, so the factory goes last.
std::shared_ptr<PaintPicture> DecodePicture(std::span<const unsigned char> png) {
  if (!StartGdiplus()) return nullptr;
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  Com<IWICBitmapSource> converted;
  UINT width = 0, height = 0;
  // Each step needs the object made by the one before, and || stops at the first failure. The
  // stream reads straight from the png bytes without copying them, so they must stay alive until
  // CopyPixels is done. The conversion gives premultiplied BGRA, the same layout as
  // PixelFormat32bppPARGB, so pixels can be copied without further change.
  if (!MakeFactory(factory) || FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(png.data()),
                                          static_cast<DWORD>(png.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                              WICDecodeMetadataCacheOnDemand, &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) ||
      FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.get(), &converted)) ||
      FAILED(converted->GetSize(&width, &height)))
    return nullptr;
  std::shared_ptr<PaintPicture> picture =
      MakePicture(static_cast<int>(width), static_cast<int>(height));
  if (!picture) return nullptr;
  Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData data{};
  if (picture->bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &data) !=
      Gdiplus::Ok)
    return nullptr;
  // WIC writes directly into the locked bitmap. A picture 100 wide and 50 high has a stride of 400
  // bytes, so the buffer size passed is 20000.
  const HRESULT copied = converted->CopyPixels(
      nullptr, static_cast<UINT>(data.Stride), static_cast<UINT>(data.Stride) * height,
      static_cast<BYTE*>(data.Scan0));
  // Unlocked before the result is looked at, so a failed copy does not leave the bitmap locked.
  picture->bitmap->UnlockBits(&data);
  return SUCCEEDED(copied) ? picture : nullptr;
}

// Hands the locked GDI+ pixels to WIC, converts them to the stored format and encodes them. The
// lock is held across the whole chain because the source is built from the locked memory.
bool WritePicturePng(PaintPicture& picture, const std::string& path) {
  const UINT width = static_cast<UINT>(picture.width), height = static_cast<UINT>(picture.height);
  Gdiplus::Rect all(0, 0, picture.width, picture.height);
  Gdiplus::BitmapData data{};
  if (picture.bitmap->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) !=
      Gdiplus::Ok)
    return false;
  Com<IWICImagingFactory> factory;
  Com<IWICBitmap> source;
  Com<IWICBitmapSource> straight;
  Com<IWICStream> stream;
  Com<IWICBitmapEncoder> encoder;
  Com<IWICBitmapFrameEncode> frame;
  // PNG stores straight (not premultiplied) alpha; an opaque picture is stored without any.
  const WICPixelFormatGUID stored =
      picture.opaque ? GUID_WICPixelFormat24bppBGR : GUID_WICPixelFormat32bppBGRA;
  // SetPixelFormat may replace this with the nearest format the encoder supports, so it is a copy,
  // compared with stored afterwards. A mismatch counts as failure, because the converted pixels
  // would no longer fit.
  WICPixelFormatGUID format = stored;
  const std::wstring widePath = std::filesystem::path(path).wstring();
  // The order is fixed by WIC: the encoder needs its stream, size and format must be set before
  // pixels are written, and the frame is committed before the encoder.
  const bool ok =
      MakeFactory(factory) &&
      SUCCEEDED(factory->CreateBitmapFromMemory(
          width, height, GUID_WICPixelFormat32bppPBGRA, static_cast<UINT>(data.Stride),
          static_cast<UINT>(data.Stride) * height, static_cast<BYTE*>(data.Scan0), &source)) &&
      SUCCEEDED(WICConvertBitmapSource(stored, source.get(), &straight)) &&
      SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromFilename(widePath.c_str(), GENERIC_WRITE)) &&
      SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
      format == stored &&
      SUCCEEDED(frame->WriteSource(straight.get(), nullptr)) && SUCCEEDED(frame->Commit()) &&
      SUCCEEDED(encoder->Commit());
  picture.bitmap->UnlockBits(&data);
  return ok;
}
