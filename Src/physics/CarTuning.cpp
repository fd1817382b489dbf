#include "physics/CarTuning.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "platform/crt/CrtString.h"

namespace {

struct TuningRow {
  const char* model;
  float force, maxSpeed, suspension, mass, maxSteer, wheelDrop, wheelTravel;
  const char* sound;  // null: the default engine
};

constexpr const char* kDiesel = "Sounds\\car\\diesel.wav";
constexpr const char* kLow = "Sounds\\car\\low.wav";
constexpr const char* kSport = "Sounds\\car\\sport.wav";

constexpr TuningRow kRows[] = {
    {"models\\pikap", 20, 45, 1, 0.5f, 0.7f, 20, 30, kDiesel},
    {"models\\furgon", 20, 35, 1, 0.5f, 0.7f, 20, 30, kDiesel},
    {"models\\furgon1", 20, 35, 1, 0.5f, 0.7f, 20, 30, kDiesel},
    {"models\\universal", 20, 20, 1, 0.7f, 0.7f, 15, 30, nullptr},
    {"models\\bus", 40, 30, 1, 3, 0.7f, 15, 30, kDiesel},
    {"models\\jeep", 15, 10, 1, 1, 0.7f, 15, 30, nullptr},
    {"models\\taxi", 20, 30, 1, 0.5f, 0.7f, 20, 30, kLow},
    {"models\\tcar1", 20, 40, 1, 0.5f, 0.7f, 20, 30, nullptr},
    {"models\\police", 20, 45, 1, 0.5f, 0.7f, 20, 30, kLow},
    {"models\\concept2", 30, 50, 1, 0.5f, 0.7f, 10, 20, nullptr},
    {"models\\concept", 30, 60, 1, 50, 0.7f, 20, 30, nullptr},
    {"models\\concept3", 30, 60, 1, 0.4f, 0.7f, 5, 20, nullptr},
    {"models\\concept4", 30, 60, 1, 0.5f, 0.7f, 0, 30, kSport},
    {"models\\concept5", 30, 60, 1, 0.5f, 0.7f, 0, 30, nullptr},
    {"models\\concept6", 30, 60, 1, 0.5f, 0.7f, 0, 30, kSport},
    {"models\\concept7", 30, 60, 1, 0.5f, 0.7f, 0, 30, kSport},
    {"models\\concept8", 30, 60, 1, 0.5f, 0.7f, 0, 30, kSport},
};

bool Is(const std::string& model, const char* name) { return crt::stricmp(model.c_str(), name) == 0; }

// How far each answer of CarSettings may reach either side of 0, in the answers' order. Past
// these the wheel joints blow the car apart and ODE aborts the game on the NaN that follows.
constexpr float kSettingsAnswerReach[11] = {
    FLT_MAX, FLT_MAX,
    4.0f,  // the suspension: its ERP, 0.25 of it, is the solver's up to 1
    FLT_MAX, FLT_MAX, FLT_MAX,
    1e7f,  // the wheel drop, a length: far wider than any car, as a spawn place is
    FLT_MAX, FLT_MAX, FLT_MAX,
    1e7f,  // the wheel offset, a length as well
};

}  // namespace

CarTuning CarTuning::ForModel(const std::string& modelName) {
  CarTuning tuning;
  for (const TuningRow& row : kRows) {
    if (!Is(modelName, row.model)) continue;
    tuning.force = row.force;
    tuning.maxSpeed = row.maxSpeed;
    tuning.suspension = row.suspension;
    tuning.mass = row.mass;
    tuning.maxSteer = row.maxSteer;
    tuning.wheelDrop = row.wheelDrop;
    tuning.wheelTravel = row.wheelTravel;
    if (row.sound) tuning.engineSound = row.sound;
    break;
  }
  return tuning;
}

void CarTuning::KeepUsable() {
  // Written so that NaN, which no comparison holds for, takes the floor too.
  auto floor = [](float& value) {
    constexpr float kFloor = 0.01f;
    if (!(value >= kFloor && value <= FLT_MAX)) value = kFloor;
  };
  for (float* value : {&maxSpeed, &defaultMaxSpeed, &maxSteer, &suspension, &mass, &wheelMass}) floor(*value);
  for (float* value : {&force, &wheelDrop, &wheelTravel, &wheelFriction, &wheelOffset}) {
    if (!std::isfinite(*value)) *value = 0.0f;
  }
}

bool CarTuning::HoldsSettingsAnswer(int index, float value) {
  // Written so that NaN, which no comparison holds for, is refused too.
  return index >= 0 && index < 11 && std::fabs(value) <= kSettingsAnswerReach[index];
}

bool CarTuning::ReversesHoodAndBoot(const std::string& modelName) {
  return Is(modelName, "models\\concept7") || Is(modelName, "models\\concept8");
}

bool CarTuning::DoorsTurnAboutX(const std::string& modelName) { return Is(modelName, "models\\concept8"); }
