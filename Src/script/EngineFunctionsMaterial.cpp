// The material command: the keyword decides which values follow the block's name and the keyword.
#include "core/StringUtil.h"
#include "core/qorScene.h"
#include "render/MaterialKeyword.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/ScriptBounds.h"

namespace {

void Material(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  double numbers[4] = {};
  const char* text = nullptr;
  switch (GetMaterialKeywordValues(call.Text(2))) {
    case MaterialKeywordValues::kUnknownKeyword:
      return;
    case MaterialKeywordValues::kFourNumbers:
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
  // A block of a new name is made by the keyword.
  if (!scene->FindMaterial(ToLower(call.Text(1))) && !ScriptMayMake(scene, ScriptBound::kMaterials)) return;
  ApplyMaterialKeyword(scene, call.Text(1), call.Text(2), numbers, text);
}

constexpr EngineFunction kFunctions[] = {
    // The keyword reads its own further arguments.
    {"Material", Material, {kText, kText, kRest}},
};

const EngineFunctionFamily kFamily(kFunctions);

}  // namespace
