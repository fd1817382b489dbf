// Mouse, key combos and key names.

#include "core/CComboMap.h"
#include "core/CConsole.h"
#include "core/qorScene.h"
#include "platform/win32/KeyState.h"
#include "platform/win32/VirtualKeys.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/ScriptBounds.h"

namespace {

// Gives scripts the mouse state, key combos and key names, each handler passing its arguments to
// the scene or to the scene's combo map or console. Without a scene the handlers change nothing
// and push nothing.
void GetMouseDelta(EngineCall& call) {
  if (qorScene* scene = qorScene::GetInstance()) {
    call.PushNumber(scene->GetMouseDelta().x);
    call.PushNumber(scene->GetMouseDelta().y);
  }
}

void GetMousePos(EngineCall& call) {
  if (qorScene* scene = qorScene::GetInstance()) {
    call.PushNumber(scene->GetMousePos().x);
    call.PushNumber(scene->GetMousePos().y);
  }
}

void GetMouseButtons(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  // The high bit of GetAsyncKeyState means the key is down now. Control is then added to the
  // buttons as 0x800, so a button value of 1 becomes 0x801.
  uint32_t ctrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) ? 0x800 : 0;
  call.PushNumber(scene->GetMouseButtons() + ctrl);
}

// An action is a single character: "jump" counts as 'j', and an empty text gives the terminating
// zero.
char actionOf(const EngineCall& call) { return call.Text(1)[0]; }

void SetCombo(EngineCall& call) {
  if (qorScene* scene = qorScene::GetInstance())
    scene->GetCombos()->SetCombo(call.Int(2), actionOf(call), CComboMap::kNoKey);
}

void GetComboStatus(EngineCall& call) {
  // Without the cast, a character above 127 could be negative where char is signed, and its sign
  // bits would run into the kQueryHeld flag.
  if (qorScene* scene = qorScene::GetInstance())
    call.PushFlag(scene->GetCombos()->ComboDown(static_cast<unsigned char>(actionOf(call)) | CComboMap::kQueryHeld));
}

void GetKeyName(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  const std::string& name = scene->GetConsole()->GetKeyName(call.Int(1));
  // Nil tells the script that the key has no name.
  if (name.empty()) return call.PushNil();
  call.PushText(name);
}

void SetKeyName(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  // A refused length leaves the key's present name in place.
  if (scene && ScriptMayMake(scene, ScriptBound::kNameLength, call.TextLength(2)))
    scene->GetConsole()->SetKeyName(call.Int(1), call.Text(2));
}

constexpr EngineFunction kFunctions[] = {
    {"GetMouseDelta", GetMouseDelta, {}},
    {"GetMousePos", GetMousePos, {}},
    {"GetMouseButtons", GetMouseButtons, {}},
    {"SetCombo", SetCombo, {OptText("~"), Opt(0)}},
    // Two names of one function.
    {"GetComboStatus", GetComboStatus, {OptText("~")}},
    {"ComboDown", GetComboStatus, {OptText("~")}},
    {"GetKeyName", GetKeyName, {Opt(0)}},
    {"SetKeyName", SetKeyName, {Opt(0), OptText("")}},
};

const EngineFunctionFamily kFamily(kFunctions);

}  // namespace
