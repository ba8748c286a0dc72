/*
 * display_win32.cpp - DirectDraw 7 and GDI for the display.
 *
 * In software mode the DirectDraw object exists only for the vertical-blank
 * queries; the back screen reaches the window through StretchDIBits /
 * SetDIBitsToDevice with a top-down BI_BITFIELDS description of the image.
 */
#include <windows.h>
#include <ddraw.h>

#include "../core/log.h"
#include "../window/window.h"
#include "display_sys.h"

static IDirectDraw7 *sDirectDraw;

static HWND Disp_Window(void) { return (HWND)WindowState.MainWindow; }

int DispSys_CreateObject(void) {
  WriteLog("DirectDraw オブジェクトの取得を行います....  ");
  IDirectDraw7 *dd = NULL;
  HRESULT hr = CoCreateInstance(CLSID_DirectDraw7, NULL,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                IID_IDirectDraw7, (void **)&dd);
  if (FAILED(hr) || !dd) return WriteLog("オブジェクトの取得に失敗しました\n");
  WriteLog("成功\n");
  WriteLog("引き続き初期化処理... ");
  if (FAILED(dd->Initialize(NULL))) {
    dd->Release();
    return WriteLog("DirectDrawオブジェクトの初期化に失敗しました\n");
  }
  WriteLog("初期化に成功しました\n");
  sDirectDraw = dd;
  return 0;
}

void DispSys_ReleaseObject(void) {
  if (sDirectDraw) sDirectDraw->Release();
  sDirectDraw = NULL;
}

int DispSys_HasObject(void) { return sDirectDraw != NULL; }

int DispSys_HardwareScreensBuilt(void) { return 0; }
int DispSys_CreateHardwareScreens(void) { return -1; }

int DispSys_InVerticalBlank(void) {
  BOOL inBlank = FALSE;
  if (!sDirectDraw || FAILED(sDirectDraw->GetVerticalBlankStatus(&inBlank))) return -1;
  return inBlank ? 1 : 0;
}

int DispSys_WaitVerticalBlank(void) {
  if (!sDirectDraw) return -1;
  return FAILED(sDirectDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, NULL)) ? -1 : 0;
}

int DispSys_DesktopColorBits(void) {
  HDC dc = GetDC(NULL);
  int bits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(NULL, dc);
  return bits;
}

int DispSys_RefreshRate(void) {
  HWND w = Disp_Window();
  HDC dc = GetDC(w);
  int hz = GetDeviceCaps(dc, VREFRESH);
  ReleaseDC(w, dc);
  return hz;
}

int DispSys_ChangeDisplaySettings(int width, int height, int bits, int refresh, int fullscreen) {
  if (width == 0) return ChangeDisplaySettingsA(NULL, 0) == DISP_CHANGE_SUCCESSFUL ? 0 : -1;
  DEVMODEA mode;
  ZeroMemory(&mode, sizeof(mode));
  mode.dmSize = sizeof(mode);
  mode.dmPelsWidth = (DWORD)width;
  mode.dmPelsHeight = (DWORD)height;
  mode.dmBitsPerPel = (DWORD)bits;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  if (refresh != 0) {
    mode.dmDisplayFrequency = (DWORD)refresh;
    mode.dmFields |= DM_DISPLAYFREQUENCY;
  }
  LONG r = ChangeDisplaySettingsA(&mode, fullscreen ? CDS_FULLSCREEN : 0);
  return r == DISP_CHANGE_SUCCESSFUL ? 0 : -1;
}

/* A top-down BI_BITFIELDS description of an image's pixels. */
struct DibInfo {
  BITMAPINFOHEADER Header;
  DWORD Masks[3];
};

static void Disp_Describe(DibInfo *info, const MEMIMG *image) {
  ZeroMemory(info, sizeof(*info));
  info->Header.biSize = sizeof(BITMAPINFOHEADER);
  info->Header.biWidth = image->Pitch / GetMemImgBytesPerPixel(image);
  info->Header.biHeight = -image->Height;
  info->Header.biPlanes = 1;
  info->Header.biBitCount = (WORD)image->Format->ColorBitDepth;
  info->Header.biCompression = BI_BITFIELDS;
  info->Masks[0] = image->Format->RedBitmask;
  info->Masks[1] = image->Format->GreenBitmask;
  info->Masks[2] = image->Format->BlueBitmask;
}

int DispSys_ShowImage(const MEMIMG *image, int x, int y, int destW, int destH, int srcX, int srcY,
                      int w, int h) {
  HWND window = Disp_Window();
  if (!window || !image->Pixels) return -1;
  DibInfo info;
  Disp_Describe(&info, image);
  HDC dc = GetDC(window);
  int lines;
  if (destW == w && destH == h && x == 0 && y == 0 && srcX == 0 && srcY == 0) {
    lines = SetDIBitsToDevice(dc, 0, 0, (DWORD)w, (DWORD)h, 0, 0, 0, (UINT)h, image->Pixels,
                              (BITMAPINFO *)&info, DIB_RGB_COLORS);
  } else {
    /* Top-down DIBs take the source row counted from the image's bottom. */
    lines = StretchDIBits(dc, x, y, destW, destH, srcX, image->Height - (srcY + h), w, h,
                          image->Pixels, (BITMAPINFO *)&info, DIB_RGB_COLORS, SRCCOPY);
  }
  ReleaseDC(window, dc);
  return lines > 0 ? 0 : -1;
}

int DispSys_ReadWindow(MEMIMG *image) {
  HWND window = Disp_Window();
  if (!window || !image->Pixels) return -1;
  HDC dc = GetDC(window);
  HDC memDc = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, image->Width, image->Height);
  HGDIOBJ old = SelectObject(memDc, bitmap);
  BitBlt(memDc, 0, 0, image->Width, image->Height, dc, 0, 0, SRCCOPY);
  SelectObject(memDc, old);
  DibInfo info;
  Disp_Describe(&info, image);
  int lines = GetDIBits(memDc, bitmap, 0, (UINT)image->Height, image->Pixels, (BITMAPINFO *)&info,
                        DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memDc);
  ReleaseDC(window, dc);
  return lines > 0 ? 0 : -1;
}
