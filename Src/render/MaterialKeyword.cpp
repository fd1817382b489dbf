/*
 * Turns one script keyword and its values into a change of the scene's material blocks. A single
 * table gives each keyword both its meaning and the kind of values it reads, so the caller that
 * asks what to read and the later call that applies it agree. Whole-scene work, such as clearing
 * and resetting, is split off first; copying follows, and the remaining keywords change one field
 * of one block.
 */
#include "render/MaterialKeyword.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/StringUtil.h"
#include "core/qorScene.h"
#include "render/MaterialParams.h"

namespace {

enum class Keyword {
  kClear, kReset, kCopy, kDiffuse, kAmbient, kSpecular, kEmissive, kPower, kEnvMapName, kEnvMapColor,
  kMipMapLodBias, kMaxMipLevel, kMixMode, kAutoLight, kReflectMapName, kPaintMapName, kReceiveShadow,
  kIllumination,
};

struct KeywordEntry {
  const char* word;
  Keyword keyword;
  MaterialKeywordValues values;
};

using V = MaterialKeywordValues;
// The words must be in lower case, because the lookup lowers the script's word and then compares
// exactly. A new keyword needs an entry here and a case in applyToBlock.
constexpr KeywordEntry kKeywords[] = {
    {"clear", Keyword::kClear, V::kNone},
    {"reset", Keyword::kReset, V::kNone},
    {"=", Keyword::kCopy, V::kOneText},
    {"diffuse", Keyword::kDiffuse, V::kFourNumbers},
    {"ambient", Keyword::kAmbient, V::kFourNumbers},
    {"specular", Keyword::kSpecular, V::kFourNumbers},
    {"emissive", Keyword::kEmissive, V::kFourNumbers},
    {"power", Keyword::kPower, V::kOneNumber},
    {"envmapname", Keyword::kEnvMapName, V::kOneText},
    {"envmapcolor", Keyword::kEnvMapColor, V::kFourNumbers},
    {"mipmaplodbias", Keyword::kMipMapLodBias, V::kOneNumber},
    {"maxmiplevel", Keyword::kMaxMipLevel, V::kOneNumber},
    {"mixmode", Keyword::kMixMode, V::kOneText},
    {"autolight", Keyword::kAutoLight, V::kOneText},
    {"reflectmapname", Keyword::kReflectMapName, V::kOneText},
    {"paintmapname", Keyword::kPaintMapName, V::kOneText},
    {"receiveshadow", Keyword::kReceiveShadow, V::kOneText},
    {"illumination", Keyword::kIllumination, V::kFourNumbers},
};

// A null keyword is looked up as an empty word, which matches no entry and gives null.
const KeywordEntry* findKeyword(const char* keyword) {
  std::string word = ToLower(keyword ? keyword : "");
  for (const KeywordEntry& entry : kKeywords) {
    if (word == entry.word) return &entry;
  }
  return nullptr;
}

void setColour(D3DCOLORVALUE& colour, const double numbers[4]) {
  colour = {float(numbers[0]), float(numbers[1]), float(numbers[2]), float(numbers[3])};
}

// Each channel clamped to [0, 1], then 0..255 truncated; a script's 0/0 counts as 0.
D3DCOLOR packColour(const double numbers[4]) {
  // The NaN test comes first, since clamping lets NaN through and converting it to an integer is
  // undefined. The numbers 1, 0.5, 0, 1 give 0xFFFF7F00: 0.5 becomes 127.5 and is cut to 127.
  auto channel = [&](int i) {
    return std::isnan(numbers[i]) ? 0u : static_cast<D3DCOLOR>(std::clamp(numbers[i], 0.0, 1.0) * 255.0);
  };
  return channel(3) << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
}

// Truncated; a negative or unreadable level is 0, the full chain.
int32_t mipLevel(double number) {
  // The negated comparison also catches NaN, for which every ordered comparison is false.
  if (!(number > 0.0)) return 0;
  // The upper bound keeps the conversion within range; 2.9 gives 2.
  return number >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(number);
}

// Sets the flag for a word that says yes or no; any other word leaves it.
void setFlag(bool& flag, const std::string& word) {
  // The word must already be in lower case, as both callers pass it.
  if (word == "true" || word == "yes" || word == "1") flag = true;
  if (word == "false" || word == "no" || word == "0") flag = false;
}

// The map name stays only when its texture loads.
void setMapName(qorScene* scene, std::string& mapName, const std::string& text) {
  mapName = text;
  // An empty text removes the map without trying to load anything.
  if (!mapName.empty() && !scene->LoadTexture(".\\Textures\\", mapName, -1)) mapName.clear();
}

void clearBlocks(qorScene* scene, const std::string& name) {
  // Clearing works on the whole scene only; with a name it does nothing.
  if (!name.empty()) return;
  // Materials must not keep the blocks just deleted.
  scene->ClearMaterials();
  // The default block is put back before the relink, so that it exists again when the materials
  // look for their blocks.
  scene->EnsureDefaultMaterial();
  scene->RelinkMaterials();
}

void resetBlocks(qorScene* scene, const std::string& name) {
  if (name.empty()) {
    scene->ResetMaterials();
  } else {
    // A named reset creates the block if it is missing, and keeps the fields that
    // MaterialParams::Clear leaves alone.
    scene->GetOrCreateMaterial(name)->Clear();
  }
}

// The keyword decides whether the numbers or the text count; the other one is ignored. Words that
// a text keyword doesn't know leave the field as it was.
void applyToBlock(qorScene* scene, MaterialParams& block, Keyword keyword, const double numbers[4],
                  const std::string& text) {
  switch (keyword) {
    case Keyword::kDiffuse: setColour(block.material.Diffuse, numbers); break;
    case Keyword::kAmbient: setColour(block.material.Ambient, numbers); break;
    case Keyword::kSpecular: setColour(block.material.Specular, numbers); break;
    case Keyword::kEmissive: setColour(block.material.Emissive, numbers); break;
    case Keyword::kPower: block.material.Power = float(numbers[0]); break;
    case Keyword::kEnvMapName: setMapName(scene, block.envMapName, text); break;
    case Keyword::kReflectMapName: setMapName(scene, block.reflectMapName, text); break;
    case Keyword::kPaintMapName: setMapName(scene, block.paintMapName, text); break;
    case Keyword::kEnvMapColor: block.envMapColor = packColour(numbers); break;
    case Keyword::kIllumination:
      for (int i = 0; i < 4; ++i) block.illumination[i] = float(numbers[i]);
      break;
    case Keyword::kMipMapLodBias: block.mipMapLodBias = float(numbers[0]); break;
    case Keyword::kMaxMipLevel: block.maxMipLevel = mipLevel(numbers[0]); break;
    case Keyword::kMixMode:
      if (ToLower(text) == "blend") block.mixMode = 0;
      if (ToLower(text) == "add") block.mixMode = 1;
      break;
    case Keyword::kAutoLight: setFlag(block.autoLight, ToLower(text)); break;
    case Keyword::kReceiveShadow: setFlag(block.receiveShadow, ToLower(text)); break;
    // ApplyMaterialKeyword handles these three itself and returns before it gets here.
    case Keyword::kClear:
    case Keyword::kReset:
    case Keyword::kCopy:
      break;
  }
}

}  // namespace

// Lets the script side learn how many values to read before it calls ApplyMaterialKeyword.
MaterialKeywordValues GetMaterialKeywordValues(const char* keyword) {
  const KeywordEntry* entry = findKeyword(keyword);
  return entry ? entry->values : MaterialKeywordValues::kUnknownKeyword;
}

void ApplyMaterialKeyword(qorScene* scene, const char* name, const char* keyword, const double numbers[4],
                          const char* text) {
  const KeywordEntry* entry = findKeyword(keyword);
  if (!scene || !entry) return;
  static const double kNoNumbers[4] = {};
  // Missing numbers read as four zeros, so a colour keyword then sets black with zero alpha.
  if (!numbers) numbers = kNoNumbers;
  std::string block = ToLower(name ? name : "");
  std::string value = text ? text : "";
  // Clear and reset come before the test for an empty name, because without a name they apply to
  // the whole scene.
  if (entry->keyword == Keyword::kClear) return clearBlocks(scene, block);
  if (entry->keyword == Keyword::kReset) return resetBlocks(scene, block);
  if (block.empty()) return;
  // The target is created only once the source is found, so copying from an unknown name leaves no
  // new block behind.
  if (entry->keyword == Keyword::kCopy) {
    // The source name is taken as written: a block is only found by its lower-case name.
    if (const MaterialParams* source = scene->FindMaterial(value)) scene->GetOrCreateMaterial(block)->CopyFrom(*source);
    return;
  }
  applyToBlock(scene, *scene->GetOrCreateMaterial(block), entry->keyword, numbers, value);
}
