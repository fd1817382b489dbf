// Keyword commands (materials, weather, water, sky, windows) and the services of other
// subsystems: traffic, effects, the floor grid and its editor, constrained particles.
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>

#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "editor/CCheckedFloorGrid.h"
#include "editor/CGridEditor.h"
#include "effects/CFlock.h"
#include "effects/CMovableTris.h"
#include "effects/CWaterRipples.h"
#include "effects/CWeather.h"
#include "effects/qorWater.h"
#include "effects/tlSkyDome.h"
#include "gui/CGUIObject.h"
#include "physics/CCharacter.h"
#include "physics/CRoadNetwork.h"
#include "physics/CTrafficManager.h"
#include "physics/CTreeCollider.h"
#include "platform/crt/CrtString.h"
#include "render/CPMTemplate.h"
#include "render/MaterialKeyword.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"

namespace {

// --- Command words. They compare without regard to case; the readers of further arguments may
// raise Lua's argument error, so nothing here holds memory of its own.

struct Word {
  const char* text;
  // Must not be -1, which FindWord returns for a miss. Two spellings may share a code, as "enable"
  // and "on" do.
  int code;
};

// -1 for a word that is not in the table.
int FindWord(const char* word, std::span<const Word> words) {
  // The first match wins, so a spelling repeated further down a table would have no effect.
  for (const Word& entry : words) {
    if (crt::stricmp(word, entry.text) == 0) return entry.code;
  }
  return -1;
}

// Positions count from 1 and include the command word, so the first value after a single keyword
// stands at 2.
float NumberArg(const EngineCall& call, int position) { return static_cast<float>(call.CheckNumber(position)); }

// --- Materials: the keyword decides which values follow the block's name and the keyword.

void Material(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  // Slots the keyword does not use stay 0, as ApplyMaterialKeyword gets the whole array whatever
  // the keyword.
  double numbers[4] = {};
  const char* text = nullptr;
  // The keyword is classified before any value is read, so an unknown one returns quietly and
  // raises no argument error for what follows it.
  switch (GetMaterialKeywordValues(call.Text(2))) {
    case MaterialKeywordValues::kUnknownKeyword:
      return;
    case MaterialKeywordValues::kFourNumbers:
      // Reads positions 3 to 6, after the block's name at 1 and the keyword at 2.
      for (int i = 0; i < 4; ++i) numbers[i] = call.CheckNumber(3 + i);
      break;
    case MaterialKeywordValues::kOneNumber:
      numbers[0] = call.CheckNumber(3);
      break;
    case MaterialKeywordValues::kOneText:
      text = call.CheckText(3);
      break;
    case MaterialKeywordValues::kNone:
      break;
  }
  // Reached only when every value the keyword needs has been read, so an argument error leaves the
  // material as it was. The text is null unless the keyword takes one.
  ApplyMaterialKeyword(scene, call.Text(1), call.Text(2), numbers, text);
}

// --- Windows: "show", "hide", or whether one is "visible"; the name may find a control inside
// a window.

enum WindowWord { kWindowShow, kWindowHide, kWindowVisible };

constexpr Word kWindowWords[] = {{"show", kWindowShow}, {"hide", kWindowHide}, {"visible", kWindowVisible}};

// "show" and "hide" report that the word was run, "visible" reports the control's state. A script
// therefore gets the same false for a hidden control as for an unknown word.
bool RunWindowWord(qorScene* scene, CGUIObject* control, const char* command) {
  switch (FindWord(command, kWindowWords)) {
    case kWindowShow:
      control->Show(scene);
      return true;
    case kWindowHide:
      control->Hide(scene);
      return true;
    case kWindowVisible:
      return control->visible;
    default:
      return false;
  }
}

void Window(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  CGUIObject* control = scene ? scene->GetGUIManager()->FindWindow(call.Text(1)) : nullptr;
  // A flag is pushed in every case. A missing scene or control gives false without looking at the
  // command word.
  call.PushFlag(control && RunWindowWord(scene, control, call.Text(2)));
}

// --- Weather.

// The four kinds follow the last word, in kind order.
constexpr int kWeatherOn = 0, kWeatherOff = 1, kWeatherRain = 2, kWeatherKind = 3;

// Codes from kWeatherKind upwards are a kind plus that offset. A further plain word needs a code
// below kWeatherKind, so the offset must grow with it; otherwise it would collide with the first
// kinds.
constexpr Word kWeatherWords[] = {
    {"enable", kWeatherOn}, {"on", kWeatherOn},          {"disable", kWeatherOff},
    {"off", kWeatherOff},   {"rain", kWeatherRain},      {"fine", kWeatherKind + CWeather::kFine},
    {"cloudy", kWeatherKind + CWeather::kCloudy},        {"overcast", kWeatherKind + CWeather::kOvercast},
    {"storm", kWeatherKind + CWeather::kStorm},
};

// 1 only for a change of kind that was accepted.
bool RunWeatherWord(EngineCall& call, qorScene* scene, CWeather* weather) {
  int word = FindWord(call.Text(1), kWeatherWords);
  switch (word) {
    case kWeatherOn:
    case kWeatherOff:
      scene->EnableWeather(word == kWeatherOn);
      return false;
    case kWeatherRain:
      weather->SetRainLevel(TruncateToInt32(call.CheckNumber(2)));
      return false;
    // Must be caught apart from the default branch, which would otherwise turn the miss into kind
    // -1 - 3 = -4 and pass it to SetWeather.
    case -1:
      return false;
    default:
      // Takes the offset off again, so kWeatherKind + CWeather::kStorm arrives as
      // CWeather::kStorm. The number at position 2 is required: without it the argument error
      // comes before the weather changes.
      return weather->SetWeather(word - kWeatherKind, NumberArg(call, 2));
  }
}

void Weather(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  CWeather* weather = scene ? scene->GetWeather() : nullptr;
  call.PushFlag(weather && RunWeatherWord(call, scene, weather));
}

// --- Water. "level" in lower case asks for the height; in any other case it sets it.

enum WaterWord { kWaterOn, kWaterOff, kWaterInit, kWaterDrop, kWaterCell, kWaterLevel };

constexpr Word kWaterWords[] = {
    {"enable", kWaterOn}, {"on", kWaterOn},     {"disable", kWaterOff}, {"off", kWaterOff},
    {"init", kWaterInit}, {"drop", kWaterDrop}, {"ind", kWaterCell},    {"level", kWaterLevel},
};

// Each value already in the fresh WaterParams serves as the default of its own argument, so "init"
// with nothing after it uses the struct's own settings.
WaterParams WaterInitArgs(const EngineCall& call) {
  WaterParams params;
  params.log2Size = TruncateToInt32(call.OptNumber(2, params.log2Size));
  // The order of this list is the order of the script's arguments: choppiness is read from
  // position 3, worldScale from position 10. Reordering it changes what existing scripts mean.
  float* numbers[] = {&params.choppiness, &params.amplitude, &params.windX,       &params.windZ,
                      &params.patchX,     &params.patchZ,    &params.heightScale, &params.worldScale};
  for (int i = 0; i < 8; ++i) *numbers[i] = static_cast<float>(call.OptNumber(3 + i, *numbers[i]));
  // The two switches count as on only for a number above 0; left out, they are off.
  params.cellMap = call.OptNumber(11, 0.0) > 0.0;
  params.ripples = call.OptNumber(12, 0.0) > 0.0;
  return params;
}

void DropOnWater(const EngineCall& call, CWaterRipples* ripples) {
  // Cells 1 to size - 2 are allowed, which keeps a drop off the outermost rows and columns: a size
  // of 128 gives 1 to 126. The cast comes first so that the subtraction is signed. std::clamp
  // needs last to be at least 1, that is a size of 3 or more.
  auto last = static_cast<int32_t>(ripples->GetSize()) - 2;
  // A missing coordinate reads as 0 and is moved to 1, the first cell inside the border.
  int32_t column = std::clamp(TruncateToInt32(call.OptNumber(2, 0.0)), 1, last);
  int32_t row = std::clamp(TruncateToInt32(call.OptNumber(3, 0.0)), 1, last);
  ripples->Drop(static_cast<uint32_t>(column), static_cast<uint32_t>(row));
}

// Every path pushes a result: the height for "level", two numbers for "ind", 1 for setting the
// level, and 0 for everything else.
void RunWaterWord(EngineCall& call, qorScene* scene, qorWater* water) {
  const char* command = call.Text(1);
  // This exact comparison has to come before FindWord, which ignores case and would send the
  // question to the branch that sets the level.
  if (std::strcmp(command, "level") == 0) {
    // The script gives x and z only; the y of the point asked about is fixed at 0.
    call.PushNumber(water->GetHeight(Vec3(static_cast<float>(call.OptNumber(2, 0.0)), 0.0f,
                                          static_cast<float>(call.OptNumber(3, 0.0)))));
    return;
  }
  int word = FindWord(command, kWaterWords);
  switch (word) {
    case kWaterOn:
    case kWaterOff:
      // Drawing and updating are switched together, so water turned off is not updated either.
      water->SetRenderable(word == kWaterOn);
      water->SetUpdatable(word == kWaterOn);
      break;
    case kWaterInit:
      water->Init(scene, WaterInitArgs(call));
      break;
    case kWaterDrop:
      // Water without ripples ignores the drop, and the script gets the same 0 as for a drop that
      // was made.
      if (CWaterRipples* ripples = water->GetRipples()) DropOnWater(call, ripples);
      break;
    // Returns by itself, as falling through to the end would add a 0 as a third result after
    // column and row.
    case kWaterCell: {
      WaterCell cell = water->GetCell(static_cast<float>(call.OptNumber(2, 0.0)), static_cast<float>(call.OptNumber(3, 0.0)));
      call.PushNumber(cell.column);
      call.PushNumber(cell.row);
      return;
    }
    // Only spellings such as "Level" or "LEVEL" come here, since the lower-case word was answered
    // above. The new height is required.
    case kWaterLevel:
      water->SetLevel(NumberArg(call, 2));
      call.PushNumber(1.0);
      return;
    default:
      break;
  }
  // Shared by on, off, init, drop and unknown words, so 0 does not tell a script whether its word
  // was understood.
  call.PushNumber(0.0);
}

void Water(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  qorWater* water = scene ? scene->GetLevelWater() : nullptr;
  // Without a scene or level water even "ind" gives one 0 rather than a pair.
  if (!water) {
    call.PushNumber(0.0);
    return;
  }
  RunWaterWord(call, scene, water);
}

// --- The sky dome.

enum SkyWord { kSkyOn, kSkyOff, kSkyTime, kSkyPlanets, kSkyShow, kSkyHide, kSkyGetTime, kSkySunSize };

// "on" and "off" go to the scene's own switch for the dome, while "disp_on" and "disp_off" only
// set whether the dome object is drawn.
constexpr Word kSkyWords[] = {
    {"enable", kSkyOn},      {"on", kSkyOn},           {"disable", kSkyOff},        {"off", kSkyOff},
    {"time", kSkyTime},      {"planets", kSkyPlanets}, {"disp_on", kSkyShow},       {"disp_off", kSkyHide},
    {"get_time", kSkyGetTime}, {"sunsize", kSkySunSize},
};

// "planets add" name size spin-rate orbit-angle orbit-rate axis-x axis-y axis-z, or "planets clear".
float RunPlanetsWord(EngineCall& call, qorScene* scene, tlSkyDome* sky) {
  const char* subcommand = call.CheckText(2);
  if (crt::stricmp(subcommand, "clear") == 0) {
    sky->ClearPlanets();
    return 1.0f;
  }
  // An unknown subcommand gives 0 before any further argument is read, so it raises no error about
  // them.
  if (crt::stricmp(subcommand, "add") != 0) return 0.0f;
  const char* name = call.CheckText(3);
  float numbers[7];
  // Positions 4 to 10. All seven are read before AddPlanet is called, so a bad one raises its
  // error with no planet added.
  for (int i = 0; i < 7; ++i) numbers[i] = NumberArg(call, 4 + i);
  sky->AddPlanet(scene, name, numbers[0], numbers[1], numbers[2], numbers[3], Vec3(numbers[4], numbers[5], numbers[6]));
  return 1.0f;
}

// 1 means the word was run and 0 that it is unknown. "get_time" returns the time through the same
// number, so a time of 0 looks like an unknown word.
float RunSkyWord(EngineCall& call, qorScene* scene, tlSkyDome* sky) {
  int word = FindWord(call.Text(1), kSkyWords);
  switch (word) {
    case kSkyOn:
    case kSkyOff:
      scene->EnableSkyDome(word == kSkyOn);
      return 1.0f;
    case kSkyTime:
      sky->SetTime(NumberArg(call, 2));
      return 1.0f;
    case kSkyPlanets:
      return RunPlanetsWord(call, scene, sky);
    case kSkyShow:
    case kSkyHide:
      sky->SetRenderable(word == kSkyShow);
      return 1.0f;
    case kSkyGetTime:
      return sky->GetTime();
    case kSkySunSize:
      sky->SetSunSize(NumberArg(call, 2));
      return 1.0f;
    default:
      return 0.0f;
  }
}

void SkyDome(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  call.PushNumber(scene ? RunSkyWord(call, scene, scene->GetSkyDome()) : 0.0f);
}

// --- Objects of other subsystems, placed in the current level as its own.

void PlaceInLevel(qorScene* scene, CLevel* level, CSceneObject* object) {
  // The object is initialised with its scene and level before the level receives it, and pending
  // objects are processed last. Callers do their remaining work, such as pushing a handle or
  // creating device objects, only after all three steps.
  object->InitialUpdate(scene, level);
  scene->AddObjectToLevel(object, level, true);
  level->ProcessPendingObjects(scene);
}

// The new object's handle; 0, and nothing made, without a current level.
template <typename Object>
void InsertIntoLevel(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  // Without a scene the script gets no result at all, unlike the 0 for a missing level.
  if (!scene) return;
  CLevel* level = scene->GetLevel();
  if (!level) return call.PushNumber(0);
  // Nothing here deletes the object: PlaceInLevel hands it to the level.
  auto* object = new Object;
  PlaceInLevel(scene, level, object);
  call.PushObject(object);
}

void SpawnPapers(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  CGameplay* game = scene ? scene->GetGame() : nullptr;
  call.PushFlag(game && game->CreateFlyingPapers(scene));
}

// Larger grids are no terrain a level script means, and would only exhaust memory; cells need
// a size for the editor to divide by.
bool IsGridShape(int32_t columns, int32_t rows, double cellSize) {
  // NaN and infinity need the finite test: infinity would pass the comparison with 0. The counts
  // must be positive and each side is held to the limit by itself.
  return columns > 0 && rows > 0 && columns <= CFloorGrid::kMaxCells && rows <= CFloorGrid::kMaxCells &&
         std::isfinite(cellSize) && cellSize > 0.0;
}

void AddGrid(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  CLevel* level = scene->GetLevel();
  int32_t columns = call.Int(4), rows = call.Int(5);
  // The shape is tested before anything is allocated, so a refused grid leaves the level
  // untouched.
  if (!level || !IsGridShape(columns, rows, call.Number(6))) return call.PushNumber(0);
  Vec3 origin(static_cast<float>(call.Number(1)), static_cast<float>(call.Number(2)),
              static_cast<float>(call.Number(3)));
  auto* grid =
      new CCheckedFloorGrid(origin, columns, rows, static_cast<float>(call.Number(6)), call.Text(7), call.Text(8));
  PlaceInLevel(scene, level, grid);
  // Done after the grid has been initialised and placed in the level.
  grid->CreateDeviceObjects(scene->GetDevice(), scene);
  // Reports success only; unlike InsertIntoLevel, no handle goes back to the script.
  call.PushNumber(1);
}

// --- The grid map editor, a window of the GUI found by its name.

constexpr const char* kEditorWindow = "EDITOR WINDOW";

// Looks the window up on each call, so no pointer to the editor is kept here that could outlast
// it.
CGridEditor* FindGridEditor(qorScene* scene) {
  return scene->GetGUIManager()->FindWindow<CGridEditor>(kEditorWindow);
}

void CreateGridEditor(EngineCall&) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene || !scene->GetLevel()) return;
  const D3DVIEWPORT8& viewport = scene->GetViewport();
  const auto width = static_cast<int32_t>(viewport.Width), height = static_cast<int32_t>(viewport.Height);
  // An editor that already exists is entered again at the current viewport size, so repeated calls
  // do not add a second window of the same name.
  if (CGridEditor* editor = FindGridEditor(scene)) return editor->Enter(scene, 0, 0, width, height);
  // The GUI manager receives the new window. It must be given kEditorWindow as its name, or
  // FindGridEditor would not find it for the other editor commands.
  scene->GetGUIManager()->AddWindow(new CGridEditor(scene, 0, 0, width, height, kEditorWindow));
}

// Each takes effect on an existing editor and a text that is not empty.
template <typename Act>
void WithGridEditor(EngineCall& call, int texts, Act act) {
  qorScene* scene = qorScene::GetInstance();
  // The number of leading arguments to test: with 2, an empty text in either position stops the
  // command before the editor is looked up.
  for (int i = 1; i <= texts; ++i)
    if (call.TextLength(i) == 0) return;
  if (CGridEditor* editor = scene ? FindGridEditor(scene) : nullptr) act(scene, *editor);
}

void AddEditorCategory(EngineCall& call) {
  // The action runs before WithGridEditor returns, which is why it may capture the call by
  // reference.
  WithGridEditor(call, 1, [&](qorScene* scene, CGridEditor& editor) { editor.AddCategory(scene, call.Text(1)); });
}

void AddObjectInEditorCategory(EngineCall& call) {
  WithGridEditor(call, 2, [&](qorScene* scene, CGridEditor& editor) {
    editor.AddObjectInCategory(scene, call.Text(1), call.Text(2));
  });
}

void EditorCmd(EngineCall& call) {
  WithGridEditor(call, 1, [&](qorScene* scene, CGridEditor& editor) { editor.Command(scene, call.Text(1)); });
}

// --- Traffic: the manager a script is describing between TrafficBegin and TrafficEnd.

std::unique_ptr<CTrafficManager>& PendingTraffic() {
  // One description for the whole program, created empty on first use and kept between script
  // calls until TrafficEnd releases it or another TrafficBegin replaces it.
  static std::unique_ptr<CTrafficManager> pending;
  return pending;
}

bool HasSceneAndLevel() { return qorScene::GetInstance() && qorScene::GetInstance()->GetLevel(); }

// A second begin drops the first description.
void TrafficBegin(EngineCall&) {
  // Without a scene and level nothing changes, so a description already begun stays pending.
  if (HasSceneAndLevel()) PendingTraffic() = std::make_unique<CTrafficManager>();
}

// count, model, driver model, further words: each through the script's tostring. Every text is
// made before any is kept, as tostring may raise an error; one that gives no text reads as empty.
void TrafficMember(EngineCall& call) {
  // Outside a begun description the call is ignored, and the script's tostring is not run.
  if (!HasSceneAndLevel() || !PendingTraffic()) return;
  lua_State* state = call.GetState();
  // Taken before anything is pushed, as it also marks the stack height to return to at the end.
  int count = call.Count();
  // The last conversion needs the most room: tostring, count - 1 earlier results, and the copied
  // function and argument, count + 2 in all. Three arguments use 5 of the 6 slots asked for.
  luaL_checkstack(state, count + 3, nullptr);
  lua_getglobal(state, "tostring");
  // Result i will lie at this index plus i. With 4 arguments tostring is at 5 and the results are
  // at 6 to 9.
  int tostring = lua_gettop(state);
  for (int i = 1; i <= count; ++i) {
    lua_pushvalue(state, tostring);
    lua_pushvalue(state, i);
    lua_call(state, 1, 1);
  }
  // Returns a copy, so the texts stay valid after the stack is cut back. A position past the last
  // argument reads as empty.
  auto text = [&](int i) -> std::string {
    const char* converted = i <= count ? lua_tostring(state, tostring + i) : nullptr;
    return converted ? converted : "";
  };
  TrafficMemberKind kind;
  kind.count = crt::atoi(text(1).c_str());
  kind.model = text(2);
  kind.driverModel = text(3);
  // From the fourth argument on; with three or fewer there are no further words.
  for (int i = 4; i <= count; ++i) kind.extraWords.push_back(text(i));
  PendingTraffic()->AddMemberKind(std::move(kind));
  // Removes tostring and the converted texts, leaving only the script's own arguments on the
  // stack.
  lua_settop(state, count);
}

// Null both for a missing object and for one that is not a road network; the two callers treat
// that null differently.
CRoadNetwork* RoadNetworkOf(const EngineCall& call, int position) {
  CSceneObject* object = call.Object(position);
  return object ? object->AsRoadNetwork() : nullptr;
}

void TrafficNetwork(EngineCall& call) {
  CRoadNetwork* network = RoadNetworkOf(call, 1);
  // A null network is ignored here, so the description keeps the one it had, whereas
  // SetRoadNetwork passes the null on.
  if (network && PendingTraffic()) PendingTraffic()->SetRoadNetwork(network);
}

void SetRoadNetwork(EngineCall& call) {
  CCharacter* character = call.Object(1) ? call.Object(1)->AsCharacter() : nullptr;
  // What is not a road network leaves the character with none.
  if (character) character->SetRoadNetwork(RoadNetworkOf(call, 2));
}

void TrafficEnd(EngineCall&) {
  // Without a level the description stays pending, and a later TrafficEnd can still place it.
  if (!HasSceneAndLevel() || !PendingTraffic()) return;
  qorScene* scene = qorScene::GetInstance();
  // release() empties the shared pointer as the level takes the manager over. It prevents a second
  // owner, and makes a repeated TrafficEnd or a late TrafficMember do nothing until the next
  // TrafficBegin.
  PlaceInLevel(scene, scene->GetLevel(), PendingTraffic().release());
}

// --- Constrained particles: every function acts on the particles of a template object only.

CTemplateObject* ParticlesOwner(const EngineCall& call) {
  return call.Object(1) ? call.Object(1)->AsTemplateObject() : nullptr;
}

// The particles belong to the template object, so the pointer is meant for use within the one
// call. Null makes each CP function do nothing.
CConstraintParticles* Particles(const EngineCall& call) {
  CTemplateObject* owner = ParticlesOwner(call);
  return owner ? &owner->GetConstraintParticles() : nullptr;
}

// For arguments whose kind and default are declared in kFunctions; NumberArg serves the values
// that follow a command word and raises an error for a bad one.
float Float(const EngineCall& call, int position) { return static_cast<float>(call.Number(position)); }

void CP_enable(EngineCall& call) {
  // The table's default of 0 means that leaving out the flag switches the particles off.
  if (CConstraintParticles* particles = Particles(call)) particles->Enable(call.Flag(2));
}

// The normals follow the moved vertices when the object makes its own.
void CP_iterate(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  CTemplateObject* owner = ParticlesOwner(call);
  if (!scene || !owner) return;
  // The default step is the scene's current frame time, known only at the call, so it cannot stand
  // in the constant table as other defaults do.
  owner->GetConstraintParticles().Iterate(scene, static_cast<float>(call.NumberOr(2, scene->GetDT())));
  // Has to follow Iterate, which moves the vertices the normals are built from. An object without
  // a template is skipped.
  if (owner->GetGenNormals() && owner->GetTemplate()) owner->GetTemplate()->BuildAdjacency(owner);
}

void CP_addParticle(EngineCall& call) {
  // The vector takes positions 3 to 5, so the two numbers after it are at 6 and 7; each is 1 when
  // left out.
  if (CConstraintParticles* particles = Particles(call))
    particles->AddParticle(call.Text(2), call.Vector(3), Float(call, 6), Float(call, 7));
}

void CP_addConstraint(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call))
    particles->AddConstraint(call.Text(2), call.Text(3), call.Text(4), Float(call, 5));
}

void CP_addSoftConstraint(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call))
    particles->AddSoftConstraint(call.Text(2), call.Text(3), call.Text(4), Float(call, 5));
}

void CP_addBone(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call))
    particles->AddBone(call.Text(2), call.Text(3), call.Text(4), call.Text(5), call.Text(6), call.Text(7));
}

void CP_assignVertices(EngineCall& call) {
  // Asks for the owner rather than just its particles, as AssignVertices needs the object itself
  // too.
  if (CTemplateObject* owner = ParticlesOwner(call))
    owner->GetConstraintParticles().AssignVertices(call.Text(2), call.Text(3), owner);
}

// The other object is kept by its handle, living or not.
void CP_addCollisionObject(EngineCall& call) {
  CConstraintParticles* particles = Particles(call);
  // 0 is the handle of no object and is not added.
  if (particles && call.Number(2) != 0.0) particles->AddCollisionObject(call.Number(2));
}

void CP_move(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call)) particles->Move(call.Text(2), call.Vector(3));
}

void CP_accelerate(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call)) particles->Accelerate(call.Text(2), call.Vector(3));
}

void CP_setInvMass(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call)) particles->SetInvMass(call.Text(2), Float(call, 3));
}

void CP_setFriction(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call)) particles->SetFriction(call.Text(2), Float(call, 3));
}

void CP_setGravity(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call)) particles->SetGravity(call.Vector(2));
}

void CP_getDist(EngineCall& call) {
  // Without a template object nothing is pushed, so the script gets no value rather than a
  // distance of 0.
  if (CConstraintParticles* particles = Particles(call)) call.PushNumber(particles->GetDist(call.Text(2), call.Text(3)));
}

void CP_getPos(EngineCall& call) {
  CConstraintParticles* particles = Particles(call);
  if (!particles) return;
  Vec3 position;
  particles->GetPos(call.Text(2), position);
  call.PushVector(position);
}

// Each row gives the script's name, the function and the kinds of its arguments in order. The
// positions read in a function must agree with its row, so inserting an argument shifts the
// numbers there as well. kRest leaves the remaining arguments for the function to check.
constexpr EngineFunction kFunctions[] = {
    // Each command word reads its own further arguments.
    {"Material", Material, {kText, kText, kRest}},
    {"Weather", Weather, {kText, kRest}},
    {"Water", Water, {kText, kRest}},
    {"SkyDome", SkyDome, {kText, kRest}},
    {"Window", Window, {kText, kText}},
    {"TrafficBegin", TrafficBegin, {}},
    {"TrafficEnd", TrafficEnd, {}},
    {"TrafficMember", TrafficMember, {kRest}},
    // These two change nothing: no object answers the road-network query.
    {"TrafficNetwork", TrafficNetwork, {kObj}},
    {"SetRoadNetwork", SetRoadNetwork, {kObj, kObj}},
    {"SpawnPapers", SpawnPapers, {}},
    {"InsertFlock", InsertIntoLevel<CFlock>, {}},
    {"InsertMovableTris", InsertIntoLevel<CMovableTris>, {}},
    {"InsertTreeCollider", InsertIntoLevel<CTreeCollider>, {}},
    {"AddGrid", AddGrid, {kNum, kNum, kNum, kNum, kNum, kNum, kText, kText}},
    {"CreateGridEditor", CreateGridEditor, {}},
    {"AddEditorCategory", AddEditorCategory, {kText}},
    {"AddObjectInEditorCategory", AddObjectInEditorCategory, {kText, kText}},
    {"EditorCmd", EditorCmd, {kText}},
    {"CP_enable", CP_enable, {kObj, Opt(0)}},
    // The time step defaults to the scene's smoothed frame time.
    {"CP_iterate", CP_iterate, {kObj, kLate}},
    {"CP_addParticle", CP_addParticle, {kObj, kUndefined, Opt(0), Opt(0), Opt(0), Opt(1), Opt(1)}},
    {"CP_addConstraint", CP_addConstraint, {kObj, kUndefined, kUndefined, kUndefined, Opt(100)}},
    {"CP_addSoftConstraint", CP_addSoftConstraint, {kObj, kUndefined, kUndefined, kUndefined, Opt(100)}},
    {"CP_addBone",
     CP_addBone,
     {kObj, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, Opt(0)}},
    {"CP_assignVertices", CP_assignVertices, {kObj, kUndefined, kUndefined}},
    // The other object is kept by its handle.
    {"CP_addCollisionObject", CP_addCollisionObject, {kObj, kObj}},
    {"CP_move", CP_move, {kObj, kUndefined, Opt(0), Opt(0), Opt(0)}},
    {"CP_accelerate", CP_accelerate, {kObj, kUndefined, Opt(0), Opt(0), Opt(0)}},
    {"CP_setInvMass", CP_setInvMass, {kObj, kUndefined, Opt(1)}},
    {"CP_setFriction", CP_setFriction, {kObj, kUndefined, Opt(0)}},
    {"CP_setGravity", CP_setGravity, {kObj, Opt(0), Opt(0), Opt(0)}},
    {"CP_getDist", CP_getDist, {kObj, kUndefined, kUndefined}},
    {"CP_getPos", CP_getPos, {kObj, kUndefined}},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const EngineFunction> ServiceFunctions() { return kFunctions; }
