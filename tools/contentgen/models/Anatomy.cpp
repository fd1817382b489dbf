#include "models/Anatomy.h"

#include "core/MathHelpers.h"
#include "mesh/Surface.h"

namespace contentgen {

namespace {

Vec3 hand(const Body& b, float side) {
  return Vec3(side * (b.build.shoulderWidth + 2), b.build.shoulder - 2 * b.build.elbowDrop, 1.5f);
}

}  // namespace

Vec3 RightHand(const Body& body) { return hand(body, -1); }
Vec3 LeftHand(const Body& body) { return hand(body, 1); }

void AddBody(FigureBuilder& f, const Body& b) {
  const BipedBuild& k = b.build;
  float torsoTop = k.neck;
  // The torso and hips: a lathe flattened front to back.
  Mesh torso = Lathe({{0, k.hip + 2}, {b.waist, k.hip + 2}, {b.waist * 1.05f, k.hip + 6}, {b.chest, k.shoulder - 6},
                      {b.chest * 1.02f, k.shoulder - 1}, {b.chest * 0.75f, k.shoulder + 1.5f}, {2.6f, torsoTop},
                      {0, torsoTop + 0.5f}},
                     10);
  f.Add("torso", Transformed(torso, Affine::Scaling(Vec3(1, 1, b.depth))), b.top);
  Mesh hips = Lathe({{0, k.hip - 4}, {b.hips * 0.8f, k.hip - 4}, {b.hips, k.hip}, {b.waist, k.hip + 3}, {0, k.hip + 3}}, 10);
  f.Add("pelvis", Transformed(hips, Affine::Scaling(Vec3(1, 1, b.depth))), b.trousers);
  Vec3 neck = f.Joint("head");
  f.Add("head", Ellipsoid(neck + Vec3(0, b.head.y * 0.85f, 0.4f), b.head, 12, 8), b.skin);
  for (float side : {1.0f, -1.0f}) {
    const char* l = side > 0 ? "_l" : "_r";
    if (b.arms) {
      Vec3 shoulder = f.Joint(std::string("arm") + l), elbow = f.Joint(std::string("forearm") + l);
      Vec3 wrist = hand(b, side);
      f.Add(std::string("arm") + l, Tube(shoulder + Vec3(0, 2, 0), elbow, b.upperArm, b.upperArm * 0.9f, 8), b.sleeves);
      f.Add(std::string("forearm") + l, Tube(elbow, wrist, b.forearm, b.forearm * 0.85f, 8), b.sleeves);
      f.Add(std::string("forearm") + l, Ellipsoid(wrist + Vec3(0, -1.5f, 0), Vec3(b.hand * 0.8f, b.hand, b.hand), 8, 5), b.skin);
    }
    Vec3 knee = f.Joint(std::string("shin") + l), ankle = f.Joint(std::string("foot") + l);
    if (!k.gown) {
      Vec3 hip = f.Joint(std::string("thigh") + l);
      f.Add(std::string("thigh") + l, Tube(hip + Vec3(0, 2, 0), knee, b.thigh, b.thigh * 0.85f, 8), b.trousers);
      // Slim at the ankle, so that a shin tipped far back at lift-off stays off the ground.
      f.Add(std::string("shin") + l, Tube(knee, ankle, b.shin, b.shin * 0.6f, 8), b.boots);
    }
    // The feet step out from under a gown too.
    f.Add(std::string("foot") + l, Box(Vec3(knee.x - b.shin, 0, -3), Vec3(knee.x + b.shin, ankle.y + 1, b.foot - 3)),
          b.boots);
  }
}

Mesh SideOutline(const std::vector<SectionPoint>& outline, float width, const Vec3& at) {
  // A quarter turn takes the outline's x to z.
  return Transformed(Extrude(outline, width), Affine::Translation(at) * Affine::RotationY(-1.5707963f));
}

Mesh FrontOutline(const std::vector<SectionPoint>& outline, float depth, const Vec3& at) {
  return Transformed(Extrude(outline, depth), Affine::Translation(at));
}

Mesh RoundShield(const Vec3& centre, float radius, float thickness) {
  Mesh disc = Lathe({{0, 0}, {radius, 0}, {radius, 0}, {radius, thickness}, {radius, thickness},
                     {radius * 0.3f, thickness * 1.6f}, {0, thickness * 2.2f}},
                    14);
  return Transformed(disc, Affine::Translation(centre) * Affine::RotationX(1.5707963f));
}

Mesh Skirt(float y0, float r0, float y1, float r1, float depth) {
  // Rows every quarter of the way down, so that a hem folding at the knees bends rather than breaks.
  std::vector<ProfilePoint> profile = {{0, y1}, {r1, y1}, {r1, y1}, {r1 * 0.97f, y1 + 2}};
  for (float t : {0.25f, 0.5f, 0.75f}) profile.push_back({r1 * 0.97f + (r0 - r1 * 0.97f) * t, y1 + 2 + (y0 - y1 - 2) * t});
  profile.insert(profile.end(), {{r0, y0}, {0, y0}});
  return Transformed(Lathe(profile, 14), Affine::Scaling(Vec3(1, 1, depth)));
}

Mesh Cape(float top, float width, float bottom, float flare, float z) {
  std::vector<std::vector<Vec3>> rings;
  const int columns = 10;
  for (int i = 0; i <= 6; ++i) {
    float s = float(i) / 6, y = top + (bottom - top) * s, half = width + (flare - width) * s;
    std::vector<Vec3> ring;
    for (int j = 0; j < columns; ++j) {
      float a = kPi * 2 * float(j) / float(columns);
      // A thin curved shell: wide in x, thin in z, bowed back at its middle.
      float x = half * std::cos(a), bow = (1 - (x / half) * (x / half)) * (3 + 4 * s);
      ring.emplace_back(x, y, z - bow - 1.2f * std::sin(a));  // rows run down: wound the other way
    }
    rings.push_back(ring);
  }
  rings.insert(rings.begin(), std::vector<Vec3>(columns, Vec3(0, top, z)));
  rings.emplace_back(columns, Vec3(0, bottom, z - 4));
  return Loft(rings);
}

}  // namespace contentgen
