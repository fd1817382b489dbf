// The figures' walks as the scripts play them: whatever touches the board while a figure walks
// stays where it touched down, so no figure slides or moonwalks across the squares.
#include <gtest/gtest.h>
#include <lua5.1/lauxlib.h>
#include <lua5.1/lua.h>
#include <lua5.1/lualib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../platform/ScratchDirectory.h"
#include "ContentTestUtil.h"
#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "render/CPMTemplate.h"

namespace {

constexpr float kContact = 0.5f;  // a vertex this close to the board stands on it
constexpr float kSlip = 1.0f;     // how far a standing vertex may wander in world space

// The walk clip's vertices, frame by frame, as the engine skins them.
std::vector<std::vector<Vec3>> WalkFrames(const std::string& model) {
  CPMTemplate figure(model);
  if (!figure.Load(nullptr, "models\\" + model + ".pm", nullptr, 0, false)) return {};
  CTemplateObject object;
  object.SetTemplate(&figure);
  if (!object.CreateDeviceObjects(nullptr, nullptr)) return {};
  int32_t walk = figure.FindAnimation("walk");
  if (walk < 0) return {};
  std::vector<std::vector<Vec3>> frames;
  for (int32_t f = 0; f < figure.GetNumFrames(walk); ++f) {
    figure.ApplyAnimationFrame(*figure.GetAnimation(walk), f, &object);
    const Vec4* v = object.GetObjectVertices();
    frames.emplace_back();
    for (uint32_t i = 0; i < object.GetObjectVertexCount(); ++i) frames.back().emplace_back(v[i].x, v[i].y, v[i].z);
  }
  return frames;
}

// The ground the script covers for each frame of the walk clip it plays, over every step of a
// walk up a file, the least and the most.
struct Pace {
  double least = 0, most = 0;
};

Pace scriptPace(const std::string& model, int walkFrames, bool fast) {
  std::unique_ptr<lua_State, void (*)(lua_State*)> lua(luaL_newstate(), lua_close);
  luaL_openlibs(lua.get());
  for (const char* script : {QOR_SCRIPT_TESTS_DIR "/FigureStage.lua", QOR_DATA_DIR "/scripts/common.lua",
                             QOR_DATA_DIR "/scripts/figures.lua"})
    if (luaL_dofile(lua.get(), script) != 0) {
      ADD_FAILURE() << lua_tostring(lua.get(), -1);
      return {};
    }
  const std::string walk = "Stage.frames.walk = " + std::to_string(walkFrames) +
                           (fast ? "; FASTMOVEMENT = 1" : "") + R"(
    local o = Stage.AddFigure('walker', ')" + model + R"(', 0, 4, 0)
    Stage.Frame()
    Stage.WalkTo(o, 4, 7)
    local obj = Stage.objects[o]
    local least, most, z, frame = math.huge, 0
    for _ = 1, 30 * 20 do
      Stage.Frame()
      if obj.animationName ~= 'walk' or Stage.Idle() then break end
      if frame then
        local advanced = obj.frame - frame
        if advanced < 0 then advanced = advanced + Stage.frames.walk end
        if advanced > 0 or obj.z ~= z then
          local pace = advanced > 0 and (obj.z - z) / advanced or math.huge
          least, most = math.min(least, pace), math.max(most, pace)
        end
      end
      z, frame = obj.z, obj.frame
    end
    return least, most)";
  if (luaL_dostring(lua.get(), walk.c_str()) != 0) {
    ADD_FAILURE() << lua_tostring(lua.get(), -1);
    return {};
  }
  return {lua_tonumber(lua.get(), -2), lua_tonumber(lua.get(), -1)};
}

// The furthest any vertex wanders in world space while it stands on the board, the figure
// moving `pace` units a frame towards +z; over two rounds of the loop, so that a stance that
// runs over the clip's end is measured whole.
float worstSlip(const std::vector<std::vector<Vec3>>& frames, double pace) {
  const size_t n = frames.size(), vertices = frames[0].size();
  float worst = 0;
  for (size_t i = 0; i < vertices; ++i) {
    bool down = false;
    float x0 = 0, z0 = 0;
    for (size_t f = 0; f < 2 * n; ++f) {
      const Vec3& p = frames[f % n][i];
      float x = p.x, z = float(p.z + pace * double(f));
      if (p.y >= kContact) {
        down = false;
        continue;
      }
      if (!down) down = true, x0 = x, z0 = z;
      worst = std::max(worst, std::hypot(x - x0, z - z0));
    }
  }
  return worst;
}

TEST(WalkFooting, WhatStandsOnTheBoardStaysPutWhileTheFigureWalks) {
  ScratchDirectory scratch;
  content_test::LinkRunFolders(scratch.Root());
  for (const char* model : {"pawn", "skeleton", "dwarf", "golem", "pegasus", "werewolf", "elf", "vampire", "queen",
                            "witch", "king", "necromancer"}) {
    SCOPED_TRACE(model);
    std::vector<std::vector<Vec3>> frames = WalkFrames(model);
    ASSERT_FALSE(frames.empty());
    // Every frame has a foot on the board: the walk never floats nor hops.
    float highest = 0;
    for (const std::vector<Vec3>& frame : frames) {
      float lowest = 1e9f;
      for (const Vec3& p : frame) lowest = std::min(lowest, p.y);
      highest = std::max(highest, lowest);
    }
    EXPECT_LT(highest, kContact) << "the lowest point of some frame";
    for (bool fast : {false, true}) {
      SCOPED_TRACE(fast ? "fast movement" : "normal movement");
      Pace pace = scriptPace(model, int(frames.size()), fast);
      ASSERT_GT(pace.least, 0);
      // The script plays the clip in step with the ground it covers, easing in and out included.
      EXPECT_LT(pace.most / pace.least, 1.01);
      EXPECT_LT(worstSlip(frames, (pace.least + pace.most) / 2), kSlip);
    }
  }
}

}  // namespace
