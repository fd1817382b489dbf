#pragma once
// Bodies and the things they carry, shared by the figures: a humanoid body on the biped
// skeleton, and weapons, shields and garments built from the mesh toolkit.
#include <vector>

#include "mesh/Extrude.h"
#include "mesh/Primitives.h"
#include "models/Figure.h"

namespace contentgen {

struct Body {
  BipedBuild build;
  float thigh = 3.8f, shin = 3.2f, upperArm = 2.8f, forearm = 2.4f, hand = 2.4f, foot = 9;
  float hips = 7.5f, waist = 6.5f, chest = 8.5f, depth = 0.7f;  // torso radii; depth scales z
  Vec3 head = Vec3(6, 7, 6.5f);
  bool arms = true;  // a gown (build.gown) hides the legs, all but the feet
  Material skin, top, sleeves, trousers, boots;
};

void AddBody(FigureBuilder& figure, const Body& body);

// Where the body's right and left hands are in the rest pose.
Vec3 RightHand(const Body& body);
Vec3 LeftHand(const Body& body);

// A flat shape stood in the yz plane (its outline's x along z, y along y), `width` thick in x.
Mesh SideOutline(const std::vector<SectionPoint>& outline, float width, const Vec3& at);
// A flat shape in the xy plane, facing +z.
Mesh FrontOutline(const std::vector<SectionPoint>& outline, float depth, const Vec3& at);
// A round shield facing +z at the point, its rim `radius` wide.
Mesh RoundShield(const Vec3& centre, float radius, float thickness);
// A garment hanging from the waist: a flared skirt or robe from y0 (radius r0) down to y1.
Mesh Skirt(float y0, float r0, float y1, float r1, float depth);
// A cape from the shoulders down behind the body.
Mesh Cape(float top, float width, float bottom, float flare, float z);

}  // namespace contentgen
