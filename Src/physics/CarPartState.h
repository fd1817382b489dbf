#pragma once
// What a car hands down to each of its parts every frame (lights, engine, siren, brakes, its
// acceleration) and the hinge of a door, hood, boot or light cover.
#include <cstdint>
#include <vector>

#include "core/Vec3.h"

class CTexture;
class CTemplateObject;
class qorScene;

// A light point of a part's model; the two state floats belong to the scene's flare batch.
struct FlarePoint {
  Vec3 position;  // model frame
  float state[2] = {0.0f, 0.0f};
  float intensity = 1.0f;
};

struct CarPartState {
  std::vector<FlarePoint> headlights;
  CTexture* flareTexture = nullptr;
  std::vector<FlarePoint> backlights;
  CTexture* backlightTexture = nullptr;
  std::vector<FlarePoint> sirens;
  float brakeTimer = 0.0f;
  Vec3 carAcceleration;
  float closedAngle = 0.0f, openAngle = 0.0f, angle = 0.0f;
  float angularSpeed = 0.0f;  // radians a frame
  bool axisSense = true;
  bool latchOnClose = true;
  bool closeSound = true;
  bool latched = true;
  bool gravityBias = true;
  bool turnsAboutY = false;
  bool mirrored = false;
  bool lightsOn = false;
  bool engineOn = false;
  bool foldsLikeBusDoor = false;
  bool popUpLights = false;
  bool sirenOn = false;
  bool locked = false;

  void StartOpening(qorScene* scene, CTemplateObject* part);
  void StartClosing(qorScene* scene, CTemplateObject* part);
  // Less than 80% of the way from closed to open.
  bool IsNotYetOpen() const;
  // How far a bus door is folded: with the open angle below the closed one it runs the other way.
  float FoldFraction() const;
};
