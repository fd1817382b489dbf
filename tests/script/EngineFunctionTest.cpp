/*
 * Checks how Lua scripts reach the engine: the table of callable functions, the shared reading of
 * their arguments, and the number handles by which scripts name scene objects. Most tests run a
 * Lua chunk through the fixture's host, then compare its status and the globals it set. Two small
 * functions defined here, one echoing its arguments and one without a handler, are registered by
 * the tests that need them. Later tests lean on the echo giving one result more when its first
 * argument names a live object. The handle tests at the end call the conversions directly, with no
 * script host.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <set>

#include "core/ObjectHandle.h"
#include "script/EngineCall.h"
#include "ScriptTestUtil.h"

namespace {

using EngineFunctionTest = ScriptTest;

// The script interface as scripts know it.
const char* const kEngineFunctionNames[] = {
    "InsertObject", "ClassForName", "FindObject", "NumObjects", "ObjectAtIdx", "SameObjects", "ClassID",
    "GetDist", "Destroy", "Reset", "Cmd", "SetAsStatic", "GetGameplay", "SetName", "GetName", "SetRenderable",
    "SetUpdatable", "SetSupportPauseMode", "GetRenderable", "GetUpdatable", "IsSupportPauseMode", "GetVisible",
    "SetNumber", "GetNumber", "SetString", "GetString", "SetVector", "GetVector", "InsertShadowCoverage",
    "InsertParticleSource", "SetPosition", "GetPosition", "SetScale", "GetScale", "SetEulerRotation",
    "GetEulerRotation", "CopyTransform", "TransPt", "TransDir", "GetBox", "GetRadius", "SetParent", "GetParent",
    "LinkWithBone", "Unlink", "RecalcTransform", "IntersectLine", "MoveBody", "GetSpeed", "GetHitDepth",
    "SetTemplate", "GetTemplate", "SetAnimation", "GetAnimation", "FindAnimation", "SetAnimationByID",
    "GetAnimationID", "SetFrame", "GetFrame", "GetPrevFrame", "GetNumberOfFrames", "EnableClipDistance",
    "SetClipFactor", "SetLODThresold", "GetLODThresold", "GetHelper", "GetHelperById", "GetBoneCenter",
    "AddBoneTrans", "AddRecalcHierarchy", "SetColor", "SetSkin", "SetReflectivity", "GenNormals",
    "UseStaticBuffers", "DispCaust", "DispRefl", "DispBump", "VertexShader", "RemoveAllParticles",
    "SetChargeParams", "SetTraceParams", "SetCreationFunction", "SetUpdateFunction", "GetUpdateFunction",
    "AddLight", "AddFlare", "LookAt", "SetFOVAndClipPlanes", "SetFog", "SetBGColor", "SetGamma", "ScrSize",
    "ScrClip", "ScrRect", "ScrVector", "ScrPos", "ShowGUI", "GetMouseDelta", "GetMousePos", "GetMouseButtons",
    "SetCombo", "GetComboStatus", "ComboDown", "GetKeyName", "SetKeyName", "GetLine", "EnumVideoModes",
    "GetTime", "GetDT", "Pause", "Resume", "IsPaused", "print", "print_debug", "console", "WinExec", "Restart",
    "MemStat", "GetSetting", "SetSetting", "ReadRegistry", "WriteRegistry", "EnableOpenAL", "SetMasterVolume",
    "SetCDVolume", "CD_Reset", "CD_Stop", "CD_Pause", "CD_Resume", "CD_Play", "CD_IsPlaying",
    "CD_GetNumberOfTracks", "CD_GetTrackLength", "Normalize", "VectorLength", "Vector2Angle", "AddVectors",
    "SubVectors", "DotProduct", "CrossProduct", "MirrorVector", "MulVector", "DivVector", "RotateVector",
    "Material", "Weather", "Water", "SkyDome", "Window", "TrafficBegin", "TrafficEnd", "TrafficMember",
    "TrafficNetwork", "SetRoadNetwork", "SpawnPapers", "InsertFlock", "InsertMovableTris", "InsertTreeCollider",
    "AddGrid", "CreateGridEditor", "AddEditorCategory", "AddObjectInEditorCategory", "EditorCmd", "CP_enable",
    "CP_iterate", "CP_addParticle", "CP_addConstraint", "CP_addSoftConstraint", "CP_addBone",
    "CP_assignVertices", "CP_addCollisionObject", "CP_move", "CP_accelerate", "CP_setInvMass", "CP_setFriction",
    "CP_setGravity", "CP_getDist", "CP_getPos",
};

// The list and the table have the same size, and the set proves that no two names share an entry.
// Together these mean that the list covers the whole table, so a function added to the engine must
// be added to the list and to all three counts.
TEST_F(EngineFunctionTest, EveryNameIsAnEngineFunctionOfItsOwn) {
  EXPECT_EQ(std::size(kEngineFunctionNames), 179u);
  EXPECT_EQ(CountEngineFunctions(), 179u);
  std::set<const EngineFunction*> entries;
  for (const char* name : kEngineFunctionNames) {
    const EngineFunction* entry = EngineEntry(host->GetState(), name);
    // Asserted rather than expected because the next check reads through the pointer.
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_STREQ(entry->name, name);
    entries.insert(entry);
  }
  EXPECT_EQ(entries.size(), 179u);
}

// The global is false before the call and becomes true after it, so a run error with "false" left
// behind shows that the chunk stopped at the call itself and not at a syntax error before it.
TEST_F(EngineFunctionTest, ABadRequiredArgumentAbandonsTheCallSilently) {
  const char* const calls[] = {
      "InsertObject()", "InsertParticleSource({})", "WinExec()", "Material('stone')", "Weather()", "Water(nil, 1)",
      "SkyDome()", "Window('menu')", "AddGrid(1, 2, 3, 4, 5, 6, 'a')", "AddGrid(1, 2, 3, 4, 5, 'x', 'a', 'b')",
      "EditorCmd()", "AddEditorCategory({})", "AddObjectInEditorCategory('trees')",
      // Objects are read as numbers; text that is not one is refused.
      "SetPosition('box')", "Destroy({})", "FindObject({})",
  };
  for (const char* call : calls) {
    EXPECT_EQ(Lua(std::string("reached = false ") + call + " reached = true"), kScriptRunError) << call;
    EXPECT_EQ(GlobalText("reached"), "false") << call;
  }
  // Checked once after the loop, so a line logged by any of the calls above would show here.
  EXPECT_EQ(NewLog(), std::vector<std::string>{});
}

// Echoes what it read, so the conventions can be watched from Lua.
void Echo(EngineCall& call) {
  // The name is pushed only for a live object, so Echo gives seven results with one and six
  // without. The handle test below tells the two cases apart by that count.
  if (CSceneObject* object = call.Object(1)) call.PushText(object->GetName());
  call.PushText(call.Text(2));
  call.PushNumber(call.Number(3));
  call.PushNumber(call.Int(4));
  call.PushFlag(call.Flag(5));
  // A missing text comes back as null. The word put in its place keeps the result a string, so
  // that table.concat can join it.
  call.PushText(call.Text(6) ? call.Text(6) : "none");
  call.PushNumber(call.NumberOr(7, 99));
}

// The entries stand in argument order and match the indices that Echo reads: the second is a text
// that becomes "Undefined" when absent, the third defaults to 2.5 and the fifth to 1.
const EngineFunction kEcho = {"Echo", Echo, {kObj, kUndefined, Opt(2.5), kNum, Opt(1), kNoText, kLate}};
// With a null handler the arguments are still checked: leaving out the text raises a run error,
// while a full call gives no results.
const EngineFunction kUnbuilt = {"Unbuilt", nullptr, {kObj, kText}};

TEST_F(EngineFunctionTest, ArgumentsAreReadWithTheSharedConventions) {
  RegisterEngineFunction(host->GetState(), kEcho);
  RegisterEngineFunction(host->GetState(), kUnbuilt);
  // Joins all results into one string, so a single comparison covers their values, their order and
  // their number.
  auto results = [&](const std::string& args) {
    EXPECT_EQ(Lua("r = {Echo(" + args + ")} s = table.concat(r, ' ')"), kScriptOk) << args;
    return GlobalText("s");
  };
  // Nil counts as absent: the text and the third number take their defaults, 7.9 is cut to 7, and
  // the last three arguments, not passed at all, give 1, "none" and 99.
  EXPECT_EQ(results("nil, nil, nil, 7.9"), "Undefined 2.5 7 1 none 99");
  // Numbers serve as text and text as numbers: 12 reads as "12" and '0.5' as 0.5. Handle 0 names
  // no object, so no name comes first.
  EXPECT_EQ(results("0, 12, '0.5', -7.9, 0, 34, 5"), "12 0.5 -7 0 34 5");
  // A flag of 0.25 reads as 1, so it is compared with zero before any fraction is dropped.
  EXPECT_EQ(results("0, 'name', nil, '3', 0.25, nil, nil"), "name 2.5 3 1 none 99");
  // A function whose family is not built yet takes its arguments and gives nothing back.
  EXPECT_EQ(Lua("n = select('#', Unbuilt(0, 'text'))"), kScriptOk);
  EXPECT_EQ(Global("n"), 0.0f);
  EXPECT_EQ(Lua("Unbuilt(0)"), kScriptRunError);
}

// Converting a NaN or an out-of-range double with a plain cast is undefined in C++, so the
// function has to settle these cases itself: NaN gives 0, and values beyond either end stop at
// that end. The lowest value is written as a subtraction because 2147483648 does not fit in an
// int32_t.
TEST(TruncateToInt32Test, TowardZeroAndSaturated) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double number;
    int32_t value;
  } cases[] = {{7.9, 7}, {-7.9, -7}, {-0.5, 0}, {2147483647.5, 2147483647}, {1e12, 2147483647},
               {-1e12, -2147483647 - 1}, {nan, 0}, {HUGE_VAL, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(TruncateToInt32(c.number), c.value) << c.number;
}

TEST_F(EngineFunctionTest, OnlyHandlesOfLiveObjectsNameObjects) {
  RegisterEngineFunction(host->GetState(), kEcho);
  // Made on the heap so that it can be deleted halfway through. The other object is made after it,
  // which gives that one the newest number; the "kept + 1" cases below depend on this order.
  auto* doomed = new RecordingObject;
  doomed->SetName("doomed");
  RecordingObject kept;
  kept.SetName("kept");
  host->SetGlobalNumber("unused", 0);
  lua_State* state = host->GetState();
  for (auto [name, object] : {std::pair{"doomed", (CSceneObject*)doomed}, std::pair{"kept", (CSceneObject*)&kept}}) {
    lua_pushnumber(state, ObjectToHandle(object));
    lua_setglobal(state, name);
  }
  auto objectName = [&](const std::string& handle) {
    EXPECT_EQ(Lua("r = {Echo(" + handle + ", 'x', 0, 0)} n = #r first = r[1]"), kScriptOk) << handle;
    return Global("n") == 7.0f ? GlobalText("first") : std::string("no object");
  };
  EXPECT_EQ(objectName("doomed"), "doomed");
  // The fraction of a handle is dropped, so kept + 0.5 still names the same object.
  EXPECT_EQ(objectName("kept + 0.5"), "kept");
  EXPECT_EQ(Lua("same = doomed == doomed + 0 and doomed ~= kept"), kScriptOk);
  EXPECT_EQ(GlobalText("same"), "true");
  delete doomed;
  // The Lua global still holds the old number; what has changed is that the number no longer leads
  // to an object.
  EXPECT_EQ(objectName("doomed"), "no object");
  // No object takes a number after the newest one's.
  for (const char* madeUp : {"-1", "0.5", "kept + 1", "tostring(kept + 1)", "2^53", "1e300",
                             "2^64", "0/0", "math.huge", "-math.huge"}) {
    // The helper also expects the chunk to run without error, so even NaN and the infinities are
    // read as "no object" and do not stop the script.
    EXPECT_EQ(objectName(madeUp), "no object") << madeUp;
  }
  EXPECT_EQ(objectName("kept"), "kept");
}

// Covers static, stack and heap storage and a copied object. The copy must lead back to itself and
// not to its source, so copying an object must not copy its number.
TEST(ObjectHandleTest, HandlesRoundTripThroughLuaNumbersExactly) {
  static RecordingObject staticObject;
  RecordingObject onStack;
  auto onHeap = std::make_unique<RecordingObject>();
  RecordingObject copy(onStack);
  lua_State* state = luaL_newstate();
  for (CSceneObject* object : {(CSceneObject*)&staticObject, (CSceneObject*)&onStack, (CSceneObject*)onHeap.get(),
                               (CSceneObject*)&copy}) {
    double handle = ObjectToHandle(object);
    lua_pushnumber(state, handle);
    EXPECT_EQ(HandleToObject(lua_tonumber(state, -1)), object);
    lua_pop(state, 1);
  }
  lua_close(state);
  EXPECT_EQ(ObjectToHandle(nullptr), 0.0);
  EXPECT_EQ(HandleToObject(0.0), nullptr);
}

// Placement new puts both objects at the same address, which a heap allocation could not promise.
// A handle built from the address alone would let the old number name the second object.
TEST(ObjectHandleTest, AnObjectMadeWhereADeletedOneLivedTakesANumberOfItsOwn) {
  alignas(RecordingObject) unsigned char storage[sizeof(RecordingObject)];
  auto* first = new (storage) RecordingObject;
  const double old = ObjectToHandle(first);
  // The storage is a local array, so the destructor is called by hand; delete would try to free
  // memory that new never allocated.
  first->~RecordingObject();
  EXPECT_EQ(HandleToObject(old), nullptr);
  auto* second = new (storage) RecordingObject;
  EXPECT_NE(ObjectToHandle(second), old);
  EXPECT_EQ(HandleToObject(old), nullptr) << "the old handle names no object, not the one in its place";
  EXPECT_EQ(HandleToObject(ObjectToHandle(second)), second);
  second->~RecordingObject();
  // Once the object is destroyed, its address gives 0, the same handle as null.
  EXPECT_EQ(ObjectToHandle(second), 0.0);
}

}  // namespace
