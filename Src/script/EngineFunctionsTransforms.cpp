// Object matrices, hierarchies and collision queries.
#include "script/EngineFunctions.h"

namespace {

constexpr EngineFunction kFunctions[] = {
    {"SetPosition", nullptr, {kObj, Opt(0), Opt(0), Opt(0)}},
    {"GetPosition", nullptr, {kObj}},
    {"SetScale", nullptr, {kObj, Opt(0), Opt(0), Opt(0)}},
    {"GetScale", nullptr, {kObj}},
    {"SetEulerRotation", nullptr, {kObj, Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    // Does nothing, whatever it is given.
    {"GetEulerRotation", nullptr, {kRest}},
    {"CopyTransform", nullptr, {kObj, kObj}},
    {"TransPt", nullptr, {kObj, Opt(0), Opt(0), Opt(0)}},
    {"TransDir", nullptr, {kObj, Opt(0), Opt(0), Opt(0)}},
    {"GetBox", nullptr, {kObj}},
    {"GetRadius", nullptr, {kObj}},
    {"SetParent", nullptr, {kObj, kObj}},
    {"GetParent", nullptr, {kObj}},
    {"LinkWithBone", nullptr, {kObj, OptText("")}},
    {"Unlink", nullptr, {kObj}},
    {"RecalcTransform", nullptr, {kObj}},
    {"IntersectLine", nullptr, {kObj, Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"MoveBody", nullptr, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0.125)}},
    {"GetSpeed", nullptr, {kObj}},
    {"GetHitDepth", nullptr, {kObj}},
};

}  // namespace

std::span<const EngineFunction> TransformFunctions() { return kFunctions; }
