#include "models/Taxi.h"

#include <stdexcept>

#include "CollisionFileWriter.h"
#include "Encoders.h"
#include "mesh/ModelFile.h"
#include "mesh/Primitives.h"
#include "models/Bake.h"
#include "models/Materials.h"

namespace contentgen {

namespace {

// The car faces -z with y up, so its left side is +x. The origin is the chassis centre; the
// wheels hang below it, their tops under the sills.
constexpr float kHalfWidth = 90, kHalfLength = 220, kSill = -10, kBelt = 50, kRoof = 112;
constexpr float kWheelRadius = 32, kWheelWidth = 24, kAxleX = 78, kAxleZ = 140, kAxleY = -30;
constexpr int kAtlas = 256;

const Material& yellow() {
  static const Material paint = Metal(0xE8B81C);
  return paint;
}

const Material& trim() {
  static const Material chrome = Metal(0x3A3A40);
  return chrome;
}

// The checker band round the sides that every taxi wears.
const Material& checkerBand() {
  static const Material band{[](const Vec3& p, const Vec3&) {
                               const bool odd = (static_cast<int>((p.z + 400.0f) / 14.0f) + static_cast<int>((p.y + 400.0f) / 14.0f)) & 1;
                               return FromHex(odd ? 0x141414 : 0xF0F0F0);
                             },
                             0.2f, false};
  return band;
}

std::string modelBytes(const PMModel& model, const std::string& name) {
  std::vector<uint8_t> bytes = EncodePMFile(model);
  if (bytes.empty()) throw std::runtime_error("the model " + name + " does not fit the model format");
  return std::string(bytes.begin(), bytes.end());
}

void addModel(FileList& out, const std::string& name, const std::vector<PaintedPart>& parts,
              const std::vector<ModelHelper>& helpers = {}) {
  BakedModel baked = BakeParts(parts, kAtlas);
  const std::string texture = "taxi_" + name;
  out.push_back({"models\\taxi\\" + name + ".pm", modelBytes(ToPMModel(baked.mesh, texture, helpers), name)});
  out.push_back({"Textures\\" + texture + ".png", EncodePng(baked.texture)});
}

std::vector<ModelHelper> bodyHelpers() {
  return {
      {"PHYS_WHEEL_BL_LINK", Vec3(kAxleX, kAxleY, kAxleZ)},
      {"PHYS_WHEEL_BR_LINK", Vec3(-kAxleX, kAxleY, kAxleZ)},
      {"PHYS_WHEEL_FL_LINK", Vec3(kAxleX, kAxleY, -kAxleZ)},
      {"PHYS_WHEEL_FR_LINK", Vec3(-kAxleX, kAxleY, -kAxleZ)},
      {"hood", Vec3(0, kBelt, -95)},
      {"boot", Vec3(0, kBelt, 105)},
      {"doorleft", Vec3(kHalfWidth, 5, -60)},
      {"doorright", Vec3(-kHalfWidth, 5, -60)},
      {"Headlight1", Vec3(60, 20, -kHalfLength - 1)},
      {"Headlight2", Vec3(-60, 20, -kHalfLength - 1)},
      {"Backlight1", Vec3(65, 25, kHalfLength + 1)},
      {"Backlight2", Vec3(-65, 25, kHalfLength + 1)},
      {"Exhaust", Vec3(-50, -5, kHalfLength + 2)},
      {"Driver", Vec3(40, 35, 0)},
      {"Passenger", Vec3(-40, 35, 0)},
      {"Driver_outpt", Vec3(150, -70, 0)},
      {"Passenger_outpt", Vec3(-150, -70, 0)},
  };
}

// The body, drawn opaque, and its windows, drawn as glass through a second material.
void addBody(FileList& out) {
  std::vector<PaintedPart> parts = {
      {Box(Vec3(-kHalfWidth, kSill, -kHalfLength), Vec3(kHalfWidth, kBelt, kHalfLength)), &yellow()},
      {Box(Vec3(-kHalfWidth - 1, 12, -60), Vec3(kHalfWidth + 1, 24, 60)), &checkerBand()},
      {Box(Vec3(-75, kRoof - 10, -75), Vec3(75, kRoof, 70)), &yellow()},
      {Box(Vec3(-25, kRoof, -10), Vec3(25, kRoof + 18, 10)), &trim()},
      {Box(Vec3(-kHalfWidth + 4, kSill - 6, -kHalfLength - 4), Vec3(kHalfWidth - 4, kSill + 8, -kHalfLength + 6)), &trim()},
      {Box(Vec3(-kHalfWidth + 4, kSill - 6, kHalfLength - 6), Vec3(kHalfWidth - 4, kSill + 8, kHalfLength + 4)), &trim()},
  };
  BakedModel baked = BakeParts(parts, kAtlas);
  PMModel model = ToPMModel(baked.mesh, "taxi", bodyHelpers());
  AppendToPMModel(model, Box(Vec3(-72, kBelt, -85), Vec3(72, kRoof - 10, 80)), 1);
  model.materials.push_back(MakePMMaterial("taxi_glass", true));
  out.push_back({"models\\taxi.pm", modelBytes(model, "taxi")});
  out.push_back({"Textures\\taxi.png", EncodePng(baked.texture)});
  Image glass(16, 16, Rgba{0.55f, 0.7f, 0.8f, 0.45f});
  out.push_back({"Textures\\taxi_glass.png", EncodePng(glass)});
}

// The chassis as small boxes: each becomes a sphere of half its diagonal, so only boxes about as
// deep as they are wide keep the spheres clear of the ground under the wheels.
std::vector<ConvexPrimitive> chassis() {
  std::vector<ConvexPrimitive> boxes;
  auto add = [&boxes](const Vec3& low, const Vec3& high) {
    CBoundingBox box;
    box.Set(low, high);
    boxes.push_back(BoxPrimitive(box));
  };
  for (float x = -kHalfWidth; x < kHalfWidth; x += 60)
    for (float z = -kHalfLength + 10; z < kHalfLength - 10; z += 60) add(Vec3(x, 0, z), Vec3(x + 60, kBelt + 10, z + 60));
  for (float x = -60; x < 60; x += 60)
    for (float z = -70; z < 70; z += 60) add(Vec3(x, kBelt + 10, z), Vec3(x + 60, kRoof, z + 60));
  return boxes;
}

}  // namespace

FileList TaxiFiles() {
  FileList out;
  addBody(out);
  addModel(out, "wheel", {{Tube(Vec3(-kWheelWidth / 2, 0, 0), Vec3(kWheelWidth / 2, 0, 0), kWheelRadius, kWheelRadius, 16), &trim()}});
  // Each hinged part turns about its helper, so its model starts there.
  addModel(out, "hood", {{Box(Vec3(-85, 0, -120), Vec3(85, 6, 0)), &yellow()}});
  addModel(out, "boot", {{Box(Vec3(-85, 0, 0), Vec3(85, 6, 110)), &yellow()}});
  addModel(out, "doorleft", {{Box(Vec3(0, -10, 0), Vec3(6, 45, 115)), &yellow()}}, {{"lock", Vec3(3, 25, 110)}});
  addModel(out, "doorright", {{Box(Vec3(-6, -10, 0), Vec3(0, 45, 115)), &yellow()}}, {{"lock", Vec3(-3, 25, 110)}});
  out.push_back({"models\\taxi.col", EncodeCollisionFile(chassis())});
  return out;
}

}  // namespace contentgen
