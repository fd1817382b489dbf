// The log and the console, programs, settings, the registry, sound, the CD player and the
// vector helpers.
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CApp.h"
#include "core/CConsole.h"
#include "core/CSoundManager.h"
#include "core/CVolumeMixer.h"
#include "core/MathHelpers.h"
#include "core/Matrix3.h"
#include "core/Vec3.h"
#include "core/qorScene.h"
#include "platform/win32/ProgramLaunch.h"
#include "platform/win32/Registry.h"
#include "platform/win32/LastError.h"
#include "render/CVBManager.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/ScriptBounds.h"

namespace {

constexpr size_t kJoinedTextSize = 4096;
constexpr const char* kRegistryKey = "Software\\Varnelgames\\Drokhan";
constexpr int kRegistryAttempts = 10;
constexpr DWORD kRegistryValueSize = 128;

// --- The log and the console.

// Every argument through the script's own tostring, joined without separator and cut at 4095
// characters. A tostring that gives no text adds nothing. The buffer is plain memory: tostring
// is script code and may raise an error.
void joinArguments(EngineCall& call, char (&text)[kJoinedTextSize]) {
  lua_State* state = call.GetState();
  text[0] = '\0';
  size_t used = 0;
  lua_getglobal(state, "tostring");
  for (int i = 1; i <= call.Count(); ++i) {
    lua_pushvalue(state, -1);
    lua_pushvalue(state, i);
    lua_call(state, 1, 1);
    size_t length = 0;
    const char* part = lua_tolstring(state, -1, &length);
    if (part) {
      length = std::min(strnlen(part, length), kJoinedTextSize - 1 - used);
      std::memcpy(text + used, part, length);
      used += length;
      text[used] = '\0';
    }
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
}

CConsole* sceneConsole() {
  qorScene* scene = qorScene::GetInstance();
  return scene ? scene->GetConsole() : nullptr;
}

// Nothing to print still prints a line: an empty message alone would add none.
void Print(EngineCall& call) {
  CConsole* console = sceneConsole();
  if (!console) return;
  char text[kJoinedTextSize];
  joinArguments(call, text);
  LogMessage(console, "%s", text[0] ? text : "\n");
}

// Where the calling script function stands. Called straight from the engine (as an event), it
// has no caller to describe and logs nothing.
void PrintDebug(EngineCall& call) {
  CConsole* console = sceneConsole();
  lua_Debug record{};
  if (!console || !lua_getstack(call.GetState(), 1, &record)) return;
  lua_getinfo(call.GetState(), "nSl", &record);
  LogMessage(console, "line: %d", record.currentline);
  LogMessage(console, "linedefined: %d", record.linedefined);
  LogMessage(console, "func: (%s) %s", record.namewhat ? record.namewhat : "", record.name ? record.name : "");
  LogMessage(console, "short_src: (%s)", record.short_src);
}

void Console(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  char text[kJoinedTextSize];
  joinArguments(call, text);
  scene->GetConsole()->Execute(text, true, scene);
}

// --- Programs.

void StartProgram(EngineCall& call) {
  if (qorScene::GetInstance()) WinExec(call.Text(1), SW_HIDE);
}

void Restart(EngineCall&) {
  CApp* app = CApp::GetInstance();
  if (qorScene::GetInstance() && app) app->RequestRestart();
}

void MemStat(EngineCall&) {
  qorScene* scene = qorScene::GetInstance();
  if (scene && scene->GetVBManager()) scene->GetVBManager()->LogStats(scene);
}

// --- Settings.

void GetSetting(EngineCall& call) {
  if (qorScene* scene = qorScene::GetInstance()) call.PushText(scene->GetSetting(call.Text(1)));
}

// A nameless setting would only write a "=value" line into the file.
void SetSetting(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene || call.TextLength(1) == 0) return;
  if (!ScriptMayMake(scene, ScriptBound::kNameLength, std::max(call.TextLength(1), call.TextLength(2))) ||
      !ScriptMayMake(scene, ScriptBound::kSettings, scene->HasSetting(call.Text(1)) ? 0 : 1))
    return;
  scene->SetSetting(call.Text(1), call.Text(2));
  if (call.Number(3) > 0.0) scene->WriteSetting("OPTIONS", call.Text(1), call.Text(2));
}

// --- The game's registry key. A value that does not fit 127 characters reads as missing.

// The text up to its terminator, or up to the end of data stored without one.
bool queryRegistry(const char* valueName, char (&data)[kRegistryValueSize], size_t* length) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = kRegistryValueSize;
  LSTATUS status = RegQueryValueEx(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return false;
  *length = strnlen(data, std::min<DWORD>(size, kRegistryValueSize));
  return true;
}

bool setRegistry(const char* valueName, const char* text) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                     &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LSTATUS status = RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                 static_cast<DWORD>(std::strlen(text) + 1));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

void ReadRegistry(EngineCall& call) {
  if (!qorScene::GetInstance()) return;
  char data[kRegistryValueSize];
  size_t length = 0;
  for (int attempt = 0; attempt < kRegistryAttempts; ++attempt) {
    if (queryRegistry(call.Text(1), data, &length)) return call.PushText(data, length);
  }
}

void WriteRegistry(EngineCall& call) {
  if (!qorScene::GetInstance() || !call.Text(2)) return;
  for (int attempt = 0; attempt < kRegistryAttempts; ++attempt) {
    if (setRegistry(call.Text(1), call.Text(2))) return;
  }
}

// --- Sound and the CD player.

void EnableOpenAL(EngineCall& call) {
  if (qorScene::GetInstance()) call.PushObject(CSoundManager::Enable());
}

void SetMasterVolume(EngineCall& call) {
  if (qorScene::GetInstance()) CVolumeMixer::GetInstance().SetMasterVolume(static_cast<float>(call.Number(1)));
}

void SetCDVolume(EngineCall& call) {
  if (qorScene::GetInstance()) CVolumeMixer::GetInstance().SetCDVolume(static_cast<float>(call.Number(1)));
}

CCDPlayer* cdPlayer() {
  qorScene* scene = qorScene::GetInstance();
  return scene ? &scene->GetCDAudio() : nullptr;
}

void CDReset(EngineCall&) {
  if (CCDPlayer* player = cdPlayer()) player->Reset();
}

void CDStop(EngineCall&) {
  if (CCDPlayer* player = cdPlayer()) player->Stop();
}

void CDPause(EngineCall&) {
  if (CCDPlayer* player = cdPlayer()) player->Pause();
}

void CDPlay(EngineCall& call) {
  if (CCDPlayer* player = cdPlayer()) call.PushNumber(player->Play(call.Int(1)));
}

void CDIsPlaying(EngineCall& call) {
  if (cdPlayer()) call.PushNumber(0);
}

void CDGetNumberOfTracks(EngineCall& call) {
  if (CCDPlayer* player = cdPlayer()) call.PushNumber(player->GetNumberOfTracks());
}

void CDGetTrackLength(EngineCall& call) {
  if (CCDPlayer* player = cdPlayer()) call.PushNumber(player->GetTrackLength(call.Int(1)));
}

// --- Vector helpers: plain numbers in single precision; no scene needed.

float scalar(const EngineCall& call, int position) { return static_cast<float>(call.Number(position)); }

void Normalize(EngineCall& call) { call.PushVector(call.Vector(1).Normalized()); }

void VectorLength(EngineCall& call) { call.PushNumber(call.Vector(1).Length()); }

void AddVectors(EngineCall& call) { call.PushVector(call.Vector(1) + call.Vector(4)); }

void SubVectors(EngineCall& call) { call.PushVector(call.Vector(1) - call.Vector(4)); }

void DotProduct(EngineCall& call) { call.PushNumber(Vec3Dot(call.Vector(1), call.Vector(4))); }

void CrossProduct(EngineCall& call) {
  Vec3 cross;
  call.PushVector(*Vec3Cross(&cross, call.Vector(1), call.Vector(4)));
}

// The normal is taken as given, not normalised.
void MirrorVector(EngineCall& call) {
  Vec3 normal = call.Vector(1), v = call.Vector(4);
  call.PushVector(v - normal * (2.0f * Vec3Dot(normal, v)));
}

void MulVector(EngineCall& call) { call.PushVector(call.Vector(1) * scalar(call, 4)); }

// Dividing by next to nothing leaves the vector as it was.
void DivVector(EngineCall& call) {
  Vec3 v = call.Vector(1);
  float divisor = scalar(call, 4);
  call.PushVector(std::fabs(divisor) < 0.00001f ? v : v * (1.0f / divisor));
}

void RotateVector(EngineCall& call) {
  Matrix3 rotation;
  rotation.RotateY(scalar(call, 5));
  rotation.RotateX(scalar(call, 4));
  rotation.RotateZ(scalar(call, 6));
  call.PushVector(call.Vector(1).TransformMatrix3(rotation));
}

// The heading of a unit direction in the horizontal plane, between 3/4 and 11/4 of pi; callers
// wrap it themselves.
float vectorToAngle(float x, float z) {
  if (std::fabs(x) < std::fabs(z)) {
    float t = std::atan(x / z);
    return z >= 0.0f ? kTwoPi - t : kTwoPi - (t + kPi);
  }
  float t = -std::atan(z / x) - kHalfPi;
  if (x > 0.0f) t += kPi;
  return kTwoPi - t;
}

// Too short a horizontal part has no heading: 0.
void Vector2Angle(EngineCall& call) {
  float x = scalar(call, 1), z = scalar(call, 3);
  float h = std::sqrt(x * x + z * z);
  call.PushNumber(h < 0.1f ? 0.0f : vectorToAngle(x / h, z / h));
}

constexpr EngineFunction kFunctions[] = {
    {"print", Print, {kRest}},
    {"print_debug", PrintDebug, {}},
    {"console", Console, {kRest}, kReachConsole},
    {"WinExec", StartProgram, {kText}, kReachProgram},
    {"Restart", Restart, {}},
    {"MemStat", MemStat, {}},
    {"GetSetting", GetSetting, {OptText("")}},
    {"SetSetting", SetSetting, {OptText(""), OptText(""), Opt(0)}, kReachSettingsFile},
    {"ReadRegistry", ReadRegistry, {kNoText}, kReachRegistry},
    {"WriteRegistry", WriteRegistry, {kNoText, kNoText}, kReachRegistry},
    {"EnableOpenAL", EnableOpenAL, {}},
    {"SetMasterVolume", SetMasterVolume, {Opt(1)}},
    {"SetCDVolume", SetCDVolume, {Opt(1)}},
    {"CD_Reset", CDReset, {}},
    {"CD_Stop", CDStop, {}},
    // Two names of one function.
    {"CD_Pause", CDPause, {}},
    {"CD_Resume", CDPause, {}},
    {"CD_Play", CDPlay, {Opt(1)}},
    {"CD_IsPlaying", CDIsPlaying, {}},
    {"CD_GetNumberOfTracks", CDGetNumberOfTracks, {}},
    {"CD_GetTrackLength", CDGetTrackLength, {Opt(1)}},
    {"Normalize", Normalize, {Opt(0), Opt(0), Opt(0)}},
    {"VectorLength", VectorLength, {Opt(0), Opt(0), Opt(0)}},
    {"Vector2Angle", Vector2Angle, {Opt(0), Opt(0), Opt(0)}},
    {"AddVectors", AddVectors, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"SubVectors", SubVectors, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"DotProduct", DotProduct, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"CrossProduct", CrossProduct, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"MirrorVector", MirrorVector, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"MulVector", MulVector, {Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"DivVector", DivVector, {Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"RotateVector", RotateVector, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
};

const EngineFunctionFamily kFamily(kFunctions);

}  // namespace
