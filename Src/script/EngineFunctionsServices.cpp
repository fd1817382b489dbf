// Keyword commands (materials, weather, water, sky, windows) and the services of other
// subsystems: traffic, effects, the floor grid and its editor, constrained particles.
#include "script/EngineFunctions.h"

namespace {

constexpr EngineFunction kFunctions[] = {
    // Each command word reads its own further arguments.
    {"Material", nullptr, {kText, kText, kRest}},
    {"Weather", nullptr, {kText, kRest}},
    {"Water", nullptr, {kText, kRest}},
    {"SkyDome", nullptr, {kText, kRest}},
    {"Window", nullptr, {kText, kText}},
    {"TrafficBegin", nullptr, {}},
    {"TrafficEnd", nullptr, {}},
    {"TrafficMember", nullptr, {kRest}},
    // These two change nothing: no object answers the road-network query.
    {"TrafficNetwork", nullptr, {kObj}},
    {"SetRoadNetwork", nullptr, {kObj, kObj}},
    {"SpawnPapers", nullptr, {}},
    {"InsertFlock", nullptr, {}},
    {"InsertMovableTris", nullptr, {}},
    {"InsertTreeCollider", nullptr, {}},
    {"AddGrid", nullptr, {kNum, kNum, kNum, kNum, kNum, kNum, kText, kText}},
    {"CreateGridEditor", nullptr, {}},
    {"AddEditorCategory", nullptr, {kText}},
    {"AddObjectInEditorCategory", nullptr, {kText, kText}},
    {"EditorCmd", nullptr, {kText}},
    {"CP_enable", nullptr, {kObj, Opt(0)}},
    // The time step defaults to the scene's smoothed frame time.
    {"CP_iterate", nullptr, {kObj, kLate}},
    {"CP_addParticle", nullptr, {kObj, kUndefined, Opt(0), Opt(0), Opt(0), Opt(1), Opt(1)}},
    {"CP_addConstraint", nullptr, {kObj, kUndefined, kUndefined, kUndefined, Opt(100)}},
    {"CP_addSoftConstraint", nullptr, {kObj, kUndefined, kUndefined, kUndefined, Opt(100)}},
    {"CP_addBone",
     nullptr,
     {kObj, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, Opt(0)}},
    {"CP_assignVertices", nullptr, {kObj, kUndefined, kUndefined}},
    // The other object is kept by its handle.
    {"CP_addCollisionObject", nullptr, {kObj, kObj}},
    {"CP_move", nullptr, {kObj, kUndefined, Opt(0), Opt(0), Opt(0)}},
    {"CP_accelerate", nullptr, {kObj, kUndefined, Opt(0), Opt(0), Opt(0)}},
    {"CP_setInvMass", nullptr, {kObj, kUndefined, Opt(1)}},
    {"CP_setFriction", nullptr, {kObj, kUndefined, Opt(0)}},
    {"CP_setGravity", nullptr, {kObj, Opt(0), Opt(0), Opt(0)}},
    {"CP_getDist", nullptr, {kObj, kUndefined, kUndefined}},
    {"CP_getPos", nullptr, {kObj, kUndefined}},
};

}  // namespace

std::span<const EngineFunction> ServiceFunctions() { return kFunctions; }
