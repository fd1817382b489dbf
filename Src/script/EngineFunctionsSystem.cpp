// The log and the console, programs, settings, the registry, sound, the CD player and the
// vector helpers.
#include "script/EngineFunctions.h"

namespace {

constexpr EngineFunction kFunctions[] = {
    {"print", nullptr, {kRest}},
    {"print_debug", nullptr, {}},
    {"console", nullptr, {kRest}},
    {"WinExec", nullptr, {kText}},
    {"Restart", nullptr, {}},
    {"MemStat", nullptr, {}},
    {"GetSetting", nullptr, {OptText("")}},
    {"SetSetting", nullptr, {OptText(""), OptText(""), Opt(0)}},
    {"ReadRegistry", nullptr, {kNoText}},
    {"WriteRegistry", nullptr, {kNoText, kNoText}},
    {"EnableOpenAL", nullptr, {}},
    {"SetMasterVolume", nullptr, {Opt(1)}},
    {"SetCDVolume", nullptr, {Opt(1)}},
    {"CD_Reset", nullptr, {}},
    {"CD_Stop", nullptr, {}},
    // Two names of one function.
    {"CD_Pause", nullptr, {}},
    {"CD_Resume", nullptr, {}},
    {"CD_Play", nullptr, {Opt(1)}},
    {"CD_IsPlaying", nullptr, {}},
    {"CD_GetNumberOfTracks", nullptr, {}},
    {"CD_GetTrackLength", nullptr, {Opt(1)}},
    {"Normalize", nullptr, {Opt(0), Opt(0), Opt(0)}},
    {"VectorLength", nullptr, {Opt(0), Opt(0), Opt(0)}},
    {"Vector2Angle", nullptr, {Opt(0), Opt(0), Opt(0)}},
    {"AddVectors", nullptr, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"SubVectors", nullptr, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"DotProduct", nullptr, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"CrossProduct", nullptr, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"MirrorVector", nullptr, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"MulVector", nullptr, {Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"DivVector", nullptr, {Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"RotateVector", nullptr, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
};

}  // namespace

std::span<const EngineFunction> SystemFunctions() { return kFunctions; }
