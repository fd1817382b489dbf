// Every file the code, Config.ini and the scripts name is found in a run directory laid out as
// play.sh lays it (data/ plus the generated files), under the engine's own search rules: the
// texture loader's extension order and the file streams' case-insensitive paths.
#include <gtest/gtest.h>
#include <lua5.1/lauxlib.h>
#include <lua5.1/lua.h>
#include <lua5.1/lualib.h>

#include <memory>
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>

#include "../platform/ScratchDirectory.h"
#include "ContentTestUtil.h"
#include "Product.h"
#include "core/ParseValue.h"
#include "core/StreamFile.h"
#include "core/qorScene.h"
#include "frontend/Arenas.h"
#include "render/AlfFormat.h"
#include "render/CPMTemplate.h"
#include "render/CTexture.h"

namespace {

class Manifest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(QOR_DATA_DIR, scratch.Root(), std::filesystem::copy_options::recursive);
    content_test::LinkRunFolders(scratch.Root());
  }

  static bool FileFound(const std::string& path) {
    StreamFile* file = FileOpen(path.c_str(), "rb");
    if (file) FileClose(file);
    return file != nullptr;
  }
  static bool TextureFound(const std::string& directory, const std::string& name) {
    return !CTexture(directory, name, 1).IsEmpty();
  }

  ScratchDirectory scratch;
};

TEST_F(Manifest, TheTexturesTheCodeNamesAreFound) {
  const std::pair<const char*, std::vector<const char*>> named[] = {
      {".\\Textures\\GUI\\",
       {"GUICorner", "GUIBar", "GUIBorder", "GUIArrowUp", "GUISlider", "GUISliderCursor", "GUICheckbox", "GUIBoard",
        "GUIKing", "GUIQueen", "GUIBishop", "GUIKnight", "GUIRook", "GUIPawn"}},
      {".\\Textures\\Board\\", {"Board", "Board1"}},
      // fire: a particle definition's default sprite; paper_fly and leaf_fly: the flying papers
      {".\\Textures\\Sprite\\", {"Shadow", "fire", "paper_fly", "leaf_fly"}},
      {"Textures\\sprite\\", {"smoke5"}},
      {".\\Textures\\", {"Sun"}},
      {".\\textures\\planets\\", {"term"}},
      {"Textures\\Planets\\", {"moon", "giant"}},
      {".\\Textures\\Weather\\", {"sky1", "sky2", "sky3"}},
      {".\\Textures\\sprite\\", {"rain", "rainspark"}},
  };
  for (const auto& [directory, names] : named)
    for (const char* name : names) EXPECT_TRUE(TextureFound(directory, name)) << directory << name;
}

TEST_F(Manifest, TheFilesTheCodeNamesAreFound) {
  for (const char* path : {"textures\\pics\\ombrel.jpg", "textures\\pics\\varnelgames.jpg", "textures\\pics\\logo.jpg",
                           "Textures\\GUI\\cursor.cur", "sounds\\menu\\pageturn1.wav", "CD\\0.ogg",
                           "scripts\\Materials.lua"})
    EXPECT_TRUE(FileFound(path)) << path;
}

TEST_F(Manifest, ConfigIniGivesAFreshStartItsFontSoundAndBrightness) {
  auto scene = std::make_unique<qorScene>();
  std::string fontFile = scene->GetSetting("FontFile");
  EXPECT_TRUE(FileFound(fontFile)) << fontFile;
  // These default to 0, which mutes the machine and the music and halves the brightness.
  for (const char* setting : {"Gamma", "SoundVolume", "MusicVolume"})
    EXPECT_GT(ParseFloat(scene->GetSetting(setting), 0.0f), 0.0f) << setting;
}

// Paths quoted in a script: a backslashed name with a file extension.
std::vector<std::string> quotedPaths(const std::string& script) {
  static const std::regex quoted(R"re(([A-Za-z0-9_]+(\\\\[A-Za-z0-9_]+)+\.(lua|wav|ogg|png|jpg|tga|dds|psf|pm|alf)))re");
  std::vector<std::string> paths;
  for (std::sregex_iterator it(script.begin(), script.end(), quoted), end; it != end; ++it) {
    std::string path = (*it)[1];
    paths.push_back(std::regex_replace(path, std::regex(R"(\\\\)"), "\\"));
  }
  return paths;
}

TEST_F(Manifest, ThePathsTheScriptsQuoteAreFound) {
  int quoted = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Root() / "scripts"))
    for (const std::string& path : quotedPaths(content_test::ReadBytes(entry.path()))) {
      ++quoted;
      EXPECT_TRUE(FileFound(path)) << entry.path().filename() << ": " << path;
    }
  EXPECT_GT(quoted, 0);
}

// The sound names common.lua builds from its tables, read from a Lua state that ran it.
class ScriptSounds : public Manifest {
 protected:
  void SetUp() override {
    Manifest::SetUp();
    lua.reset(luaL_newstate());
    luaL_openlibs(lua.get());
    ASSERT_EQ(luaL_dofile(lua.get(), "scripts/common.lua"), 0) << lua_tostring(lua.get(), -1);
  }
  std::string Global(const char* name) {
    lua_getglobal(lua.get(), name);
    std::string value = lua_isstring(lua.get(), -1) ? lua_tostring(lua.get(), -1) : "";
    lua_pop(lua.get(), 1);
    return value;
  }
  // The string values of a global table, nested tables included.
  std::vector<std::string> TableStrings(const char* name) {
    std::vector<std::string> values;
    lua_getglobal(lua.get(), name);
    collect(values);
    lua_pop(lua.get(), 1);
    return values;
  }

  std::unique_ptr<lua_State, void (*)(lua_State*)> lua{nullptr, lua_close};

 private:
  void collect(std::vector<std::string>& values) {
    lua_pushnil(lua.get());
    while (lua_next(lua.get(), -2)) {
      if (lua_type(lua.get(), -1) == LUA_TSTRING) values.push_back(lua_tostring(lua.get(), -1));
      else if (lua_istable(lua.get(), -1)) collect(values);
      lua_pop(lua.get(), 1);
    }
  }
};

TEST_F(ScriptSounds, EveryCryActionAndAmbienceIsFound) {
  std::string chess = Global("CHESS_SOUNDS"), ambience = Global("AMBIENCE_SOUNDS");
  std::vector<std::string> cries = TableStrings("CREATURE_CRIES"), actions = TableStrings("ACTION_SOUNDS");
  EXPECT_EQ(cries.size(), 12u);
  EXPECT_GE(actions.size(), 7u);
  for (const std::string& name : cries) EXPECT_TRUE(FileFound(chess + name + ".wav")) << name;
  for (const std::string& name : actions) EXPECT_TRUE(FileFound(chess + name + ".wav")) << name;
  EXPECT_TRUE(FileFound(Global("TORNADO_SOUND")));
  // StartAmbience(level) plays the level's own loop: one for each arena.
  for (const Arena& arena : kArenas) EXPECT_TRUE(FileFound(ambience + arena.level + ".wav")) << arena.level;
}

TEST(ArenaAmbience, AnArenaWithoutOneOfItsOwnIsAnError) {
  EXPECT_FALSE(contentgen::ArenaAmbience("ocean").empty());
  try {
    contentgen::ArenaAmbience("oceans");
    ADD_FAILURE() << "an arena unknown to the sounds got an ambience";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "no ambience for the arena oceans");
  }
}

// The whole file as the engine's streams find it; empty when it is missing.
std::string engineFile(const std::string& path) {
  StreamFile* file = FileOpen(path.c_str(), "rb");
  if (!file) return {};
  std::string bytes;
  char buffer[4096];
  for (size_t n; (n = FileRead(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  FileClose(file);
  return bytes;
}

// Names the scripts pass in calls such as `SetAnimation(o, "walk")` or `InsertObject("models\\sands", ...)`.
std::set<std::string> scriptNames(const std::filesystem::path& scripts, const std::regex& pattern) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scripts)) {
    std::string script = content_test::ReadBytes(entry.path());
    for (std::sregex_iterator it(script.begin(), script.end(), pattern), end; it != end; ++it) names.insert((*it)[1]);
  }
  return names;
}

// Textures the scripts hand to the engine by name, which it finds under ".\Textures\": the
// flares' sprites and the materials' environment, reflection and paint maps.
TEST_F(Manifest, TheTexturesTheScriptsNameAreFound) {
  std::set<std::string> names = scriptNames(scratch.Root() / "scripts", std::regex(R"re(AddFlare\([^"]*"([^"]+)")re"));
  for (const std::string& map : scriptNames(scratch.Root() / "scripts",
                                            std::regex(R"re(Material\("[^"]+",\s*"(?:envmapname|reflectmapname|paintmapname)",\s*"([^"]+)")re")))
    names.insert(map);
  EXPECT_GE(names.size(), 2u);
  for (const std::string& quoted : names) {
    std::string name = std::regex_replace(quoted, std::regex(R"(\\\\)"), "\\");
    EXPECT_TRUE(TextureFound(".\\Textures\\", name)) << name;
  }
}

// The animation as the template would play it: its header names it as its file does, it skins
// every vertex of the model, and its tracks are as long as the first (which the skinning reads
// for all of them). Null when the file is missing or refused.
std::unique_ptr<AlfAnimation> playableAnimation(const std::string& model, const std::string& name, uint32_t vertices) {
  std::string bytes = engineFile("animations\\" + model + "\\" + name + ".alf");
  std::unique_ptr<AlfAnimation> parsed = ParseAlfAnimation(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (!parsed) return nullptr;
  EXPECT_EQ(std::string(parsed->header.name), name) << model;
  EXPECT_EQ(parsed->skins.size(), vertices) << model << " " << name;
  for (const AlfTrack& track : parsed->tracks) EXPECT_EQ(track.frames.size(), parsed->tracks[0].frames.size());
  return parsed;
}

TEST_F(Manifest, TheModelsAndAnimationsOfTheFiguresAndScriptsAreFoundAndPlayable) {
  const std::vector<std::string> figures = {"pawn", "skeleton", "dwarf", "golem", "pegasus", "werewolf",
                                            "elf",  "vampire",  "queen", "witch", "king",  "necromancer"};
  std::set<std::string> models(figures.begin(), figures.end());
  for (const std::string& named : scriptNames(scratch.Root() / "scripts", std::regex(R"re("models\\\\(\w+)")re")))
    models.insert(named);
  std::map<std::string, uint32_t> vertices;
  for (const std::string& name : models) {
    CPMTemplate model(name);
    ASSERT_TRUE(model.Load(nullptr, "models\\" + name + ".pm", nullptr, 0, false)) << name;
    vertices[name] = model.GetNumVertices();
    for (uint32_t m = 0; m < model.GetNumMaterials(); ++m)
      EXPECT_TRUE(TextureFound(".\\Textures\\", model.GetTextureName(m))) << name << ": " << model.GetTextureName(m);
  }
  // What the figure protocol plays on every figure, and whatever else the scripts play on some.
  for (const std::string& figure : figures)
    for (const char* animation : {"idle", "walk", "attack", "hit", "die", "rise"})
      EXPECT_NE(playableAnimation(figure, animation, vertices[figure]), nullptr) << figure << " " << animation;
  for (const std::string& animation : scriptNames(scratch.Root() / "scripts", std::regex(R"re(SetAnimation\([^,()]+,\s*"(\w+)")re")))
    EXPECT_TRUE(std::any_of(figures.begin(), figures.end(), [&](const std::string& figure) {
      return playableAnimation(figure, animation, vertices[figure]) != nullptr;
    })) << animation;
}

}  // namespace
