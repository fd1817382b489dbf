// Models, animation, particle sources and the frame's lights and flares.
#include "script/EngineFunctions.h"

namespace {

constexpr ArgSpec kBone = OptText("Bip01 Head");
constexpr ArgSpec kNoWord = OptText("");

constexpr EngineFunction kFunctions[] = {
    {"SetTemplate", nullptr, {kObj, kUndefined}},
    {"GetTemplate", nullptr, {kObj}},
    {"SetAnimation", nullptr, {kObj, OptText("idle")}},
    {"GetAnimation", nullptr, {kObj}},
    {"FindAnimation", nullptr, {kObj, OptText("idle")}},
    {"SetAnimationByID", nullptr, {kObj, Opt(0)}},
    {"GetAnimationID", nullptr, {kObj}},
    {"SetFrame", nullptr, {kObj, Opt(0)}},
    {"GetFrame", nullptr, {kObj}},
    {"GetPrevFrame", nullptr, {kObj}},
    {"GetNumberOfFrames", nullptr, {kObj}},
    {"EnableClipDistance", nullptr, {kObj, Opt(1)}},
    {"SetClipFactor", nullptr, {kObj, Opt(1)}},
    {"SetLODThresold", nullptr, {kObj, Opt(0)}},
    {"GetLODThresold", nullptr, {kObj}},
    {"GetHelper", nullptr, {kObj, OptText("Point01"), Opt(0)}},
    {"GetHelperById", nullptr, {kObj, Opt(-1), Opt(0)}},
    {"GetBoneCenter", nullptr, {kObj, kBone, Opt(0), Opt(0), Opt(0)}},
    {"AddBoneTrans",
     nullptr,
     {kObj, kBone, Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(1), Opt(1), Opt(1)}},
    {"AddRecalcHierarchy", nullptr, {kObj, kBone, kBone}},
    {"SetColor", nullptr, {kObj, Opt(255), Opt(255), Opt(255), Opt(255)}},
    {"SetSkin", nullptr, {kObj, Opt(0)}},
    // Changes nothing: no object answers the road-network query.
    {"SetReflectivity", nullptr, {kObj, Opt(255), Opt(255), Opt(255), Opt(255)}},
    {"GenNormals", nullptr, {kObj, Opt(0)}},
    {"UseStaticBuffers", nullptr, {kObj, Opt(0)}},
    {"DispCaust", nullptr, {kObj, Opt(0)}},
    {"DispRefl", nullptr, {kObj, Opt(0)}},
    {"DispBump", nullptr, {kObj, Opt(0)}},
    {"VertexShader", nullptr, {kObj, kNoWord, kNoWord, kNoWord, kNoWord, kNoWord}},
    {"RemoveAllParticles", nullptr, {kObj}},
    {"SetChargeParams", nullptr, {kObj, Opt(0), Opt(10), Opt(10)}},
    {"SetTraceParams", nullptr, {kObj, Opt(0), kNoWord, Opt(2), Opt(0)}},
    {"SetCreationFunction", nullptr, {kObj, kNoWord}},
    {"SetUpdateFunction", nullptr, {kObj, kNoWord}},
    {"GetUpdateFunction", nullptr, {kObj}},
    {"AddLight", nullptr, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(255), Opt(255), Opt(255), Opt(1), Opt(0)}},
    {"AddFlare",
     nullptr,
     {Opt(0), Opt(0), Opt(0), Opt(0), kNoWord, Opt(0), Opt(0), Opt(255), Opt(255), Opt(255), Opt(255)}},
};

}  // namespace

std::span<const EngineFunction> ModelFunctions() { return kFunctions; }
