// Particle definitions: the selected square's sparks and its rising rings, and the arenas'
// weather. The selector turns
// both about the square's centre and stops the sparks after two seconds, so those that have
// flown out by then stay hanging around the square, turning with it.
#include <cstdio>

#include "Product.h"
#include "render/ParticleDefinition.h"

namespace contentgen {

namespace {

// Sparks that fly up and out of the square for two seconds; none has travelled its distance
// by then, so all of them stay.
ParticleDefinition selectionSparks() {
  ParticleDefinition sparks;
  sparks.widthMin = sparks.heightMin = 9;
  sparks.widthMax = sparks.heightMax = 17;
  sparks.particlesPerSecond = 24;
  sparks.direction[0] = 0, sparks.direction[1] = 0.7f, sparks.direction[2] = 0;
  sparks.spread = 360;
  sparks.blend = 2;  // added
  sparks.fade = ParticleDefinition::kFadeAlpha;
  std::snprintf(sparks.sprite, sizeof sparks.sprite, "selspark");
  sparks.maxDistance = 90;
  sparks.speedMin = 18, sparks.speedMax = 34;
  sparks.red = 255, sparks.green = 205, sparks.blue = 110;
  return sparks;
}

// Rings lying on the square that rise a little, shrink and fade, two a second, for as long as
// the square is selected.
ParticleDefinition selectionRings() {
  ParticleDefinition rings;
  rings.widthMin = rings.heightMin = 88;
  rings.widthMax = rings.heightMax = 96;
  rings.flags = ParticleDefinition::kFlat;
  rings.particlesPerSecond = 2;
  rings.spread = 0;
  rings.blend = 2;
  rings.fade = ParticleDefinition::kFadeAlphaAndSize;
  rings.rotationRange = 0;
  std::snprintf(rings.sprite, sizeof rings.sprite, "selring");
  rings.maxDistance = 18;
  rings.speedMin = 9, rings.speedMax = 11;
  rings.red = 150, rings.green = 215, rings.blue = 255;
  return rings;
}

// Sand blown off the dunes across the arena: big, faint puffs that drift with the wind and thin
// out as they go.
ParticleDefinition sandGust() {
  ParticleDefinition gust;
  gust.widthMin = gust.heightMin = 150;
  gust.widthMax = gust.heightMax = 260;
  gust.particlesPerSecond = 2;
  gust.direction[0] = 1, gust.direction[1] = 0.05f, gust.direction[2] = -0.2f;
  gust.spread = 25;
  gust.blend = ParticleDefinition::kBlendAlpha;
  gust.fade = ParticleDefinition::kFadeAlpha;
  std::snprintf(gust.sprite, sizeof gust.sprite, "smoke");
  gust.maxDistance = 2600;
  gust.speedMin = 90, gust.speedMax = 140;
  gust.red = 226, gust.green = 192, gust.blue = 140;
  return gust;
}

}  // namespace

void AddParticles(std::vector<Product>& products) {
  products.push_back({"particles", [](FileList& out) {
                        out.push_back({"ParticleSystems\\selection.psf", EncodeParticleDefinition(selectionSparks())});
                        out.push_back({"ParticleSystems\\selection1.psf", EncodeParticleDefinition(selectionRings())});
                        out.push_back({"ParticleSystems\\sandgust.psf", EncodeParticleDefinition(sandGust())});
                      }});
}

}  // namespace contentgen
