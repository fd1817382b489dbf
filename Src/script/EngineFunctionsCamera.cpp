// Camera and projection, screen items, input, text layout, video modes and time.
#include "script/EngineFunctions.h"

namespace {

constexpr EngineFunction kFunctions[] = {
    {"LookAt", nullptr, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"SetFOVAndClipPlanes", nullptr, {Opt(60), Opt(5), Opt(20000)}},
    {"SetFog", nullptr, {Opt(1), Opt(5), Opt(20000), Opt(1), Opt(255), Opt(255), Opt(255)}},
    {"SetBGColor", nullptr, {Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"SetGamma", nullptr, {Opt(0)}},
    {"ScrSize", nullptr, {}},
    // Width and height default to the viewport's.
    {"ScrClip", nullptr, {Opt(0), Opt(0), kLate, kLate}},
    {"ScrRect",
     nullptr,
     {OptText(""), Opt(0), Opt(0), kLate, kLate, Opt(1), Opt(255), Opt(255), Opt(255), Opt(255), Opt(0), Opt(0),
      Opt(1), Opt(1), Opt(0)}},
    // The point defaults to the viewport's centre.
    {"ScrVector", nullptr, {kLate, kLate}},
    {"ScrPos", nullptr, {}},
    {"ShowGUI", nullptr, {Opt(0)}},
    {"GetMouseDelta", nullptr, {}},
    {"GetMousePos", nullptr, {}},
    {"GetMouseButtons", nullptr, {}},
    {"SetCombo", nullptr, {OptText("~"), Opt(0)}},
    // Two names of one function.
    {"GetComboStatus", nullptr, {OptText("~")}},
    {"ComboDown", nullptr, {OptText("~")}},
    {"GetKeyName", nullptr, {Opt(0)}},
    {"SetKeyName", nullptr, {Opt(0), OptText("")}},
    {"GetLine", nullptr, {OptText(""), Opt(0), Opt(1), Opt(1)}},
    {"EnumVideoModes", nullptr, {OptText("")}},
    {"GetTime", nullptr, {}},
    {"GetDT", nullptr, {}},
    {"Pause", nullptr, {}},
    {"Resume", nullptr, {}},
    {"IsPaused", nullptr, {}},
};

}  // namespace

std::span<const EngineFunction> CameraFunctions() { return kFunctions; }
