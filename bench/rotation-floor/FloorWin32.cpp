// The rotation floor under Win32: the least a window does to move eight
// 40 x 40 pictures with per-pixel alpha around a circle every 20 ms over
// an 800 x 500 background, double-buffered, repainting only where the
// pictures were and are (one region a step). bench/measure-rotation-floor.sh
// measures its CPU and wake-ups beside Aurivo's rotation figures. It runs
// until its window is closed or the process is ended.
#include <windows.h>

#include <cmath>
#include <numbers>

#include "platform/win32/TopDownBitmap.h"
#include "platform/win32/Win32Handles.h"

namespace {

namespace win32 = aurivo::win32;

constexpr int kWidth = 800;
constexpr int kHeight = 500;
constexpr int kSprite = 40;
constexpr int kSprites = 8;
constexpr UINT kStepMs = 20;

// The DCs are declared after the bitmaps, so they are destroyed first and buffer is no longer
// selected when its own handle goes.
struct Scene {
  win32::GdiObject<HBITMAP> background;
  win32::GdiObject<HBITMAP> sprite;
  win32::GdiObject<HBITMAP> buffer;
  win32::MemoryDc bufferDc;
  win32::MemoryDc sourceDc;
  double angle = 0;
};

// The index adds an eighth of a turn, and the centre lies 150 pixels from the window's middle,
// less half a picture for the corner. At angle 0, index 0 gives x = 400 + 150 - 20 = 530 and y =
// 230; index 2 gives 380, 380, below the middle since y grows downwards.
RECT SpriteBox(const Scene& scene, int index) {
  const double angle = scene.angle + index * std::numbers::pi / 4;
  const int x = kWidth / 2 + static_cast<int>(150 * std::cos(angle)) - kSprite / 2;
  const int y = kHeight / 2 + static_cast<int>(150 * std::sin(angle)) - kSprite / 2;
  return RECT{x, y, x + kSprite, y + kSprite};
}

// A top-down 32-bit bitmap of one premultiplied colour.
win32::GdiObject<HBITMAP> FilledBitmap(int width, int height, DWORD colour) {
  const BITMAPINFO info = win32::TopDownBitmapInfo(width, height);
  void* bits = nullptr;
  win32::GdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // On failure the empty handle goes back to wWinMain, which tests it. Rows of 32-bit pixels have
  // no padding, so one running index covers the whole bitmap.
  if (bitmap && bits != nullptr) {
    auto* pixels = static_cast<DWORD*>(bits);
    for (int i = 0; i < width * height; ++i) pixels[i] = colour;
  }
  return bitmap;
}

// The region must hold the boxes from before and after the move: without the old ones, trails
// would stay on the screen. At 0.02 radians a step a picture travels about 3 pixels, so the two
// boxes mostly overlap and the union stays small.
void Step(HWND window, Scene& scene) {
  win32::GdiObject<HRGN> changed(CreateRectRgn(0, 0, 0, 0));
  win32::GdiObject<HRGN> box(CreateRectRgn(0, 0, 0, 0));
  // It reads scene.angle when called, so the same lambda gives the old places first and the new
  // ones after the change.
  const auto add = [&] {
    for (int i = 0; i < kSprites; ++i) {
      const RECT r = SpriteBox(scene, i);
      SetRectRgn(box.get(), r.left, r.top, r.right, r.bottom);
      CombineRgn(changed.get(), changed.get(), box.get(), RGN_OR);
    }
  };
  add();
  scene.angle += 0.02;
  add();
  // This only marks the region; the drawing happens in Paint when WM_PAINT arrives. FALSE asks for
  // no erase, as Paint lays the background itself.
  InvalidateRgn(window, changed.get(), FALSE);
}

// Composes in the buffer, then copies to the window once, so no half-drawn state shows. rcPaint is
// the bounding box of the invalid region; the DC from BeginPaint is clipped to the region itself.
void Paint(HWND window, Scene& scene) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  const RECT& part = paint.rcPaint;
  const int width = part.right - part.left;
  const int height = part.bottom - part.top;
  HGDIOBJ previous = SelectObject(scene.sourceDc.get(), scene.background.get());
  // The background has to go down first, because the buffer still holds the pictures of earlier
  // paints and blending over them would add up.
  BitBlt(scene.bufferDc.get(), part.left, part.top, width, height, scene.sourceDc.get(), part.left, part.top, SRCCOPY);
  SelectObject(scene.sourceDc.get(), scene.sprite.get());
  // The constant alpha of 255 leaves the per-pixel alpha as it is; AC_SRC_ALPHA expects
  // premultiplied colours.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Pictures outside part are blended too, but those pixels are not copied to the window, and a
  // later paint that covers them starts from the background again.
  for (int i = 0; i < kSprites; ++i) {
    const RECT r = SpriteBox(scene, i);
    GdiAlphaBlend(scene.bufferDc.get(), r.left, r.top, kSprite, kSprite, scene.sourceDc.get(), 0, 0, kSprite, kSprite,
                  blend);
  }
  SelectObject(scene.sourceDc.get(), previous);
  BitBlt(dc, part.left, part.top, width, height, scene.bufferDc.get(), part.left, part.top, SRCCOPY);
  EndPaint(window, &paint);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* scene = reinterpret_cast<Scene*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_TIMER: Step(window, *scene); return 0;
    case WM_PAINT: Paint(window, *scene); return 0;
    // Nonzero tells Windows the background is dealt with, so nothing is cleared before Paint and
    // the window does not flicker.
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"AurivoRotationFloor";
  if (RegisterClassW(&windowClass) == 0) return 1;
  // The scene outlives the window, whose messages reach it.
  Scene scene;
  win32::WindowHandle window(CreateWindowExW(0, windowClass.lpszClassName, L"Rotation floor", WS_POPUP, 100, 100,
                                             kWidth, kHeight, nullptr, nullptr, instance, nullptr));
  if (!window) return 1;
  scene.background = FilledBitmap(kWidth, kHeight, 0xFF3C4650);
  scene.sprite = FilledBitmap(kSprite, kSprite, 0xB47E3E23);  // premultiplied, alpha 180
  {
    HDC dc = GetDC(window.get());
    scene.bufferDc.reset(CreateCompatibleDC(dc));
    scene.sourceDc.reset(CreateCompatibleDC(dc));
    // Made from the window's DC: a new memory DC holds a one-pixel monochrome bitmap, and a bitmap
    // compatible with it would be monochrome.
    scene.buffer.reset(CreateCompatibleBitmap(dc, kWidth, kHeight));
    ReleaseDC(window.get(), dc);
  }
  if (!scene.background || !scene.sprite || !scene.buffer || !scene.bufferDc || !scene.sourceDc) return 1;
  SelectObject(scene.bufferDc.get(), scene.buffer.get());
  // Procedure uses this pointer unchecked for WM_TIMER and WM_PAINT, so it must be set before the
  // window is shown and the timer started.
  SetWindowLongPtrW(window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&scene));
  ShowWindow(window.get(), SW_SHOW);
  SetTimer(window.get(), 1, kStepMs, nullptr);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
