// Particle definitions: the selected square's sparks and its rising rings, and the arenas'
// weather, flames and glows. The selector turns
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

// Mist drifting low over the ruins' grass: broad, pale and slow.
ParticleDefinition ruinMist() {
  ParticleDefinition mist = sandGust();
  mist.widthMin = mist.heightMin = 220;
  mist.widthMax = mist.heightMax = 380;
  mist.particlesPerSecond = 1;
  mist.direction[0] = 0.8f, mist.direction[1] = 0.02f, mist.direction[2] = 0.6f;
  mist.maxDistance = 1800;
  mist.speedMin = 30, mist.speedMax = 55;
  mist.red = 200, mist.green = 206, mist.blue = 210;
  return mist;
}

// Spray thrown up where the sea breaks on the rocks, white and quickly gone.
ParticleDefinition seaSpray() {
  ParticleDefinition spray = sandGust();
  spray.widthMin = spray.heightMin = 40;
  spray.widthMax = spray.heightMax = 90;
  spray.particlesPerSecond = 4;
  spray.direction[0] = 0.2f, spray.direction[1] = 1, spray.direction[2] = 0.1f;
  spray.spread = 50;
  spray.maxDistance = 160;
  spray.speedMin = 50, spray.speedMax = 90;
  spray.red = 240, spray.green = 248, spray.blue = 255;
  return spray;
}

// Ground fog creeping between the graves at night: low, dark and slow.
ParticleDefinition graveMist() {
  ParticleDefinition mist = ruinMist();
  mist.direction[0] = 0.6f, mist.direction[1] = 0.0f, mist.direction[2] = -0.8f;
  mist.speedMin = 20, mist.speedMax = 40;
  mist.red = 96, mist.green = 106, mist.blue = 130;
  return mist;
}

// Specks of blue light rising slowly off the gorge's crystals.
ParticleDefinition crystalMotes() {
  ParticleDefinition motes;
  motes.widthMin = motes.heightMin = 8;
  motes.widthMax = motes.heightMax = 16;
  motes.particlesPerSecond = 4;
  motes.spread = 70;
  motes.blend = 2;
  motes.fade = ParticleDefinition::kFadeAlpha;
  std::snprintf(motes.sprite, sizeof motes.sprite, "glow");
  motes.maxDistance = 260;
  motes.speedMin = 12, motes.speedMax = 28;
  motes.red = 120, motes.green = 200, motes.blue = 255;
  return motes;
}

// Embers thrown up from the lava, climbing fast and going out.
ParticleDefinition embers() {
  ParticleDefinition embers;
  embers.widthMin = embers.heightMin = 10;
  embers.widthMax = embers.heightMax = 22;
  embers.particlesPerSecond = 14;
  embers.spread = 35;
  embers.blend = 2;
  embers.fade = ParticleDefinition::kFadeAlphaAndSize;
  std::snprintf(embers.sprite, sizeof embers.sprite, "glow");
  embers.maxDistance = 520;
  embers.speedMin = 70, embers.speedMax = 150;
  embers.red = 255, embers.green = 130, embers.blue = 40;
  return embers;
}

// A torch's flame: tongues licking up from the cup, shrinking as they rise.
ParticleDefinition torchFlame() {
  ParticleDefinition flame;
  flame.widthMin = flame.heightMin = 26;
  flame.widthMax = flame.heightMax = 44;
  flame.particlesPerSecond = 22;
  flame.spread = 14;
  flame.blend = 2;
  flame.fade = ParticleDefinition::kFadeAlphaAndSize;
  flame.rotationRange = 30;
  flame.maxDistance = 62;
  flame.speedMin = 55, flame.speedMax = 85;
  flame.red = 255, flame.green = 170, flame.blue = 80;
  return flame;
}

// Glints that flash on the heaps of gold and fade where they appeared.
ParticleDefinition goldGlints() {
  ParticleDefinition glints;
  glints.widthMin = glints.heightMin = 18;
  glints.widthMax = glints.heightMax = 34;
  glints.particlesPerSecond = 3;
  glints.spread = 180;
  glints.blend = 2;
  glints.fade = ParticleDefinition::kFadeAlphaAndSize;
  std::snprintf(glints.sprite, sizeof glints.sprite, "star");
  glints.maxDistance = 6;
  glints.speedMin = 3, glints.speedMax = 6;
  glints.red = 255, glints.green = 230, glints.blue = 150;
  return glints;
}

// Leaves let go by the crowns, tumbling down and away on the wind.
ParticleDefinition fallingLeaves() {
  ParticleDefinition leaves;
  leaves.widthMin = 14, leaves.heightMin = 7;
  leaves.widthMax = 22, leaves.heightMax = 11;
  leaves.particlesPerSecond = 3;
  leaves.direction[0] = 0.7f, leaves.direction[1] = -0.5f, leaves.direction[2] = 0.3f;
  leaves.spread = 40;
  leaves.blend = ParticleDefinition::kBlendAlpha;
  leaves.fade = ParticleDefinition::kFadeAlpha;
  std::snprintf(leaves.sprite, sizeof leaves.sprite, "leaf_fly");
  leaves.maxDistance = 900;
  leaves.speedMin = 40, leaves.speedMax = 80;
  leaves.red = 255, leaves.green = 255, leaves.blue = 255;
  return leaves;
}

}  // namespace

void AddParticles(std::vector<Product>& products) {
  products.push_back({"particles", [](FileList& out) {
                        out.push_back({"ParticleSystems\\selection.psf", EncodeParticleDefinition(selectionSparks())});
                        out.push_back({"ParticleSystems\\selection1.psf", EncodeParticleDefinition(selectionRings())});
                        out.push_back({"ParticleSystems\\sandgust.psf", EncodeParticleDefinition(sandGust())});
                        out.push_back({"ParticleSystems\\ruinmist.psf", EncodeParticleDefinition(ruinMist())});
                        out.push_back({"ParticleSystems\\spray.psf", EncodeParticleDefinition(seaSpray())});
                        out.push_back({"ParticleSystems\\gravemist.psf", EncodeParticleDefinition(graveMist())});
                        out.push_back({"ParticleSystems\\motes.psf", EncodeParticleDefinition(crystalMotes())});
                        out.push_back({"ParticleSystems\\embers.psf", EncodeParticleDefinition(embers())});
                        out.push_back({"ParticleSystems\\torch.psf", EncodeParticleDefinition(torchFlame())});
                        out.push_back({"ParticleSystems\\glints.psf", EncodeParticleDefinition(goldGlints())});
                        out.push_back({"ParticleSystems\\leaves.psf", EncodeParticleDefinition(fallingLeaves())});
                      }});
}

}  // namespace contentgen
