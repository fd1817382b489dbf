// Black's figures: black cloth, dark iron and basalt, crimson, purple, and eyes that glow.
#include <cmath>

#include "core/MathHelpers.h"
#include "models/Anatomy.h"
#include "models/Figures.h"

namespace contentgen {

namespace {

constexpr uint32_t kBlackCloth = 0x1C1820, kCrimson = 0x8A1620, kPurple = 0x4A2266, kIron = 0x4C4A52,
                   kAsh = 0x9C937E, kRed = 0xFF3A1E, kGreen = 0x86FF5A;

// One eye on each side of `between`, flattened to 0.8 of its size in height and 0.6 in depth.
// `between` should lie close to the face's surface, or the eyes sink in or float.
void addEyes(FigureBuilder& f, const Vec3& between, float apart, float size, uint32_t colour) {
  for (float side : {1.0f, -1.0f})
    f.Add("head", Ellipsoid(between + Vec3(side * apart, 0, 0), Vec3(size, size * 0.8f, size * 0.6f), 6, 4), Glow(colour));
}

// A bone between two joints: a thin shaft with a knob at each end.
void addBone(FigureBuilder& f, const std::string& bone, const Vec3& a, const Vec3& b, float radius, const Material& m) {
  f.Add(bone, Tube(a, b, radius, radius * 0.85f, 6), m);
  // The knob sits at b alone. Where bones chain, as from shoulder to elbow to wrist, the knob at
  // the end of one covers the start of the next.
  f.Add(bone, Ellipsoid(b, Vec3(radius * 1.7f, radius * 1.7f, radius * 1.7f), 6, 4), m);
}

}  // namespace

// Shoulders, elbows, hips and knees are read from the skeleton and follow `k`. Other points, such
// as the pelvis at height 28 and the wrists, are typed in and have to be changed along with it.
Figure BuildSkeleton() {
  BipedBuild k{28, 46, 50, 5, 9, 10, 14, 2};
  FigureBuilder f(Biped(k), Motion{.pace = 95});
  Material bone = BoneMaterial(kAsh), iron = Metal(kIron);
  f.Add("pelvis", Transformed(Ellipsoid(Vec3(0, 28, 0), Vec3(6, 3.2f, 4), 10, 6), Affine()), bone);
  f.Add("pelvis", Skirt(30, 6.8f, 16, 9.5f, 0.85f), Cloth(kCrimson, 71));
  f.Add("torso", Tube(Vec3(0, 30, -2), Vec3(0, 51, -1), 1.4f, 1.2f, 6), bone);
  // Ribs: rings of bone, narrowing toward the waist.
  for (int i = 0; i < 4; ++i) {
    // From i = 0 to 3 the height falls from 47 to 37.4 and the radius from 7.5 to 5.1.
    float y = 47 - float(i) * 3.2f, r = 7.5f - float(i) * 0.8f;
    std::vector<ProfilePoint> ring;
    // j = 6 repeats the first point so that the section closes; turned about the upright axis, the
    // six-sided outline becomes a ring.
    for (int j = 0; j <= 6; ++j) {
      float a = kTwoPi * float(j) / 6;
      ring.push_back({r + 0.9f * std::cos(a), y + 0.9f * std::sin(a)});
    }
    // Flattens the ring from front to back: a radius of 7.5 becomes 5.25 in depth.
    f.Add("torso", Transformed(Lathe(ring, 12), Affine::Scaling(Vec3(1, 1, 0.7f))), bone);
  }
  f.Add("torso", Transformed(Ellipsoid(Vec3(0, 47, 0), Vec3(9.5f, 2.6f, 5.5f), 10, 5), Affine()), iron);
  Vec3 neck = f.Joint("head");
  f.Add("head", Tube(neck, neck + Vec3(0, 3, 0), 1.2f, 1.2f, 6), bone);
  Vec3 skull = neck + Vec3(0, 7, 0.5f);
  f.Add("head", Ellipsoid(skull, Vec3(5, 5.6f, 5.8f), 12, 8), bone);
  f.Add("head", Box(skull + Vec3(-3.2f, -7.5f, 0.5f), skull + Vec3(3.2f, -3.5f, 5.5f)), bone);
  // A dark hollow for the eyes. At their distance of 1.9 from the middle its surface is at about
  // 5.8 in front of the skull's centre, and the eyes reach 5.4 + 0.66 = 6.06, so they just show.
  f.Add("head", Ellipsoid(skull + Vec3(0, -0.6f, 4.6f), Vec3(4, 2, 1.4f), 8, 4), Flat(0x120C0C));
  addEyes(f, skull + Vec3(0, -0.4f, 5.4f), 1.9f, 1.1f, kRed);
  // A rusted iron cap.
  f.Add("head", Lathe({{0, skull.y + 1}, {6.2f, skull.y + 1}, {6.2f, skull.y + 1}, {5.6f, skull.y + 4.5f}, {0, skull.y + 7}}, 10),
        Metal(0x6A4A3A));
  for (float side : {1.0f, -1.0f}) {
    // The figure faces +z, so its left side is +x.
    const std::string l = side > 0 ? "_l" : "_r";
    Vec3 shoulder = f.Joint("arm" + l), elbow = f.Joint("forearm" + l), wrist(side * 11, 26, 1.5f);
    addBone(f, "arm" + l, shoulder, elbow, 1.2f, bone);
    addBone(f, "forearm" + l, elbow, wrist, 1.0f, bone);
    Vec3 hip = f.Joint("thigh" + l), knee = f.Joint("shin" + l);
    addBone(f, "thigh" + l, hip, knee, 1.4f, bone);
    // The knob at the shin's end has a radius of about 2 and reaches down to about height 1, into
    // the foot's box, so no gap shows at the ankle.
    addBone(f, "shin" + l, knee, Vec3(knee.x, 3, 0), 1.2f, bone);
    f.Add("foot" + l, Box(Vec3(knee.x - 1.8f, 0, -2), Vec3(knee.x + 1.8f, 2.4f, 6)), bone);
    f.Add("arm" + l, Ellipsoid(shoulder + Vec3(0, 1.5f, 0), Vec3(3.2f, 2.2f, 3), 8, 5), iron);
  }
  // A notched sword and a battered dark shield.
  Vec3 hand(-11, 26, 1.5f);
  // The hand point repeats the right wrist of the loop above; move both together. The whole sword
  // rides on the forearm, so it follows the arm's swing.
  f.Add("forearm_r", Box(hand + Vec3(-1, -1, -2), hand + Vec3(1, 1, 4)), iron);
  // The outline runs from 0 at the hilt to the tip at 26. The notch is on one edge, which falls
  // from 1.9 at height 12 to 1.2 at 14.
  std::vector<SectionPoint> blade = {{-1.6f, 0}, {1.6f, 0}, {1.9f, 12}, {1.2f, 14}, {1.4f, 22}, {0, 26}, {-1.4f, 21}};
  f.Add("forearm_r", SideOutline(blade, 0.8f, hand + Vec3(0, 1, 1)), Metal(0x7A6A60));
  Vec3 shield(13.5f, 30, 4);
  f.Add("forearm_l", RoundShield(shield, 8.5f, 1.1f), Cloth(0x2A1A1A, 72));
  f.Add("forearm_l", Ellipsoid(shield + Vec3(0, 0, 2.4f), Vec3(2.2f, 2.2f, 1.5f), 8, 5), Glow(0xB01818));
  return f.Build(kFigureAtlasSize, kFigureScale);
}

// Rock blocks and tubes, with balls over the elbows and knees. The limbs start from the skeleton's
// joints, while the pelvis, chest and wrists are typed in to suit `k`.
Figure BuildGolem() {
  BipedBuild k{34, 66, 70, 10, 20, 16, 17, 4};
  FigureBuilder f(Biped(k), Motion{.weight = 1, .pace = 70});
  Material rock = Stone(0x1E1C22, 0x57525A, 81), lava = Glow(0xFF6A1A);
  f.Add("pelvis", Box(Vec3(-12, 28, -8), Vec3(12, 38, 8)), rock);
  // Turned 0.08 radians, about 4.6 degrees, round the upright axis, so that the chest is not quite
  // square to the pelvis.
  f.Add("torso", Transformed(Box(Vec3(-15, 38, -10), Vec3(15, 67, 11)), Affine::RotationAbout(Vec3(0, 40, 0), Affine::RotationY(0.08f))),
        rock);
  // Cracks of fire in the chest.
  std::vector<SectionPoint> crack = {{-6, 0}, {-2, 3}, {1, 0}, {4, 5}, {7, 2}, {5, 7}, {1, 3}, {-2, 6}, {-7, 2}};
  // Set at z = 11, the front of the chest block before its turn.
  f.Add("torso", FrontOutline(crack, 1.0f, Vec3(0, 52, 11)), lava);
  Vec3 neck = f.Joint("head");
  f.Add("head", Box(neck + Vec3(-6, -2, -5), neck + Vec3(6, 9, 7)), rock);
  // The eyes are centred on the head block's front face, so half of each stands out, by 1.4 * 0.6
  // = 0.84.
  addEyes(f, neck + Vec3(0, 5, 7), 2.8f, 1.4f, 0xFF8A20);
  // Stones grown out of its back and crown.
  for (int i = 0; i < 3; ++i)
    f.Add("torso", Ellipsoid(Vec3(float(i - 1) * 8, 60 - float(i % 2) * 9, -11), Vec3(5, 6, 4), 10, 6), rock);
  for (float x : {-3.5f, 3.5f}) f.Add("head", Cone(neck + Vec3(x, 8, -1), neck + Vec3(x * 1.4f, 14, -2), 2.2f, 6), rock);
  for (float side : {1.0f, -1.0f}) {
    const std::string l = side > 0 ? "_l" : "_r";
    Vec3 shoulder = f.Joint("arm" + l), elbow = f.Joint("forearm" + l), wrist(side * 22, 34, 1);
    f.Add("arm" + l, Ellipsoid(shoulder + Vec3(side * 2, 2, 0), Vec3(9, 8, 9), 14, 9), rock);
    f.Add("arm" + l, Ellipsoid(shoulder + Vec3(side * 3, 9, -2), Vec3(4, 5, 4), 8, 5), rock);
    f.Add("arm" + l, Tube(shoulder, elbow, 5.5f, 5, 10), rock);
    // A ball of radius 6 round the joint, wider than the tubes of 5.5 that meet there, keeps the
    // elbow closed when it bends.
    f.Add("forearm" + l, Ellipsoid(elbow, Vec3(6, 6, 6), 10, 6), rock);
    f.Add("forearm" + l, Tube(elbow, wrist, 5.5f, 6, 10), rock);
    f.Add("forearm" + l, Box(wrist + Vec3(-5.5f, -10, -5.5f), wrist + Vec3(5.5f, 0, 6)), rock);
    Vec3 hip = f.Joint("thigh" + l), knee = f.Joint("shin" + l);
    f.Add("thigh" + l, Tube(hip, knee, 6.5f, 6, 10), rock);
    f.Add("shin" + l, Ellipsoid(knee, Vec3(6.5f, 6, 6.5f), 10, 6), rock);
    // The shin ends above the foot, clear of the ground however far it tilts.
    f.Add("shin" + l, Tube(knee, Vec3(knee.x, 6.5f, 0), 6, 6.5f, 10), rock);
    // The foot's top at 7 takes in the shin's end at 6.5, so the two stay joined.
    f.Add("foot" + l, Box(Vec3(knee.x - 6.5f, 0, -6), Vec3(knee.x + 6.5f, 7, 9)), rock);
  }
  return f.Build(kFigureAtlasSize, kFigureScale);
}

// `b` has to be filled in before it is used: Biped takes the skeleton from b.build, AddBody makes
// the body from the rest, and LeftHand and RightHand find the hands from it. Only then can the
// muzzle, claws and tail be placed.
Figure BuildWerewolf() {
  Body b;
  b.build = {32, 60, 62, 7, 14, 15, 16};
  b.hips = 8, b.waist = 7.5f, b.chest = 11.5f, b.depth = 0.8f, b.head = Vec3(6, 6, 7);
  b.thigh = 5, b.shin = 3.4f, b.upperArm = 3.8f, b.forearm = 3.2f, b.hand = 3.2f;
  Material fur = Fur(0x241C1C, 0x5A4A44, 91), hide = Fur(0x1A1414, 0x3C302E, 92);
  b.skin = fur, b.top = fur, b.sleeves = fur, b.trousers = Cloth(0x3A1A1A, 93), b.boots = hide;
  // The stoop belongs to the poses, so all the parts here are modelled upright.
  FigureBuilder f(Biped(b.build), Motion{.weight = 0.2f, .leaps = true, .stoop = 0.35f, .pace = 110});
  AddBody(f, b);
  // The muzzle, ears and eyes are all placed from this point, so they move together if the build's
  // head joint does.
  Vec3 head = f.Joint("head") + Vec3(0, 5.1f, 0.4f);
  f.Add("head", Tube(head + Vec3(0, -0.5f, 4), head + Vec3(0, -2, 15), 3.8f, 2, 8), fur);
  f.Add("head", Ellipsoid(head + Vec3(0, -2.1f, 15.2f), Vec3(1.5f, 1.2f, 1.2f), 6, 4), Flat(0x0A0808));
  f.Add("head", Box(head + Vec3(-2.4f, -5.5f, 5), head + Vec3(2.4f, -3, 13)), Flat(0x5A1A1A));
  for (float side : {1.0f, -1.0f})
    f.Add("head", Cone(head + Vec3(side * 3.5f, 4, -1), head + Vec3(side * 5.5f, 12, -3), 2.3f, 5), fur);
  addEyes(f, head + Vec3(0, 1.5f, 5.8f), 2.6f, 1.0f, kRed);
  // A mane of fur over the shoulders, claws and a tail.
  f.Add("torso", Transformed(Ellipsoid(Vec3(0, 60, -3), Vec3(13, 8, 9), 10, 6), Affine()), hide);
  for (float side : {1.0f, -1.0f}) {
    const char* fore = side > 0 ? "forearm_l" : "forearm_r";
    Vec3 hand = side > 0 ? LeftHand(b) : RightHand(b);
    // Three claws to a hand, their roots 1.3 apart and their tips 1.5, so they spread a little.
    // They hang on the forearm to swing with it.
    for (int c = -1; c <= 1; ++c)
      f.Add(fore, Cone(hand + Vec3(float(c) * 1.3f, -3, 1.5f), hand + Vec3(float(c) * 1.5f, -8, 4), 0.7f, 4), BoneMaterial(0xD8CCB0));
  }
  // Each path point has its own radius, so both lists need the same length. The tail thickens from
  // 2.8 to 3.8 behind the root and then thins to 1. On the pelvis it follows the hips, not the
  // chest.
  f.Add("pelvis", Sweep({Vec3(0, 32, -5), Vec3(0, 29, -14), Vec3(0, 22, -20), Vec3(0, 14, -22)}, {2.8f, 3.8f, 3.2f, 1},
                        CircleSection(7), true),
        hide);
  return f.Build(kFigureAtlasSize, kFigureScale);
}

Figure BuildVampire() {
  Body b;
  b.build = {40, 64, 68, 5, 10, 13, 20};
  b.hips = 6.5f, b.waist = 6, b.chest = 8, b.head = Vec3(5, 6.2f, 5.5f);
  b.thigh = 3.2f, b.shin = 2.8f, b.upperArm = 2.5f, b.forearm = 2.2f, b.hand = 2.1f;
  b.skin = Skin(0xDAD6D2), b.top = Cloth(0x5A0E1A, 101), b.sleeves = Cloth(kBlackCloth, 102);
  b.trousers = Cloth(kBlackCloth, 103), b.boots = Metal(0x202024);
  FigureBuilder f(Biped(b.build), Motion{.casts = true, .pace = 115, .stride = 0.9f});
  AddBody(f, b);
  f.Add("torso", Cape(67, 11, 7, 24, -5), Cloth(0x141016, 104));
  // The high collar stands up behind the head.
  std::vector<SectionPoint> collar = {{-11, 0}, {11, 0}, {13, 11}, {7, 8}, {0, 12}, {-7, 8}, {-13, 11}};
  // The outline is made at the origin so that the turn of 0.35 radians, about 20 degrees, pivots
  // on its lower edge; only then is it moved up to the neck. Turned after the move, it would swing
  // about the ground.
  f.Add("torso", Transformed(FrontOutline(collar, 1.2f, Vec3()), Affine::Translation(Vec3(0, 63, -3.5f)) * Affine::RotationX(0.35f)),
        Cloth(kCrimson, 105));
  Vec3 face = f.Joint("head") + Vec3(0, 5.3f, 0.4f);
  // The hair is a shell set 0.9 back: it reaches 6.4 behind the face point but only 4.6 in front,
  // short of the eyes centred at 4.7, so the face stays bare.
  f.Add("head", Ellipsoid(face + Vec3(0, 1.5f, -0.9f), Vec3(5.3f, 5.4f, 5.5f), 12, 8), Cloth(0x0C0A0E, 106));
  // A point of hair down the brow, ending at height 1, just above the eyes at 0.6.
  f.Add("head", Cone(face + Vec3(0, 5.5f, 3.5f), face + Vec3(0, 1, 6.2f), 1.4f, 4), Cloth(0x0C0A0E, 107));
  addEyes(f, face + Vec3(0, 0.6f, 4.7f), 1.9f, 0.8f, kRed);
  return f.Build(kFigureAtlasSize, kFigureScale);
}

Figure BuildWitch() {
  Body b;
  b.build = {42, 68, 72, 5, 9, 14, 21};
  b.hips = 6.5f, b.waist = 5.5f, b.chest = 7.4f, b.head = Vec3(5, 6, 5.5f);
  // Set after b.build is assigned, since the braces replace the whole build and would undo it.
  b.build.gown = true;
  b.upperArm = 2.3f, b.forearm = 2, b.hand = 2.2f;
  b.skin = Skin(0x7FA45C), b.top = Cloth(kPurple, 111), b.sleeves = Cloth(kBlackCloth, 112), b.trousers = Cloth(kPurple, 113);
  b.boots = Cloth(kBlackCloth, 110);
  FigureBuilder f(Biped(b.build), Motion{.casts = true, .stoop = 0.15f, .pace = 100, .stride = 0.78f});
  AddBody(f, b);
  // AddSplit throws if the skeleton has no bone called hem. The skirt's lower part moves with that
  // bone, the rest with the pelvis.
  f.AddSplit("pelvis", "hem", Skirt(43, 7.5f, 5, 17, 0.9f), Cloth(0x2A1438, 114));
  f.Add("pelvis", Tube(Vec3(0, 40, 0), Vec3(0, 42.5f, 0), 7.6f, 7.6f, 12), Metal(0x5A5A40));
  Vec3 face = f.Joint("head") + Vec3(0, 5.1f, 0.4f);
  f.Add("head", Cone(face + Vec3(0, 0, 4.5f), face + Vec3(0, -3, 12), 1.4f, 5), Skin(0x7FA45C));
  // The upper end follows the face, but the lower one is a fixed point in the model, so a taller
  // build stretches the hair.
  f.Add("head", Tube(face + Vec3(0, 0, -2), Vec3(0, 58, -6), 5.8f, 4.5f, 10), Fur(0x1A1A1A, 0x5A5A5A, 115));
  addEyes(f, face + Vec3(0, 1.5f, 4.6f), 1.9f, 0.7f, kGreen);
  // The pointed hat: a wide brim and a crooked cone.
  float brim = face.y + 4;
  f.Add("head", Lathe({{0, brim}, {14, brim}, {14, brim}, {13.5f, brim + 1}, {0, brim + 1.2f}}, 16), Cloth(0x1A1022, 116));
  // The path bends back from z = 0 to -8 over 25 units of height, which makes the hat crooked. Its
  // heights count from `brim`, so the hat rises and sinks with the face.
  f.Add("head", Sweep({Vec3(0, brim, 0), Vec3(0, brim + 9, -1), Vec3(0, brim + 18, -3), Vec3(0, brim + 25, -8)},
                      {6.4f, 4.5f, 2.5f, 0.2f}, CircleSection(10), true),
        Cloth(0x1A1022, 117));
  // The & works bit by bit and keeps only what both colours share: 0x86FF5A and 0x3A9A2A give
  // 0x029A0A, a much darker green.
  f.Add("head", Tube(Vec3(0, brim + 0.8f, 0), Vec3(0, brim + 2.6f, -0.2f), 6.3f, 5.9f, 12), Cloth(kGreen & 0x3A9A2A, 118));
  // The broom, held slanting before her.
  Vec3 hand = RightHand(b);
  f.Add("forearm_r", Tube(hand + Vec3(0, 33, 6), hand + Vec3(0, -25, -4), 0.9f, 0.9f, 6), Wood(0x5A3A22));
  // The bristles start 21 below the hand, above the handle's end at 25, so they cover it.
  f.Add("forearm_r", Cone(hand + Vec3(0, -21, -3.5f), hand + Vec3(0, -34, -6), 5, 10), Fur(0x7A5A2A, 0xC8A050, 119));
  return f.Build(kFigureAtlasSize, kFigureScale);
}

Figure BuildNecromancer() {
  Body b;
  b.build = {44, 74, 78, 6, 12, 15, 22};
  b.hips = 8, b.waist = 8, b.chest = 10, b.depth = 0.8f, b.head = Vec3(5.5f, 6.4f, 5.8f);
  b.build.gown = true;
  b.upperArm = 3, b.forearm = 2.8f, b.hand = 2.2f;
  b.skin = BoneMaterial(0xB0A890), b.top = Cloth(kBlackCloth, 121), b.sleeves = Cloth(kBlackCloth, 122), b.trousers = Cloth(kBlackCloth, 123);
  b.boots = Metal(0x2A2630);
  FigureBuilder f(Biped(b.build), Motion{.weight = 0.2f, .casts = true, .stoop = 0.1f, .pace = 95, .stride = 0.78f});
  AddBody(f, b);
  // As with the witch, this needs the hem bone.
  f.AddSplit("pelvis", "hem", Skirt(45, 9.5f, 5, 14, 0.9f), Cloth(0x120F16, 124));
  f.Add("pelvis", Tube(Vec3(0, 42, 0), Vec3(0, 45, 0), 9.2f, 9.2f, 12), Cloth(kPurple, 125));
  f.Add("torso", Cape(76, 10, 8, 12, -6.5f), Cloth(0x2A1436, 126));
  Vec3 face = f.Joint("head") + Vec3(0, 5.4f, 0.4f);
  // The hood: a deep cowl peaked behind, the face in its shadow.
  f.Add("head", Sweep({face + Vec3(0, -3, 1.5f), face + Vec3(0, 1, -0.5f), face + Vec3(0, 7, -3), face + Vec3(0, 14, -7)},
                      {8, 8.4f, 6.4f, 0.4f}, CircleSection(12, 1, 1), true),
        Cloth(0x16121A, 127));
  // The dark front of the hood's opening. Where the eyes are, its surface is about 6.4 ahead of
  // the face point, the same as their centres, so half of each eye stands out.
  f.Add("head", Ellipsoid(face + Vec3(0, -0.5f, 4.8f), Vec3(4.2f, 4.6f, 1.8f), 8, 5), Flat(0x0A080C));
  addEyes(f, face + Vec3(0, 0.4f, 6.4f), 1.8f, 1.0f, kGreen);
  for (float side : {1.0f, -1.0f}) {
    Vec3 shoulder = f.Joint(side > 0 ? "arm_l" : "arm_r") + Vec3(side * 1.5f, 2.5f, 0);
    // The pauldrons and spikes are on the arm bone, so they tilt with the arm when it is raised.
    const char* arm = side > 0 ? "arm_l" : "arm_r";
    // Great spiked pauldrons widen the shoulders past any robe of White's.
    f.Add(arm, Ellipsoid(shoulder + Vec3(side * 2, 0, 0), Vec3(8, 5, 7), 10, 6), Metal(0x3A3644));
    // Three spikes, each leaning 8 outward and 14 up. Scaling z by 1.4 spreads the outer tips from
    // 3.5 to 4.9.
    for (float z : {-3.5f, 0.0f, 3.5f})
      f.Add(arm, Cone(shoulder + Vec3(side * 3, 3, z), shoulder + Vec3(side * 11, 17, z * 1.4f), 1.8f, 5), BoneMaterial(0xCFC6AE));
  }
  // The staff with a skull and a green flame.
  Vec3 hand = LeftHand(b) + Vec3(1, 0, 3);
  f.Add("forearm_l", Tube(hand + Vec3(0, -38, 0), hand + Vec3(0, 48, 0), 1.2f, 1.0f, 6), Wood(0x3A2A22));
  // The skull spans 48 to 56 above the hand, so it sits right on the staff's top at 48. The flame
  // spans 55 to 63 and overlaps the crown by 1, which leaves no gap.
  f.Add("forearm_l", Ellipsoid(hand + Vec3(0, 52, 0.5f), Vec3(3.6f, 4, 4), 10, 6), BoneMaterial(0xCFC6AE));
  f.Add("forearm_l", Ellipsoid(hand + Vec3(0, 59, 0.5f), Vec3(2.8f, 4, 2.8f), 8, 5), Glow(kGreen));
  for (float side : {1.0f, -1.0f})
    f.Add("forearm_l", Ellipsoid(hand + Vec3(side * 1.4f, 52.5f, 4.2f), Vec3(0.9f, 0.9f, 0.6f), 6, 3), Glow(kGreen));
  // All the sizes above are before scaling; Build enlarges mesh and joints alike by 1.2, so new
  // parts should be given in the same small units.
  return f.Build(kFigureAtlasSize, kFigureScale);
}

}  // namespace contentgen
