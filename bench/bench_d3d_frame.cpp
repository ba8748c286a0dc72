/*
 * bench_d3d_frame.cpp - what a hardware frame costs the player, under Wine:
 * process CPU time (every thread, GetProcessTimes) per frame of a loop paced
 * at 60 frames a second, as a game runs.
 *
 * The peer is the least a Direct3D 7 frame can cost, written plainly here:
 * a 256 x 160 window, a back surface with a device on it, one managed
 * 256 x 256 texture; each frame clears, draws one textured quad in one
 * scene and shows the back surface with one blit through a clipper, as the
 * engine's windowed presentation does. Against it: the game's title frame
 * and a match frame with a two-line quip, drawn through the engine in
 * hardware mode, and the title frame in software mode.
 *
 * Wine's Direct3D reads its command-stream setting once per process, so
 * every measurement runs in a child process of this program with
 * WINE_D3D_CONFIG naming the setting; the parent prints the lines. Run in
 * the folder that holds the game's DATA (build/win32/bin).
 */
#include <windows.h>

#include <ddraw.h>
#include <d3d.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench_common.h"
#include "display/display.h"
#include "flow.h"
#include "layout.h"
#include "title_frame.h"
#include "zemlo.h"

enum { WIDTH = 256, HEIGHT = 160, TEXTURE_SIDE = 256, WARM_FRAMES = 30, FRAMES = 180, ROUNDS = 3 };
enum { HZ = 60 };

/* ---- measuring --------------------------------------------------------------- */

static double Bench_ProcessCpuSeconds(void) {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  ULARGE_INTEGER k, u;
  k.LowPart = kernel.dwLowDateTime, k.HighPart = kernel.dwHighDateTime;
  u.LowPart = user.dwLowDateTime, u.HighPart = user.dwHighDateTime;
  return (double)(k.QuadPart + u.QuadPart) * 1e-7;
}

/* Runs frame() WARM_FRAMES times, then ROUNDS times FRAMES frames timed:
 * the least process CPU seconds per frame of a round (the machine's other
 * work disturbs the rest) and the frames per second of that round. */
template <typename Fn>
static double Bench_CpuPerFrame(Fn frame, double *fps) {
  for (int i = 0; i < WARM_FRAMES; i++)
    if (!frame()) return -1;
  double best = -1;
  for (int round = 0; round < ROUNDS; round++) {
    const double cpu0 = Bench_ProcessCpuSeconds(), wall0 = BenchSeconds();
    for (int i = 0; i < FRAMES; i++)
      if (!frame()) return -1;
    const double cpu = (Bench_ProcessCpuSeconds() - cpu0) / FRAMES;
    if (best < 0 || cpu < best) best = cpu, *fps = FRAMES / (BenchSeconds() - wall0);
  }
  return best;
}

/* ---- the minimal Direct3D 7 frame -------------------------------------------- */

struct Vertex {
  float X, Y, Z, Rhw;
  DWORD Diffuse;
  float U, V;
};

static LRESULT CALLBACK Bench_WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

static HWND Bench_Window(void) {
  WNDCLASSA wc;
  ZeroMemory(&wc, sizeof(wc));
  wc.lpfnWndProc = Bench_WindowProc;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.hCursor = LoadCursor(NULL, IDC_ARROW);
  wc.lpszClassName = "ZemloBenchD3DFrame";
  RegisterClassA(&wc);
  RECT r = {0, 0, WIDTH, HEIGHT};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  AdjustWindowRect(&r, style, FALSE);
  HWND w = CreateWindowA(wc.lpszClassName, "ZemloBenchD3DFrame", style | WS_VISIBLE, 0, 0,
                         r.right - r.left, r.bottom - r.top, NULL, NULL, wc.hInstance, NULL);
  if (w) UpdateWindow(w);
  return w;
}

/* Sleeps until the next 60 Hz deadline. */
static void Bench_Pace(double *next) {
  const double period = 1.0 / HZ;
  double now = BenchSeconds();
  if (*next == 0 || now > *next + period) *next = now;
  const double wait = *next - now;
  if (wait > 0.001) Sleep((DWORD)(wait * 1000));
  *next += period;
}

static double Bench_MinimalFrames(double *fps) {
  HWND w = Bench_Window();
  IDirectDraw7 *dd = NULL;
  if (!w || DirectDrawCreateEx(NULL, (void **)&dd, IID_IDirectDraw7, NULL) != DD_OK) return -1;
  dd->SetCooperativeLevel(w, DDSCL_NORMAL);
  DDSURFACEDESC2 desc;
  ZeroMemory(&desc, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
  IDirectDrawSurface7 *primary = NULL, *back = NULL, *texture = NULL;
  if (dd->CreateSurface(&desc, &primary, NULL) != DD_OK) return -1;
  IDirectDrawClipper *clipper = NULL;
  dd->CreateClipper(0, &clipper, NULL);
  clipper->SetHWnd(0, w);
  primary->SetClipper(clipper);
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = WIDTH, desc.dwHeight = HEIGHT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
  if (dd->CreateSurface(&desc, &back, NULL) != DD_OK) return -1;
  IDirect3D7 *d3d = NULL;
  IDirect3DDevice7 *device = NULL;
  if (dd->QueryInterface(IID_IDirect3D7, (void **)&d3d) != S_OK ||
      d3d->CreateDevice(IID_IDirect3DHALDevice, back, &device) != D3D_OK)
    return -1;
  /* A 5:6:5 texture, managed, as the engine makes the game's pictures. */
  ZeroMemory(&desc, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = desc.dwHeight = TEXTURE_SIDE;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
  desc.ddpfPixelFormat.dwRGBBitCount = 16;
  desc.ddpfPixelFormat.dwRBitMask = 0xF800;
  desc.ddpfPixelFormat.dwGBitMask = 0x07E0;
  desc.ddpfPixelFormat.dwBBitMask = 0x001F;
  if (dd->CreateSurface(&desc, &texture, NULL) != DD_OK) return -1;
  if (texture->Lock(NULL, &desc, DDLOCK_WAIT, NULL) == DD_OK) {
    for (int y = 0; y < TEXTURE_SIDE; y++) {
      WORD *row = (WORD *)((BYTE *)desc.lpSurface + y * desc.lPitch);
      for (int x = 0; x < TEXTURE_SIDE; x++) row[x] = (WORD)((x >> 3) << 11 | (y >> 2) << 5 | 8);
    }
    texture->Unlock(NULL);
  }
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->SetTexture(0, texture);
  D3DVIEWPORT7 viewport = {0, 0, WIDTH, HEIGHT, 0.0f, 1.0f};
  device->SetViewport(&viewport);
  const float u = (float)WIDTH / TEXTURE_SIDE, v = (float)HEIGHT / TEXTURE_SIDE;
  const Vertex quad[4] = {{-0.5f, -0.5f, 0.2f, 1, 0xFFFFFFFF, 0, 0},
                          {WIDTH - 0.5f, -0.5f, 0.2f, 1, 0xFFFFFFFF, u, 0},
                          {-0.5f, HEIGHT - 0.5f, 0.2f, 1, 0xFFFFFFFF, 0, v},
                          {WIDTH - 0.5f, HEIGHT - 0.5f, 0.2f, 1, 0xFFFFFFFF, u, v}};
  double next = 0;
  auto frame = [&]() {
    MSG m;
    while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    device->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                          (void *)quad, 4, 0);
    device->EndScene();
    Bench_Pace(&next);
    POINT origin = {0, 0};
    ClientToScreen(w, &origin);
    RECT dest = {origin.x, origin.y, origin.x + WIDTH, origin.y + HEIGHT};
    primary->Blt(&dest, back, NULL, DDBLT_WAIT, NULL);
    return true;
  };
  const double cpu = Bench_CpuPerFrame(frame, fps);
  device->SetTexture(0, NULL);
  texture->Release();
  device->Release();
  d3d->Release();
  back->Release();
  primary->Release();
  clipper->Release();
  dd->Release();
  DestroyWindow(w);
  return cpu;
}

/* ---- the engine's frames ------------------------------------------------------ */

static int Bench_EngineStart(int software) {
  SetNoDirect3D(software);
  SetWindowTitleText("ZemloBenchD3DFrame");
  ChangeWindowMode(1);
  return 0;
}

static double Bench_TitleFrames(int software, double *fps) {
  Bench_EngineStart(software);
  TitleFrame t;
  if (TitleFrame_Start(&t, ".") != 0) return -1;
  if (DisplayView.SoftwareRenderMode != software) return -1;
  auto frame = [&]() {
    TitleFrame_Draw(&t);
    PresentScreen();
    return ProcessMessage() == 0;
  };
  const double cpu = Bench_CpuPerFrame(frame, fps);
  ShutdownEngine();
  return cpu;
}

/* The board with two marks each, the quip frame over it, a two-line quip
 * and the button, as the match shows after the computer's move. */
static double Bench_MatchFrames(double *fps) {
  Bench_EngineStart(0);
  SetLogOutputEnabled(0);
  SetScreenMode(WIDTH, HEIGHT, 16, 60);
  if (InitializeEngine() != 0 || DisplayView.SoftwareRenderMode) return -1;
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  const char *names[6] = {"DATA\\back.png", "DATA\\table.bmp", "DATA\\maru.bmp",
                          "DATA\\batu.bmp", "DATA\\waku.bmp",  "DATA\\botan.bmp"};
  int g[6];
  for (int i = 0; i < 6; i++)
    if ((g[i] = LoadImageFile(names[i], 0)) < 0) return -1;
  const unsigned int white = MakeColor(255, 255, 255);
  const char *const *quip = QuipLines[0];
  auto frame = [&]() {
    DrawImage(0, 0, g[0], 1);
    DrawImage(0, 0, g[1], 1);
    DrawImage(MarkLeft[0], MarkTop[0], g[2], 1);
    DrawImage(MarkLeft[1], MarkTop[1], g[3], 1);
    DrawImage(MarkLeft[2], MarkTop[2], g[2], 1);
    DrawImage(MarkLeft[1], MarkTop[0], g[3], 1);
    DrawImage(0, 0, g[4], 1);
    DrawTextAt(TEXT_LEFT, TEXT_LINE1_Y, quip[0], white, 0);
    if (quip[1]) DrawTextAt(TEXT_LEFT, TEXT_LINE2_Y, quip[1], white, 0);
    DrawImage(BUTTON_X, BUTTON_Y, g[5], 1);
    PresentScreen();
    return ProcessMessage() == 0;
  };
  const double cpu = Bench_CpuPerFrame(frame, fps);
  ShutdownEngine();
  return cpu;
}

/* ---- parent and children ------------------------------------------------------ */

static const char *const kCases[] = {"minimal", "title", "match", "title-software"};

/* One measurement in this process: prints "CPU_SECONDS_PER_FRAME FPS". */
static int Bench_Child(const char *name) {
  double fps = 0, cpu = -1;
  if (strcmp(name, "minimal") == 0) cpu = Bench_MinimalFrames(&fps);
  if (strcmp(name, "title") == 0) cpu = Bench_TitleFrames(0, &fps);
  if (strcmp(name, "match") == 0) cpu = Bench_MatchFrames(&fps);
  if (strcmp(name, "title-software") == 0) cpu = Bench_TitleFrames(1, &fps);
  printf("%.9f %.2f\n", cpu, fps);
  return cpu < 0 ? 1 : 0;
}

/* Runs one case in a child with Wine's command stream on or off; its CPU
 * seconds per frame, or -1. */
static double Bench_RunChild(const char *name, int csmt, double *fps) {
  SetEnvironmentVariableA("WINE_D3D_CONFIG", csmt ? "csmt=1" : "csmt=0");
  char self[MAX_PATH], line[2 * MAX_PATH + 64];
  GetModuleFileNameA(NULL, self, sizeof(self));
  snprintf(line, sizeof(line), "\"%s\" --child %s", self, name);
  SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return -1;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si;
  ZeroMemory(&si, sizeof(si));
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi;
  const BOOL started = CreateProcessA(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
  CloseHandle(writeEnd);
  char out[128] = {0};
  DWORD got = 0, n;
  while (started && got + 1 < sizeof(out) &&
         ReadFile(readEnd, out + got, (DWORD)(sizeof(out) - 1 - got), &n, NULL) && n > 0)
    got += n;
  CloseHandle(readEnd);
  if (!started) return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  double cpu = -1;
  if (sscanf(out, "%lf %lf", &cpu, fps) != 2) return -1;
  return cpu;
}

static void Bench_Line(const char *name, double ours, const char *peer, double theirs) {
  if (ours <= 0 || theirs <= 0) {
    printf("%s: speed ratio n/a (a measurement failed)\n", name);
    return;
  }
  PrintComparison(name, ours, peer, theirs);
}

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "--child") == 0) return Bench_Child(argv[2]);
  printf("# process CPU per frame (all threads) at %d frames a second, best of %d x %d frames\n",
         HZ, ROUNDS, FRAMES);
  int status = 0;
  for (int csmt = 0; csmt <= 1; csmt++) {
    double cpu[4], fps[4];
    for (int i = 0; i < 4; i++) {
      cpu[i] = Bench_RunChild(kCases[i], csmt, &fps[i]);
      if (cpu[i] < 0) status = 1;
      printf("# csmt %s, %s: %.3f ms CPU per frame at %.1f frames a second\n", csmt ? "on" : "off",
             kCases[i], cpu[i] * 1e3, fps[i]);
    }
    char name[64];
    snprintf(name, sizeof(name), "d3d_title_frame_csmt_%s", csmt ? "on" : "off");
    Bench_Line(name, cpu[1], "minimal-d3d7", cpu[0]);
    snprintf(name, sizeof(name), "d3d_match_quip_frame_csmt_%s", csmt ? "on" : "off");
    Bench_Line(name, cpu[2], "minimal-d3d7", cpu[0]);
    snprintf(name, sizeof(name), "title_hardware_vs_software_csmt_%s", csmt ? "on" : "off");
    Bench_Line(name, cpu[1], "software-mode", cpu[3]);
  }
  return status;
}
