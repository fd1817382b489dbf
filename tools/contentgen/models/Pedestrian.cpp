#include "models/Pedestrian.h"

#include "models/Anatomy.h"
#include "models/Figures.h"

namespace contentgen {

namespace {

constexpr uint32_t kSkinTone = 0x6B4630, kJacket = 0x2A3140, kJeans = 0x3A4A6A, kShoes = 0xE8E4DC, kBat = 0xB08850;
// The sphere the engine stands a character on is 80 units high; the figure fills it.
constexpr float kPedestrianScale = 1.15f;

}  // namespace

Figure BuildBlackguyWithBat() {
  Body b;
  b.build = {30, 48, 52, 5.5f, 10, 11, 15};
  b.hips = 7, b.waist = 7, b.chest = 9, b.head = Vec3(5.6f, 6.6f, 6);
  b.skin = Skin(kSkinTone), b.top = Cloth(kJacket, 91), b.sleeves = Cloth(kJacket, 92), b.trousers = Cloth(kJeans, 93);
  b.boots = Cloth(kShoes, 94);
  FigureBuilder f(Biped(b.build), Motion{.pace = 100});
  AddBody(f, b);
  // A hood hanging behind the neck.
  const Vec3 neck = f.Joint("head");
  f.Add("torso", Ellipsoid(neck + Vec3(0, -1, -4), Vec3(5.5f, 3, 3), 10, 6), Cloth(kJacket, 95));
  // The bat, held down along the right leg.
  const Vec3 hand = RightHand(b);
  f.Add("forearm_r", Tube(hand + Vec3(0, 2, 0), hand + Vec3(0, -28, 3), 0.9f, 2.0f, 8), Wood(kBat));
  return f.Build(kFigureAtlasSize, kPedestrianScale);
}

std::vector<PedestrianClip> PedestrianClips(const Figure& figure) {
  const int walk = WalkStride(figure.skeleton, figure.motion).frames;
  return {{"idle1", "idle", 60, true},        {"walk", "walk", walk, true},
          {"run", "walk", walk / 2 + 1, true},  {"stepright", "walk", walk, true},
          {"jump", "leap", 40, false},        {"talk", "idle", 45, true},
          {"attack", "attack", 36, false},    {"attackclose", "attack", 24, false},
          {"fallback", "die", 45, false},     {"fallfront", "die", 45, false},
          {"driver", "idle", 30, true},       {"passenger", "idle", 30, true}};
}

}  // namespace contentgen
