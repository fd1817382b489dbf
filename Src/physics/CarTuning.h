#pragma once
// How a car of a model drives: motor force and speed, suspension, masses, steering and where its
// wheels hang. The table gives each known model its own; the script function CarSettings may
// change any of them when the car is built.
#include <string>

struct CarTuning {
  float force = 20.0f;         // the wheel joints' motor force
  float maxSpeed = 45.0f;      // wheel speed, and the top of the engine pitch
  float suspension = 1.0f;     // ERP 0.25 w, CFM 0.004 / w
  float mass = 0.5f;           // the chassis
  float spare = 1.0f;          // handed to CarSettings and back, no more
  float maxSteer = 0.7f;       // radians
  float wheelDrop = 20.0f;     // the wheels start this far below their anchors
  float wheelTravel = 30.0f;   // and are drawn at most this far below them
  float wheelMass = 1.0f;
  float wheelFriction = 700.0f;
  float wheelOffset = 0.0f;    // the anchors move outwards by it
  float defaultMaxSpeed = 45.0f;
  float cameraDistance = 0.0f;
  std::string engineSound = "Sounds\\car\\med.wav";

  // The defaults, then the row of the model when the table has one.
  static CarTuning ForModel(const std::string& modelName);
  // Values that are divided by or that stall every motor keep a small positive floor, which NaN
  // and the infinities take too; the others take 0 for what is no finite number.
  void KeepUsable();
  // Whether the solver holds this answer of CarSettings, by its place among the eleven numbers
  // (0 the force to 10 the wheel offset): a finite number within the answer's reach.
  static bool HoldsSettingsAnswer(int index, float value);
  // The hood and boot of these models open the other way, and the doors of the last one tip.
  static bool ReversesHoodAndBoot(const std::string& modelName);
  static bool DoorsTurnAboutX(const std::string& modelName);
};
