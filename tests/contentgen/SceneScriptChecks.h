#pragma once
// What a scene started with the game's scripts is checked for after it ran: its console's log of
// the scripts, and the tornado they raise at the end of a battle.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/qorScene.h"

namespace content_test {

inline long LoggedCount(qorScene& scene, const std::string& line) {
  long n = 0;
  for (const std::string& l : scene.GetConsole()->GetLines()) n += l == line;
  return n;
}

// No script failed to run or to parse, and no file it asked for was missing.
inline void ExpectNoScriptFailures(qorScene& scene) {
  for (const std::string& line : scene.GetConsole()->GetLines())
    for (const char* failure : {"unable to run", "syntax error", "Can't load"})
      EXPECT_EQ(line.find(failure), std::string::npos) << line;
}

// The tornado the scripts raised after Black's win wanders over White's half of the board.
inline void ExpectTornadoOverWhitesHalf(qorScene& scene) {
  CSceneObject* tornado = scene.FindObject("tornado");
  ASSERT_NE(tornado, nullptr);
  EXPECT_TRUE(tornado->IsRenderable());
  float x = 0, y = 0, z = 1000;
  ASSERT_EQ(std::sscanf(tornado->GetString("pos").c_str(), "%f %f %f", &x, &y, &z), 3);
  EXPECT_LT(z, 400.0f);
}

}  // namespace content_test
