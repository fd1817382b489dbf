// Creating, finding, naming, flagging and describing scene objects.
#include <limits>

#include "script/EngineFunctions.h"

namespace {

constexpr double kLargestFloat = std::numeric_limits<float>::max();

constexpr EngineFunction kFunctions[] = {
    {"InsertObject", nullptr, {kText, Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(1), Opt(1), Opt(1)}},
    {"ClassForName", nullptr, {kNoText, kNoText}},
    {"FindObject", nullptr, {kUndefined}},
    {"NumObjects", nullptr, {}},
    {"ObjectAtIdx", nullptr, {Opt(0)}},
    {"SameObjects", nullptr, {kObj, kObj}},
    {"ClassID", nullptr, {kObj}},
    {"GetDist", nullptr, {kObj, kObj, Opt(0)}},
    {"Destroy", nullptr, {kObj}},
    {"Reset", nullptr, {kObj}},
    {"Cmd", nullptr, {kObj, kNoText}},
    {"SetAsStatic", nullptr, {kObj}},
    {"GetGameplay", nullptr, {}},
    {"SetName", nullptr, {kObj, OptText("")}},
    {"GetName", nullptr, {kObj}},
    {"SetRenderable", nullptr, {kObj, Opt(1)}},
    {"SetUpdatable", nullptr, {kObj, Opt(1)}},
    {"SetSupportPauseMode", nullptr, {kObj, Opt(1)}},
    {"GetRenderable", nullptr, {kObj}},
    {"GetUpdatable", nullptr, {kObj}},
    {"IsSupportPauseMode", nullptr, {kObj}},
    {"GetVisible", nullptr, {kObj}},
    {"SetNumber", nullptr, {kObj, OptText("arg"), Opt(0)}},
    {"GetNumber", nullptr, {kObj, OptText("arg")}},
    {"SetString", nullptr, {kObj, OptText("arg"), OptText("value")}},
    {"GetString", nullptr, {kObj, OptText("arg")}},
    {"SetVector", nullptr, {kObj, OptText("arg"), Opt(0), Opt(0), Opt(0)}},
    {"GetVector", nullptr, {kObj, OptText("arg")}},
    {"InsertShadowCoverage", nullptr, {}},
    {"InsertParticleSource",
     nullptr,
     {kText, Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(1), Opt(1), Opt(1), Opt(0), Opt(kLargestFloat),
      Opt(kLargestFloat)}},
};

}  // namespace

std::span<const EngineFunction> ObjectFunctions() { return kFunctions; }
