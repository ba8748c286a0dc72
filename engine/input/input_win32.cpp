/*
 * input_win32.cpp - the input devices on Win32: DirectInput 7 or 8 with the
 * keyboard, the system mouse and up to eight joypads, and the plain Win32
 * calls the fallback reads (GetKeyboardState, joyGetDevCapsA, joyGetPosEx,
 * GetCursorPos).
 *
 * DirectInput is created through COM rather than linked, so the program
 * starts even where dinput.dll or dinput8.dll is missing; only the data
 * formats come from the import libraries. Both versions' device interfaces
 * share the DirectInputDevice7 layout, which is all the reads use.
 *
 * Everything here runs under the API lock.
 */
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <mmsystem.h>
#include <dinput.h>
#include <string.h>

#include "../core/engine.h"
#include "../core/log.h"
#include "../window/window.h"
#include "input_sys.h"

// Effect times are in microseconds, so the sine repeats every 1.5 s, with a 0.5 s attack and a 1 s
// fade. The version numbers go to Initialize and must match the interface that is called.
enum {
  DINPUT7_VERSION = 0x0700,
  DINPUT8_VERSION = 0x0800,
  JOYSTICK_DEVICE_TYPE = 4, /* DIDEVTYPE_JOYSTICK (7) and DI8DEVCLASS_GAMECTRL (8) */
  EFFECT_FULL = 10000,      /* magnitude and gain: 100 % */
  SINE_PERIOD_US = 1500000,
  SINE_ATTACK_US = 500000,
  SINE_FADE_US = 1000000
};

typedef IDirectInputDevice7A Device; /* DirectInputDevice8 extends this layout */

static HWND Inp_Window(void) { return (HWND)WindowState.MainWindow; }
static Device *Inp_Keyboard(void) { return (Device *)InputState.Keyboard; }
static Device *Inp_Mouse(void) { return (Device *)InputState.Mouse; }
// No range check: the caller passes 0 to MAX_PADS - 1. An empty slot gives null, which the callers
// below test for.
static Device *Inp_Pad(int pad) { return (Device *)InputState.Pads[pad].Device; }

// SetEventNotification answers DI_POLLEDDEVICE for a device that signals its event only when
// polled. That is accepted, since InpSys_ReadPad polls before each read; other success codes count
// as failure.
static int Inp_EventOk(HRESULT hr) { return hr == DI_OK || hr == DI_POLLEDDEVICE; }

/* ---- the DirectInput object --------------------------------------------- */
static void Inp_ReleaseObject(void) {
  IUnknown *di = (IUnknown *)InputState.DirectInput;
  // The marker is not a COM object, so it is only cleared and never released.
  if (di && di != INPUT_FALLBACK_MARKER) di->Release();
  InputState.DirectInput = NULL;
  InputState.Version8 = 0;
}

/* "... 成功" then Initialize; 0 when the object is ready. */
static int Inp_InitializeObject(IUnknown *di, int version8) {
  WriteLog("成功\n");
  IndentLog();
  WriteLog("引き続き初期化処理... ");
  // An object made by CoCreateInstance must be initialised before any other call.
  HINSTANCE inst = GetModuleHandleA(NULL);
  HRESULT hr = version8 ? ((IDirectInput8A *)di)->Initialize(inst, DINPUT8_VERSION)
                        : ((IDirectInput7A *)di)->Initialize(inst, DINPUT7_VERSION);
  if (SUCCEEDED(hr)) {
    WriteLog("初期化成功\n");
    // Ownership of di passes to InputState only here; the failure path below releases it instead.
    // On success the log indent stays open, and InpSys_StartDirectInput closes it.
    InputState.DirectInput = di;
    InputState.Version8 = version8;
    return 0;
  }
  WriteLog("初期化に失敗。");
  UnindentLog(); /* the step's indent; the next attempt opens its own */
  di->Release();
  return -1;
}

// Version 8 is tried both when version 7 cannot be created and when it is created but fails to
// initialise. COM must already be initialised on the calling thread.
static int Inp_CreateObject(void) {
  void *di = NULL;
  WriteLog("DirectInput7 の取得中... ");
  HRESULT hr =
      CoCreateInstance(CLSID_DirectInput, NULL, CLSCTX_INPROC_SERVER, IID_IDirectInput7A, &di);
  if (FAILED(hr)) {
    WriteLog("取得に失敗。\n");
    WriteLogFormat("エラーコード 0x%x\n", (unsigned)hr);
  } else if (Inp_InitializeObject((IUnknown *)di, 0) == 0) {
    return 0;
  }
  WriteLog("DirectInput8 の取得を試みます...");
  // After a failed Initialize, di still points at the released version 7 object.
  di = NULL;
  hr = CoCreateInstance(CLSID_DirectInput8, NULL, CLSCTX_INPROC_SERVER, IID_IDirectInput8A, &di);
  if (FAILED(hr)) return WriteLog("取得に失敗。");
  return Inp_InitializeObject((IUnknown *)di, 1);
}

// Version8 decides which type the stored object pointer is cast to, so it must be set together
// with DirectInput. Version 7 needs CreateDeviceEx to get the DirectInputDevice7 interface
// straight away, which has the polling and effect calls.
static HRESULT Inp_CreateDevice(REFGUID guid, Device **out) {
  *out = NULL;
  if (InputState.Version8) {
    IDirectInputDevice8A *d = NULL;
    HRESULT hr = ((IDirectInput8A *)InputState.DirectInput)->CreateDevice(guid, &d, NULL);
    *out = d;
    return hr;
  }
  return ((IDirectInput7A *)InputState.DirectInput)
      ->CreateDeviceEx(guid, IID_IDirectInputDevice7A, (void **)out, NULL);
}

/* ---- joypads ------------------------------------------------------------ */
static HRESULT Inp_SetAxisRange(Device *d, DWORD offset) {
  DIPROPRANGE r = {};
  r.diph.dwSize = sizeof(r);
  r.diph.dwHeaderSize = sizeof(r.diph);
  // The offset refers to the device's current data format, so SetDataFormat has to come first.
  r.diph.dwObj = offset;
  r.diph.dwHow = DIPH_BYOFFSET;
  r.lMin = -AXIS_LIMIT;
  r.lMax = AXIS_LIMIT;
  return d->SetProperty(DIPROP_RANGE, &r.diph);
}

// `how` decides how `obj` is read: an axis offset with DIPH_BYOFFSET, as for the dead zones, or 0
// with DIPH_DEVICE for the whole device, as for the keyboard buffer.
static HRESULT Inp_SetDword(Device *d, REFGUID prop, DWORD obj, DWORD how, DWORD value) {
  DIPROPDWORD p = {};
  p.diph.dwSize = sizeof(p);
  p.diph.dwHeaderSize = sizeof(p.diph);
  p.diph.dwObj = obj;
  p.diph.dwHow = how;
  p.dwData = value;
  return d->SetProperty(prop, &p.diph);
}

/* The two force-feedback effects on X and Y; either may stay missing. */
static void Inp_CreateEffects(Device *d, PadRecord *p) {
  DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
  LONG directions[2] = {0, 0};
  DIENVELOPE envelope = {sizeof(DIENVELOPE), 0, SINE_ATTACK_US, 0, SINE_FADE_US};
  DIPERIODIC periodic = {EFFECT_FULL, 0, 0, SINE_PERIOD_US};
  DIEFFECT e = {};
  e.dwSize = sizeof(e);
  // The axes are given as data format offsets, so this too relies on an earlier SetDataFormat.
  // DirectInput copies the parameters during CreateEffect, which is why pointers to locals are
  // enough.
  e.dwFlags = DIEFF_POLAR | DIEFF_OBJECTOFFSETS;
  e.dwDuration = INFINITE;
  e.dwGain = EFFECT_FULL;
  e.dwTriggerButton = DIEB_NOTRIGGER;
  e.cAxes = 2;
  e.rgdwAxes = axes;
  e.rglDirection = directions;
  e.lpEnvelope = &envelope;
  e.cbTypeSpecificParams = sizeof(periodic);
  e.lpvTypeSpecificParams = &periodic;
  IDirectInputEffect *sine = NULL;
  if (FAILED(d->CreateEffect(GUID_Sine, &e, &sine, NULL))) sine = NULL;
  p->SineEffect = sine;

  DICONSTANTFORCE constant = {EFFECT_FULL};
  // The structure is reused: axes, directions, gain and the infinite duration carry over from the
  // sine, while the coordinate system, envelope and type-specific part change.
  e.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
  e.lpEnvelope = NULL;
  e.cbTypeSpecificParams = sizeof(constant);
  e.lpvTypeSpecificParams = &constant;
  IDirectInputEffect *force = NULL;
  if (FAILED(d->CreateEffect(GUID_ConstantForce, &e, &force, NULL))) {
    force = NULL;
    WriteLog("周期的エフェクトの作成に失敗しました。\n");
  }
  p->ConstantEffect = force;
  p->VibrationPower = 0;
  p->VibrationDuration = EFFECT_FULL;
  p->VibrationElapsed = 0;
  p->VibrationLastTime = 0;
}

/* Sets up one joystick-type device; a failed step skips it with its line. */
static void Inp_AddPad(const DIDEVICEINSTANCEA *instance) {
  InputStateRecord *s = &InputState;
  // The slot is claimed only when PadCount goes up at the very end. If the third device fails,
  // PadCount stays 2 and the next device reuses slot 2. The caller makes sure that PadCount is
  // below MAX_PADS.
  PadRecord *p = &s->Pads[s->PadCount];
  WriteLog("入力装置を見つけました\n");
  Device *d;
  if (FAILED(Inp_CreateDevice(instance->guidInstance, &d)) || !d) {
    WriteLog("入力装置の取得に失敗しました\n");
    return;
  }
  DIDEVICEINSTANCEA info = {};
  // DirectInput uses dwSize to recognise the structure version and rejects the call without it.
  info.dwSize = sizeof(info);
  d->GetDeviceInfo(&info);
  // Clearing first and copying one byte less than the array leaves a final zero byte, so both
  // names are terminated for the log.
  memset(p, 0, sizeof(*p));
  memcpy(p->InstanceName, info.tszInstanceName, sizeof(p->InstanceName) - 1);
  memcpy(p->ProductName, info.tszProductName, sizeof(p->ProductName) - 1);
  IndentLog();
  WriteLogFormat("デバイスの登録名:%s", p->InstanceName);
  WriteLogFormat("デバイスの製品登録名:%s", p->ProductName);
  UnindentLog();

  const char *failure = NULL;
  // The steps run in order and stop at the first failure. The data format comes first because the
  // axis offsets depend on it; the exclusive level is what DirectInput requires for force
  // feedback.
  if (FAILED(d->SetDataFormat(&c_dfDIJoystick)))
    failure = "ジョイパッドデバイスではありませんでした、又は設定に失敗しました\n";
  else if (FAILED(d->SetCooperativeLevel(Inp_Window(), DISCL_EXCLUSIVE | DISCL_FOREGROUND)))
    failure = "ジョイパッドデバイスの協調レベルの設定に失敗しました\n";
  else if (FAILED(Inp_SetAxisRange(d, DIJOFS_X)))
    failure = "ジョイパッドデバイスのＸ軸関係の設定に失敗しました\n";
  else if (FAILED(Inp_SetAxisRange(d, DIJOFS_Y)))
    failure = "ジョイパッドデバイスのＹ軸関係の設定に失敗しました\n";
  if (!failure) {
    // Results for Z and Rz are ignored, here and for their dead zones, because a pad may lack
    // these axes. X and Y are required.
    Inp_SetAxisRange(d, DIJOFS_Z);
    Inp_SetAxisRange(d, DIJOFS_RZ);
    // 2500 in 1/10000 is a quarter of the way from centre to end. On a raw 0-65535 axis that is
    // 8192 steps either side of 32768, giving 24576 and 40960, the same edges Inp_ScaleJoyAxis
    // uses in the fallback.
    if (FAILED(Inp_SetDword(d, DIPROP_DEADZONE, DIJOFS_X, DIPH_BYOFFSET, AXIS_DEAD_ZONE)))
      failure = "ジョイパッドデバイスのＸ軸の無効ゾーンの設定に失敗しました\n";
    else if (FAILED(Inp_SetDword(d, DIPROP_DEADZONE, DIJOFS_Y, DIPH_BYOFFSET, AXIS_DEAD_ZONE)))
      failure = "ジョイパッドデバイスのＹ軸の無効ゾーンの設定に失敗しました\n";
  }
  // No effect or event exists yet, so releasing the device and clearing the slot undoes
  // everything.
  if (failure) {
    d->Release();
    memset(p, 0, sizeof(*p));
    WriteLog(failure);
    return;
  }
  Inp_SetDword(d, DIPROP_DEADZONE, DIJOFS_Z, DIPH_BYOFFSET, AXIS_DEAD_ZONE);
  Inp_SetDword(d, DIPROP_DEADZONE, DIJOFS_RZ, DIPH_BYOFFSET, AXIS_DEAD_ZONE);
  Inp_CreateEffects(d, p);

  // Manual reset: testing the event does not clear it, so it stays set until InpSys_ResetEvent.
  HANDLE event = CreateEventA(NULL, TRUE, FALSE, NULL);
  if (!event || !Inp_EventOk(d->SetEventNotification(event))) {
    /* Not registered: nothing of it may stay behind. */
    if (p->SineEffect) ((IDirectInputEffect *)p->SineEffect)->Release();
    if (p->ConstantEffect) ((IDirectInputEffect *)p->ConstantEffect)->Release();
    if (event) CloseHandle(event);
    d->Release();
    memset(p, 0, sizeof(*p));
    WriteLog("ジョイパッドイベントのセットアップが失敗しました\n");
    return;
  }
  // Acquiring comes last, since format, cooperation level and event cannot be changed on an
  // acquired device. A failure is tolerated: a foreground device cannot be acquired while the
  // window is in the background, and InpSys_Reacquire or InpSys_AcquirePad can try again.
  d->Acquire();
  p->Device = d;
  p->Event = event;
  s->PadCount++;
  WriteLog("ジョイパッドの追加は正常に終了しました\n");
}

static BOOL CALLBACK Inp_EnumPad(LPCDIDEVICEINSTANCEA instance, LPVOID) {
  if (InputState.PadCount >= MAX_PADS) return DIENUM_STOP;
  Inp_AddPad(instance);
  // Stopping as soon as the table is full spares a further callback; the test above keeps
  // Inp_AddPad from writing past the last slot.
  return InputState.PadCount >= MAX_PADS ? DIENUM_STOP : DIENUM_CONTINUE;
}

static void Inp_EnumeratePads(void) {
  WriteLog("ジョイパッドの初期化... \n");
  // Only the count is reset, so old records must have been released before, or their devices would
  // leak. If nothing is attached the count stays 0, which is no error.
  InputState.PadCount = 0;
  if (InputState.Version8)
    ((IDirectInput8A *)InputState.DirectInput)
        ->EnumDevices(JOYSTICK_DEVICE_TYPE, Inp_EnumPad, NULL, DIEDFL_ATTACHEDONLY);
  else
    ((IDirectInput7A *)InputState.DirectInput)
        ->EnumDevices(JOYSTICK_DEVICE_TYPE, Inp_EnumPad, NULL, DIEDFL_ATTACHEDONLY);
  WriteLog("ジョイパッドの初期化は正常に終了しました\n");
}

static void Inp_ReleasePads(void) {
  // Covers every slot rather than PadCount; cleared slots hold nulls and are passed over, so a
  // repeated call does nothing.
  for (int i = 0; i < MAX_PADS; i++) {
    PadRecord *p = &InputState.Pads[i];
    Device *d = (Device *)p->Device;
    if (d) {
      // Unacquire comes first because the notification cannot be changed while the device is
      // acquired. The event handle is closed only after the device has let go of it.
      d->Unacquire();
      d->SetEventNotification(NULL);
    }
    IDirectInputEffect *effects[2] = {(IDirectInputEffect *)p->SineEffect,
                                      (IDirectInputEffect *)p->ConstantEffect};
    for (IDirectInputEffect *e : effects)
      if (e) {
        e->Unload();
        e->Release();
      }
    if (d) d->Release();
    if (p->Event) CloseHandle((HANDLE)p->Event);
    memset(p, 0, sizeof(*p));
  }
  InputState.PadCount = 0;
}

/* ---- mouse and keyboard ------------------------------------------------- */
static void Inp_StartMouse(void) {
  WriteLog("マウスデバイスの初期化... ");
  Device *d;
  if (FAILED(Inp_CreateDevice(GUID_SysMouse, &d)) || !d)
    ExitWithError("マウスデバイスの取得に失敗しました");
  InputState.Mouse = d; /* from here shut-down releases it */
  if (FAILED(d->SetDataFormat(&c_dfDIMouse2)))
    ExitWithError("マウスデバイスのデータ形式の設定に失敗しました");
  // Non-exclusive background access leaves the normal Windows cursor working and allows reads
  // without focus. The mouse is not acquired here; InpSys_ReadMouse does that when its first read
  // fails.
  if (FAILED(d->SetCooperativeLevel(Inp_Window(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)))
    ExitWithError("マウスデバイスの協調レベルの設定に失敗しました");
  WriteLog("初期化成功\n");
}

/* 0, or 1 when the notification event could not be set up. */
static int Inp_StartKeyboard(void) {
  InputStateRecord *s = &InputState;
  int result = 0;
  WriteLog("キーボードデバイスの初期化... ");
  Device *d;
  if (FAILED(Inp_CreateDevice(GUID_SysKeyboard, &d)) || !d)
    ExitWithError("キーボードデバイスの取得に失敗しました");
  s->Keyboard = d;
  if (FAILED(d->SetDataFormat(&c_dfDIKeyboard)))
    ExitWithError("キーボードデバイスのデータ形式の設定に失敗しました");
  if (FAILED(d->SetCooperativeLevel(Inp_Window(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)))
    ExitWithError("キーボードデバイスの協調レベルの設定に失敗しました");
  // A failure is only logged, because InpSys_ReadKeyboard takes the immediate state and not the
  // buffered events.
  if (FAILED(Inp_SetDword(d, DIPROP_BUFFERSIZE, 0, DIPH_DEVICE, KEYBOARD_BUFFER_SIZE)))
    WriteLog("キーボードのプロパティ設定に失敗しました\n");
  HANDLE event = CreateEventA(NULL, TRUE, FALSE, NULL);
  if (!event || !Inp_EventOk(d->SetEventNotification(event))) {
    WriteLog("キーボードイベントのセットアップが失敗しました\n");
    /* The keyboard still works; it is read once per millisecond instead. */
    if (event) CloseHandle(event);
    event = NULL;
    result = 1;
  }
  s->KeyboardEvent = event;
  // The second attempt runs only if the first fails; the process ends when both do.
  if (FAILED(d->Acquire()) && FAILED(d->Acquire()))
    ExitWithError("キーボードデバイスの取得に失敗しました");
  WriteLog("初期化成功\n");
  return result;
}

int InpSys_StartDirectInput(void) {
  WriteLog("DirectInput関係初期化処理\n");
  IndentLog();
  if (Inp_CreateObject() < 0) {
    WriteLog("DirectInput を使用しません。\n");
    UnindentLog();
    // Leaves DirectInput null and Version8 0 for the caller to start the fallback from.
    Inp_ReleaseObject();
    return -1;
  }
  // Closes the indent that Inp_InitializeObject left open on success; the one opened at the top of
  // this function is closed at the end.
  UnindentLog();
  // The pads are acquired at foreground level during enumeration, so the window is raised
  // beforehand.
  BringWindowToTop(Inp_Window());
  PumpMessages();
  // Must precede enumeration, which restarts at slot 0 and overwrites the records.
  Inp_ReleasePads();
  Inp_EnumeratePads();
  Inp_StartMouse();
  int result = Inp_StartKeyboard();
  UnindentLog();
  WriteLog("DirectInput 関連の初期化は正常に終了しました\n");
  return result;
}

// Devices go before the object that created them. Each pointer is tested and then cleared, so this
// also copes with a start that stopped halfway, and with the fallback, where only the marker is
// removed.
void InpSys_EndDirectInput(void) {
  InputStateRecord *s = &InputState;
  Inp_ReleasePads();
  if (Device *k = Inp_Keyboard()) {
    k->Unacquire();
    k->SetEventNotification(NULL);
    k->Release();
  }
  if (s->KeyboardEvent) CloseHandle((HANDLE)s->KeyboardEvent);
  s->Keyboard = NULL;
  s->KeyboardEvent = NULL;
  if (Device *m = Inp_Mouse()) {
    m->Unacquire();
    m->Release();
  }
  s->Mouse = NULL;
  Inp_ReleaseObject();
}

void InpSys_Reacquire(int active) {
  // An active window takes the pads exclusively; an inactive one shares them and can still read
  // them in the background.
  DWORD level = active ? DISCL_EXCLUSIVE | DISCL_FOREGROUND : DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  for (int i = 0; i < InputState.PadCount; i++) {
    Device *d = Inp_Pad(i);
    if (!d) continue;
    // The cooperation level can only be changed while the device is not acquired.
    d->Unacquire();
    d->SetCooperativeLevel(Inp_Window(), level);
    d->Acquire();
  }
  // The keyboard keeps its background level and is merely acquired anew. The mouse is left out, as
  // its read re-acquires by itself.
  if (Device *k = Inp_Keyboard()) {
    k->Unacquire();
    k->Acquire();
  }
}

/* ---- DirectInput reads -------------------------------------------------- */
int InpSys_ReadKeyboard(uint8_t keys[KEY_STATE_SIZE]) {
  Device *k = Inp_Keyboard();
  // The size must equal that of the data format, 256 bytes for c_dfDIKeyboard. A lost device is
  // not re-acquired here; that is left to InpSys_AcquireKeyboard.
  return k && SUCCEEDED(k->GetDeviceState(KEY_STATE_SIZE, keys)) ? 0 : -1;
}

int InpSys_AcquireKeyboard(void) {
  Device *k = Inp_Keyboard();
  return k && SUCCEEDED(k->Acquire()) ? 0 : -1;
}

int InpSys_ReadMouse(uint8_t buttons[MOUSE_BUTTON_COUNT]) {
  Device *m = Inp_Mouse();
  if (!m) return -1;
  DIMOUSESTATE2 state;
  // If the first read fails, the device is acquired and read once more; -1 means that the acquire
  // or the second read failed too, and `buttons` is then untouched.
  if (FAILED(m->GetDeviceState(sizeof(state), &state)) &&
      (FAILED(m->Acquire()) || FAILED(m->GetDeviceState(sizeof(state), &state))))
    return -1;
  memcpy(buttons, state.rgbButtons, MOUSE_BUTTON_COUNT);
  return 0;
}

int InpSys_ReadPad(int pad, PadJoyState *out) {
  Device *d = Inp_Pad(pad);
  if (!d) return -1;
  // The result is ignored because devices that need no polling accept the call without effect, and
  // a lost device shows up in GetDeviceState. The 80 bytes of PadJoyState match c_dfDIJoystick.
  d->Poll();
  return SUCCEEDED(d->GetDeviceState(sizeof(*out), out)) ? 0 : -1;
}

int InpSys_AcquirePad(int pad) {
  Device *d = Inp_Pad(pad);
  return d && SUCCEEDED(d->Acquire()) ? 0 : -1;
}

int InpSys_EventIsSet(void *event) {
  // A zero timeout tests the event without blocking. A null event reads as not set, which is the
  // case after a failed keyboard event setup.
  return event && WaitForSingleObject((HANDLE)event, 0) == WAIT_OBJECT_0;
}

void InpSys_ResetEvent(void *event) {
  if (event) ResetEvent((HANDLE)event);
}

/* ---- Win32 state -------------------------------------------------------- */
int InpSys_VirtualKeyState(uint8_t vkState[KEY_STATE_SIZE]) {
  // GetKeyboardState reports the calling thread's view, which advances as that thread takes
  // keyboard messages from its queue.
  return GetKeyboardState(vkState) ? 0 : -1;
}

int InpSys_CountJoysticks(int hasZAndR[MAX_PADS]) {
  int found = 0;
  for (UINT id = 0; id < MAX_PADS; id++) {
    JOYCAPSA caps;
    // Counting ends at the first gap: with joysticks at ids 0 and 2, the result is 1. Entries of
    // hasZAndR from the failing id on are not written.
    if (joyGetDevCapsA(id, &caps, sizeof(caps)) != JOYERR_NOERROR) break;
    hasZAndR[id] = (caps.wCaps & JOYCAPS_HASZ) && (caps.wCaps & JOYCAPS_HASR);
    found++;
  }
  return found;
}

int InpSys_ReadJoystick(int id, JoyRawState *out) {
  JOYINFOEX info = {};
  info.dwSize = sizeof(info);
  // Requests all axes and buttons. The values stay raw here; Inp_PadStateFromRaw scales them.
  info.dwFlags = JOY_RETURNALL;
  if (joyGetPosEx((UINT)id, &info) != JOYERR_NOERROR) return -1;
  out->X = info.dwXpos;
  out->Y = info.dwYpos;
  out->Z = info.dwZpos;
  out->R = info.dwRpos;
  out->ButtonMask = info.dwButtons;
  return 0;
}

void InpSys_CursorPosition(int *x, int *y) {
  // Starts at 0,0 so that a failing GetCursorPos still yields defined values. These are desktop
  // coordinates, which Inp_CursorToClient converts.
  POINT p = {0, 0};
  GetCursorPos(&p);
  *x = p.x;
  *y = p.y;
}
