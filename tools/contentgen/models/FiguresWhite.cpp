// White's figures: ivory, sky and royal blue, silver and gold.
#include <cmath>

#include "core/MathHelpers.h"
#include "models/Anatomy.h"
#include "models/Figures.h"

namespace contentgen {

namespace {

constexpr uint32_t kIvory = 0xEFE6D2, kWhiteCloth = 0xF4F1EA, kSky = 0x5B8FD0, kRoyal = 0x2F5BB0, kSilver = 0xC9D0DA,
                   kSkin = 0xEAC6A2, kBlond = 0xEBCB70, kLeather = 0x7A5434, kWood = 0x9A6B3E;

// A ring of points standing on a band: the crowns.
void addCrown(FigureBuilder& f, const Vec3& centre, float radius, float height, int points, const Material& gold) {
  // The band is built at the origin and then moved to centre; it takes the lowest 40% of the
  // height.
  f.Add("head", Transformed(Tube(Vec3(0, 0, 0), Vec3(0, height * 0.4f, 0), radius, radius * 1.05f, 12),
                            Affine::Translation(centre)),
        gold);
  // Stopping short of i == points keeps a last spike from landing on the first after a full turn.
  // With no points the loop never runs, so nothing is divided by zero.
  for (int i = 0; i < points; ++i) {
    float a = kTwoPi * float(i) / float(points);
    // Each spike is rooted inside the band, at 0.35 of the height against the rim's 0.4, and ends
    // at 0.35 + 0.65, the full height. For a height of 10 the root is at 3.5, the rim at 4 and the
    // tip at 10.
    Vec3 at = centre + Vec3(radius * 0.92f * std::cos(a), height * 0.35f, radius * 0.92f * std::sin(a));
    f.Add("head", Cone(at, at + Vec3(0, height * 0.65f, 0), radius * 0.28f, 5), gold);
  }
}

}  // namespace

// Fills a Body first, because both the skeleton (Biped) and the flesh (AddBody) are made from it,
// then hangs the kit on named bones. Kit coordinates share one space with the joints and hands, so
// each part is placed where it lies on the unposed figure and named for the bone that carries it.
Figure BuildPawn() {
  Body b;
  b.build = {28, 46, 50, 5, 9, 10, 14};
  b.hips = 6.5f, b.waist = 6, b.chest = 8, b.head = Vec3(5.5f, 6.2f, 5.8f);
  b.skin = Skin(kSkin), b.top = Cloth(kSky, 3), b.sleeves = Metal(kSilver), b.trousers = Cloth(kWhiteCloth, 4);
  b.boots = Cloth(kLeather, 5);
  FigureBuilder f(Biped(b.build), Motion{.pace = 95});
  AddBody(f, b);
  // Kettle helmet with a gold spike.
  f.Add("head", Lathe({{0, 56}, {9.5f, 56}, {9.5f, 56}, {9.3f, 57}, {6.8f, 57.5f}, {6.6f, 61.5f}, {4, 64.5f}, {0, 65.2f}}, 14),
        Metal(kSilver));
  // Rooted at 64.5, below the helmet's top at 65.2, so no gap shows under the spike.
  f.Add("head", Cone(Vec3(0, 64.5f, 0), Vec3(0, 70, 0), 1.3f, 6), GoldLeaf());
  f.Add("torso", Tube(Vec3(0, 30, 0), Vec3(0, 32.5f, 0), 6.6f, 6.6f, 12), GoldLeaf());
  // A short spear, its tip little above the helmet: the pawn is the smallest of White's figures
  // and slight, where the rook beside it is tall and square.
  Vec3 hand = RightHand(b);
  // Only x and z come from the hand. The heights are fixed, so changing the arm's height does not
  // raise or lower the spear.
  f.Add("forearm_r", Tube(Vec3(hand.x, 4, hand.z), Vec3(hand.x, 64, hand.z), 0.9f, 0.9f, 6), Wood(kWood));
  f.Add("forearm_r", Cone(Vec3(hand.x, 63, hand.z), Vec3(hand.x, 72, hand.z), 2.2f, 6), Metal(kSilver));
  Vec3 shield = LeftHand(b) + Vec3(2.5f, 5, 3);
  f.Add("forearm_l", RoundShield(shield, 9.5f, 1.2f), Cloth(kRoyal, 8));
  f.Add("forearm_l", Ellipsoid(shield + Vec3(0, 0, 2.6f), Vec3(2.4f, 2.4f, 1.6f), 8, 5), GoldLeaf());
  return f.Build(kFigureAtlasSize, kFigureScale);
}

// Follows the same steps as BuildPawn, but also overrides limb sizes and depth in Body, which must
// be done before AddBody reads them.
Figure BuildDwarf() {
  Body b;
  b.build = {24, 44, 48, 6.5f, 13, 10, 12};
  b.hips = 10, b.waist = 11, b.chest = 12.5f, b.depth = 0.85f, b.head = Vec3(6.5f, 7, 6.5f);
  b.thigh = 4.8f, b.shin = 4.4f, b.upperArm = 3.8f, b.forearm = 3.4f, b.hand = 3, b.foot = 10;
  b.skin = Skin(kSkin), b.top = Metal(0xA9B6C8), b.sleeves = Cloth(kRoyal, 11), b.trousers = Cloth(kRoyal, 12);
  b.boots = Cloth(kLeather, 13);
  FigureBuilder f(Biped(b.build), Motion{.weight = 0.6f, .pace = 75});
  AddBody(f, b);
  Vec3 face = f.Joint("head") + Vec3(0, 6, 0.4f);
  // The beard falls to the belt.
  f.Add("head", Cone(face + Vec3(0, -1, 3.5f), Vec3(0, 28, 9), 7.5f, 10), Fur(0xC9B27A, 0xF6EBC8, 21));
  f.Add("head", Ellipsoid(face + Vec3(0, 0.5f, 6.2f), Vec3(1.8f, 2, 2), 6, 4), Skin(0xE0A88A));
  // Horned helmet.
  f.Add("head", Lathe({{0, face.y + 1}, {7.6f, face.y + 1}, {7.6f, face.y + 1}, {7.4f, face.y + 4}, {5.5f, face.y + 8},
                       {0, face.y + 9.5f}},
                      14),
        Metal(kSilver));
  for (float side : {1.0f, -1.0f}) {
    std::vector<Vec3> path = {face + Vec3(side * 6.5f, 4, 0), face + Vec3(side * 11, 6, 0), face + Vec3(side * 13.5f, 11, 0),
                              face + Vec3(side * 13, 16, -1)};
    f.Add("head", Sweep(path, {2.2f, 1.8f, 1.2f, 0.3f}, CircleSection(6), true), GoldLeaf());
  }
  f.Add("torso", Tube(Vec3(0, 25, 0), Vec3(0, 28.5f, 0), 11.3f, 11.3f, 12), GoldLeaf());
  // The rook's tower: a tall pavise slung on his back, crenellated like a castle's wall, its
  // square top standing well over his helmet.
  f.Add("torso", Box(Vec3(-17, 20, -16.5f), Vec3(17, 86, -12.5f)), Wood(kWood));
  // The panel sinks 0.1 into the board, whose back is at -16.5, and stands 0.8 proud of it, so the
  // two faces never share a plane.
  f.Add("torso", Box(Vec3(-14, 24, -17.3f), Vec3(14, 82, -16.4f)), Cloth(kRoyal, 14));
  // Blocks 9 wide cover -17 to -8, -4.5 to 4.5 and 8 to 17: the outer ones end flush with the
  // board and the gaps between are 3.5.
  for (float x : {-12.5f, 0.0f, 12.5f}) f.Add("torso", Box(Vec3(x - 4.5f, 86, -16.5f), Vec3(x + 4.5f, 96, -12.5f)), Metal(kSilver));
  // The great axe, its blade before the right hand.
  Vec3 hand = RightHand(b);
  f.Add("forearm_r", Tube(Vec3(hand.x, 5, hand.z), Vec3(hand.x, 62, hand.z), 1.3f, 1.2f, 6), Wood(kWood));
  // Pairs are forward and up from the centre given to SideOutline, so the blade spans heights 42
  // to 66. Its inner edge, 1 forward, is buried in the shaft, whose radius is at least 1.2.
  std::vector<SectionPoint> blade = {{1, -3}, {6, -9}, {13, -12}, {11, 0}, {13, 12}, {6, 9}, {1, 3}};
  f.Add("forearm_r", SideOutline(blade, 1.4f, Vec3(hand.x, 54, hand.z)), Metal(0xDDE3EA));
  std::vector<SectionPoint> back = {{-1, -2}, {-6, -5}, {-7, 0}, {-6, 5}, {-1, 2}};
  f.Add("forearm_r", SideOutline(back, 1.4f, Vec3(hand.x, 54, hand.z)), GoldLeaf());
  return f.Build(kFigureAtlasSize, kFigureScale);
}

// Uses no Body: q lays out the skeleton and the flesh is added piece by piece to match. Only the
// legs read their joints back from the builder, so moving any other joint in q means moving the
// plain coordinates below as well.
Figure BuildPegasus() {
  QuadrupedBuild q;
  q.shoulderZ = 16, q.hipZ = -16, q.legTop = 42, q.knee = 21, q.halfWidth = 6, q.neckY = 52, q.neckZ = 20;
  q.headY = 72, q.headZ = 30, q.tailY = 48, q.tailZ = -24, q.winged = true, q.wingY = 55, q.wingZ = 8, q.wingX = 6;
  FigureBuilder f(Quadruped(q), Motion{.gait = Gait::Quadruped, .flies = true, .pace = 110, .stride = 0.77f});
  Material coat = Skin(0xF4F2EE), gold = GoldLeaf(), mane = Fur(0xD9B24C, 0xF7DE8A, 31);
  f.Add("body", Ellipsoid(Vec3(0, 47, -1), Vec3(10, 10.5f, 24), 14, 9), coat);
  f.Add("neck", Tube(Vec3(0, 48, 16), Vec3(0, 70, 28), 7, 4.5f, 10), coat);
  // Head pointing down and forward, with muzzle and ears.
  Affine headTilt = Affine::RotationAbout(Vec3(0, 72, 30), Affine::RotationX(0.9f));
  // Skull and muzzle are laid out level, then swung together by 0.9 radians, about 52 degrees,
  // around the head joint set in q, which keeps them in line. The ears and eyes skip the tilt and
  // are given where they finally sit.
  f.Add("head", Transformed(Ellipsoid(Vec3(0, 72, 36), Vec3(4.2f, 4.6f, 9), 10, 7), headTilt), coat);
  f.Add("head", Transformed(Ellipsoid(Vec3(0, 72.5f, 43), Vec3(3.4f, 3.6f, 3), 8, 5), headTilt), Skin(0xD8D0CC));
  for (float side : {1.0f, -1.0f}) {
    f.Add("head", Cone(Vec3(side * 2.6f, 75, 30), Vec3(side * 3.4f, 81, 28), 1.3f, 5), coat);
    f.Add("head", Ellipsoid(Vec3(side * 3.8f, 74, 34.5f), Vec3(0.8f, 1, 1), 5, 3), Flat(0x20304A));
  }
  std::vector<SectionPoint> maneShape = {{-8, 0}, {2, 24}, {6, 26}, {0, 17}, {-2, 4}};
  f.Add("neck", Transformed(SideOutline(maneShape, 2.6f, Vec3(0, 50, 14)), Affine()), mane);
  for (const char* leg : {"fl", "fr", "bl", "br"}) {
    Vec3 top = f.Joint(std::string("leg_") + leg), knee = f.Joint(std::string("shin_") + leg);
    Vec3 fetlock = f.Joint(std::string("foot_") + leg);
    f.Add(std::string("leg_") + leg, Tube(top + Vec3(0, 2, 0), knee, 3.6f, 2.6f, 8), coat);
    f.Add(std::string("shin_") + leg, Tube(knee, fetlock - Vec3(0, 0.5f, 0), 2.3f, 2.0f, 8), coat);
    // The hoof rises from the ground to the fetlock joint while the shin ends 0.5 below that
    // joint, so the two overlap.
    f.Add(std::string("foot_") + leg, Tube(Vec3(knee.x, 0, knee.z), fetlock, 2.9f, 2.4f, 8), gold);
  }
  f.Add("tail", Sweep({Vec3(0, 48, -24), Vec3(0, 46, -31), Vec3(0, 38, -35), Vec3(0, 28, -34)}, {2.5f, 3.2f, 3, 1},
                      CircleSection(7), true),
        mane);
  // Wings: a feathered outline raised and swept back.
  std::vector<SectionPoint> wing = {{0, -3}, {10, 2}, {21, 12}, {31, 26}, {34, 34}, {27, 30}, {29, 25},
                                    {22, 20}, {24, 15}, {17, 11}, {18, 6}, {10, 3}, {8, -3}};
  // Both passes make the same mesh; side only decides whether it is added as it is or mirrored, so
  // the wings stay alike.
  for (float side : {1.0f, -1.0f}) {
    // The turn comes before the move because it is about the origin, where the wing's root lies;
    // turning afterwards would carry the root away from the shoulder.
    Mesh w = Transformed(FrontOutline(wing, 1.6f, Vec3()), Affine::RotationAbout(Vec3(), Affine::RotationY(0.35f)));
    w = Transformed(w, Affine::Translation(Vec3(6, 54, 8)));
    if (side > 0) f.Add("wing_l", w, Feathers(0xFAFAFA));
    else f.AddMirrored("wing_l", w, Feathers(0xFAFAFA));
  }
  // A little smaller than the rest: nose to tail it is the longest figure.
  return f.Build(kFigureAtlasSize, kFigureScale * 0.95f);
}

Figure BuildElf() {
  Body b;
  b.build = {40, 64, 68, 5, 9.5f, 13, 20};
  b.hips = 6.5f, b.waist = 5.5f, b.chest = 7.2f, b.head = Vec3(5, 6, 5.5f);
  // Assigning the braced list replaces the whole of b.build, so gown is set after it, and before
  // Biped reads it.
  b.build.gown = true;
  b.upperArm = 2.3f, b.forearm = 2, b.hand = 2;
  b.skin = Skin(0xF1D3B5), b.top = Cloth(kWhiteCloth, 41), b.sleeves = Cloth(kSky, 42), b.trousers = Cloth(kWhiteCloth, 43);
  b.shin = 2.4f, b.foot = 10, b.boots = Cloth(0xC8A060, 44);
  FigureBuilder f(Biped(b.build), Motion{.casts = true, .pace = 105, .stride = 0.78f});
  AddBody(f, b);
  f.AddSplit("pelvis", "hem", Skirt(40, 7, 5, 13, 0.85f), Cloth(kWhiteCloth, 45));
  f.Add("pelvis", Tube(Vec3(0, 36, 0), Vec3(0, 38.5f, 0), 7.8f, 7.8f, 12), GoldLeaf());
  f.Add("torso", Cape(66, 8, 6, 15, -4.5f), Cloth(0x9CCDB0, 46));
  Vec3 face = f.Joint("head") + Vec3(0, 5.1f, 0.4f);
  f.Add("head", Ellipsoid(face + Vec3(0, 1.2f, -1.5f), Vec3(5.6f, 6.2f, 5.6f), 12, 8), Fur(0xD0A94A, 0xF3DA8A, 47));
  f.Add("head", Tube(face + Vec3(0, 0, -4), Vec3(0, 50, -7), 3.5f, 1.5f, 8), Fur(0xD0A94A, 0xF3DA8A, 48));
  for (float side : {1.0f, -1.0f})
    f.Add("head", Cone(face + Vec3(side * 4.2f, 0.5f, 0), face + Vec3(side * 11, 5, -2), 1.6f, 5), Skin(0xF1D3B5));
  f.Add("head", Tube(face + Vec3(0, 2.8f, 0), face + Vec3(0, 4, 0), 5.4f, 5.4f, 12), GoldLeaf());
  // The longbow, held upright in the left hand.
  Vec3 grip = LeftHand(b) + Vec3(1.5f, 0, 3);
  std::vector<Vec3> arc;
  std::vector<float> thickness;
  // Nine points with s running from -1 at the lower tip through 0 at the middle to 1 at the upper
  // tip.
  for (int i = 0; i <= 8; ++i) {
    float s = float(i) / 8 * 2 - 1;
    // A parabola: the tips have no forward offset and the middle bulges 7. At i = 2, s is -0.5,
    // giving 16.5 below the grip, 5.25 forward and a thickness of 1.05.
    arc.push_back(grip + Vec3(0, s * 33, 7 * (1 - s * s)));
    thickness.push_back(1.3f - 0.5f * std::fabs(s));
  }
  f.Add("forearm_l", Sweep(arc, thickness, CircleSection(5), true), GoldLeaf());
  // The string joins the first and last arc points, so the loop must have run; as both have no
  // forward offset, it hangs straight up and down.
  f.Add("forearm_l", Tube(arc.front(), arc.back(), 0.25f, 0.25f, 3), Flat(0xF0F0F0));
  return f.Build(kFigureAtlasSize, kFigureScale);
}

Figure BuildQueen() {
  Body b;
  b.build = {42, 68, 72, 5, 9, 14, 21};
  b.hips = 6.5f, b.waist = 5.5f, b.chest = 7.6f, b.head = Vec3(5, 6, 5.5f);
  b.build.gown = true;
  b.upperArm = 2.3f, b.forearm = 2, b.hand = 2;
  b.skin = Skin(0xF2D4BA), b.top = Cloth(kSky, 51), b.sleeves = Cloth(kWhiteCloth, 52), b.trousers = Cloth(kWhiteCloth, 53);
  b.boots = Cloth(kRoyal, 59);
  FigureBuilder f(Biped(b.build), Motion{.casts = true, .pace = 100, .stride = 0.78f});
  AddBody(f, b);
  f.AddSplit("pelvis", "hem", Skirt(43, 7.5f, 5, 21, 0.9f), Cloth(kWhiteCloth, 54));
  f.AddSplit("pelvis", "hem", Skirt(31, 12.5f, 14, 19, 0.92f), Cloth(kRoyal, 55));
  f.Add("pelvis", Tube(Vec3(0, 40, 0), Vec3(0, 43, 0), 7.6f, 7.6f, 12), GoldLeaf());
  f.Add("torso", Cape(70, 9, 6, 19, -5), Cloth(kRoyal, 56));
  Vec3 face = f.Joint("head") + Vec3(0, 5.1f, 0.4f);
  f.Add("head", Ellipsoid(face + Vec3(0, 1, -1.6f), Vec3(5.5f, 6.2f, 5.6f), 12, 8), Fur(0xC89A3E, 0xF2D27E, 57));
  f.Add("head", Ellipsoid(face + Vec3(0, 3, -6.5f), Vec3(3.5f, 3.5f, 3.2f), 8, 5), Fur(0xC89A3E, 0xF2D27E, 58));
  addCrown(f, face + Vec3(0, 4.2f, 0), 5.2f, 7, 7, GoldLeaf());
  // The sceptre with its orb of light.
  Vec3 hand = RightHand(b);
  // The rod ends 30 above the hand and the orb, of radius 3, is centred at 33, so they just touch.
  // Both are placed from the hand and move with it.
  f.Add("forearm_r", Tube(hand + Vec3(0, -6, 2), hand + Vec3(0, 30, 4), 0.9f, 0.9f, 6), GoldLeaf());
  f.Add("forearm_r", Ellipsoid(hand + Vec3(0, 33, 4), Vec3(3, 3, 3), 10, 6), Glow(0xA8D8FF));
  return f.Build(kFigureAtlasSize, kFigureScale);
}

Figure BuildKing() {
  Body b;
  b.build = {44, 74, 78, 6, 12, 15, 22};
  b.hips = 8, b.waist = 8.5f, b.chest = 10, b.depth = 0.8f, b.head = Vec3(5.8f, 6.6f, 6);
  b.build.gown = true;
  b.upperArm = 3, b.forearm = 2.7f;
  b.skin = Skin(kSkin), b.top = Cloth(kRoyal, 61), b.sleeves = Cloth(kRoyal, 62), b.trousers = Cloth(kRoyal, 63);
  b.boots = Cloth(kLeather, 60);
  FigureBuilder f(Biped(b.build), Motion{.weight = 0.3f, .pace = 95, .stride = 0.78f});
  AddBody(f, b);
  f.AddSplit("pelvis", "hem", Skirt(45, 9, 5, 22, 0.9f), Cloth(kRoyal, 64));
  f.Add("pelvis", Tube(Vec3(0, 42, 0), Vec3(0, 45.5f, 0), 9.2f, 9.2f, 12), GoldLeaf());
  f.Add("torso", Cape(76, 12, 6, 25, -6.5f), Cloth(0x24479A, 65));
  // The ermine collar.
  f.Add("torso", Transformed(Tube(Vec3(0, 70, 0), Vec3(0, 76, 0), 12.5f, 8, 12), Affine::Scaling(Vec3(1, 1, 0.8f))),
        Fur(0xE8E4DC, 0xFFFFFF, 66));
  Vec3 face = f.Joint("head") + Vec3(0, 5.6f, 0.4f);
  f.Add("head", Cone(face + Vec3(0, -1.5f, 3.5f), face + Vec3(0, -15, 6.5f), 5.5f, 10), Fur(0xD8D2C4, 0xFFFFFF, 67));
  f.Add("head", Ellipsoid(face + Vec3(0, 1.6f, -1.2f), Vec3(6.1f, 6, 6.1f), 12, 8), Fur(0xD8D2C4, 0xFFFFFF, 68));
  addCrown(f, face + Vec3(0, 4.5f, 0), 6.4f, 10, 5, GoldLeaf());
  // The jewel's front lies 6.9 ahead of the face point, just beyond the band's radius of 6.4 to
  // 6.72, so it shows while its back stays sunk in the gold.
  f.Add("head", Ellipsoid(face + Vec3(0, 6.2f, 6.1f), Vec3(1.3f, 1.3f, 0.8f), 6, 4), Glow(0x5AA0FF));
  // A sword held point up before the right shoulder.
  Vec3 hand = RightHand(b);
  f.Add("forearm_r", Tube(hand + Vec3(0, -4, 2), hand + Vec3(0, 4, 2), 1.1f, 1.1f, 6), Cloth(kLeather, 69));
  // Grip, guard and blade stack without gaps at 4 and 6 above the hand. The guard runs from -3 to
  // 7 in depth, centred on 2 like the grip and blade.
  f.Add("forearm_r", Box(hand + Vec3(-1, 4, -3), hand + Vec3(1, 6, 7)), GoldLeaf());
  std::vector<SectionPoint> blade = {{-1.8f, 0}, {1.8f, 0}, {1.5f, 34}, {0, 40}, {-1.5f, 34}};
  f.Add("forearm_r", SideOutline(blade, 0.9f, hand + Vec3(0, 6, 2)), Metal(0xE6EBF2));
  return f.Build(kFigureAtlasSize, kFigureScale);
}

}  // namespace contentgen
