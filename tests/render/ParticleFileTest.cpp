/*
 * Checks how a particle source turns the bytes of a definition file into its settings. Most tests
 * write a file, call Start on a source and compare the result with the expected definition in
 * encoded form, which covers the encoded fields in one comparison. Start reports false for an
 * absent file, whereas an empty or cut-off one loads with defaults in place of the bytes it lacks.
 * Because a definition is kept per path once read, tests must not reuse a path for new contents
 * unless that is what they check.
 */
#include <cstring>

#include "ParticleTestUtil.h"

namespace {

// Every field away from its default.
ParticleDefinition custom() {
  ParticleDefinition d;
  d.widthMin = 1;
  d.heightMin = 2;
  d.widthMax = 3;
  d.heightMax = 4;
  d.initialBurst = 5;
  d.flags = ParticleDefinition::kFlat;
  d.particlesPerSecond = 7;
  d.direction[0] = 1;
  d.direction[1] = 0;
  d.direction[2] = -1;
  d.spread = 45;
  d.gravity = -9;
  d.blend = 0;
  d.fade = ParticleDefinition::kFadeAlphaAndSize;
  d.rotationRange = 180;
  std::strcpy(d.sprite, "smoke");
  d.maxDistance = 500;
  d.speedMin = 5;
  d.speedMax = 6;
  d.red = 0x12;
  d.green = 0x34;
  d.blue = 0x56;
  return d;
}

std::string Bytes(const ParticleDefinition& d) { return EncodeParticleDefinition(d); }

using ParticleFileTest = ParticleTest;

TEST_F(ParticleFileTest, FullFileRoundTrips) {
  CParticleSource source;
  ASSERT_TRUE(source.Start(scene.get(), WritePsf("full", custom())));
  EXPECT_EQ(Bytes(source.GetDefinition()), Bytes(custom()));
  // The three colour bytes become 0xRRGGBB under a full alpha of 0xFF.
  EXPECT_EQ(source.GetColour(), 0xFF123456u);
}

TEST_F(ParticleFileTest, ShortFileKeepsTheDefaultsOfTheMissingBytes) {
  CParticleSource source;
  ASSERT_TRUE(source.Start(scene.get(), WritePsf("short", custom(), 56)));
  // The cut at byte 56 lies before the sprite name, so "fire" and the range of 360 below are
  // defaults, not the "smoke" and 180 of custom().
  std::string expected = Bytes(custom()).substr(0, 56) + Bytes(ParticleDefinition()).substr(56);
  EXPECT_EQ(Bytes(source.GetDefinition()), expected);
  EXPECT_EQ(source.GetDefinition().fade, ParticleDefinition::kFadeAlphaAndSize);
  EXPECT_STREQ(source.GetDefinition().sprite, "fire");
  EXPECT_EQ(source.GetDefinition().rotationRange, 360.0f);
  EXPECT_EQ(source.GetColour(), 0xFF000000u);
}

TEST_F(ParticleFileTest, DamagedFiles) {
  ParticleDefinition unterminated;
  // Fills the array to its last byte, leaving no terminator; the expected length of 255 shows that
  // loading ends the name at index 255.
  std::memset(unterminated.sprite, 'a', sizeof unterminated.sprite);
  ParticleDefinition negative;
  negative.particlesPerSecond = -5;
  ParticleDefinition huge;
  huge.particlesPerSecond = 0x7FFFFFFF;
  struct Case {
    const char* name;
    std::string bytes;
    void (*check)(const CParticleSource&);
  };
  const Case cases[] = {
      {"empty", "", [](const CParticleSource& s) { EXPECT_EQ(Bytes(s.GetDefinition()), Bytes(ParticleDefinition())); }},
      {"overlong", Bytes(custom()) + std::string(700, '\x7F'),
       [](const CParticleSource& s) { EXPECT_EQ(Bytes(s.GetDefinition()), Bytes(custom())); }},
      {"sprite without terminator", Bytes(unterminated),
       [](const CParticleSource& s) { EXPECT_EQ(std::strlen(s.GetDefinition().sprite), 255u); }},
      {"negative rate", Bytes(negative),
       [](const CParticleSource& s) { EXPECT_EQ(s.GetDefinition().particlesPerSecond, 0); }},
      {"huge rate", Bytes(huge),
       [](const CParticleSource& s) {
         EXPECT_EQ(s.GetDefinition().particlesPerSecond, CParticleSource::kMaxParticlesPerSecond);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own path, since a second Start on the same one would return the first
    // case's definition.
    std::string path = Path(c.name);
    WriteFile(path, c.bytes);
    CParticleSource source;
    ASSERT_TRUE(source.Start(scene.get(), path));
    c.check(source);
  }
}

TEST_F(ParticleFileTest, MissingFileKeepsTheDefaults) {
  CParticleSource source;
  EXPECT_FALSE(source.Start(scene.get(), "nowhere.psf"));
  EXPECT_EQ(Bytes(source.GetDefinition()), Bytes(ParticleDefinition()));
  // The colour stays 0, without even the opaque alpha that a successful Start sets.
  EXPECT_EQ(source.GetColour(), 0u);
}

TEST_F(ParticleFileTest, DefinitionIsReadOncePerPath) {
  std::string path = WritePsf("cached", custom());
  CParticleSource first;
  ASSERT_TRUE(first.Start(scene.get(), path));
  // Changes the file behind the loaded definition; the second source must still see the old
  // contents.
  WriteFile(path, Bytes(ParticleDefinition()));
  CParticleSource second;
  ASSERT_TRUE(second.Start(scene.get(), path));
  EXPECT_EQ(Bytes(second.GetDefinition()), Bytes(custom()));
  // A path spelled differently is another entry.
  CParticleSource third;
  // The prefix leads to the same file but not to the same entry, so this source reads the
  // overwritten contents.
  ASSERT_TRUE(third.Start(scene.get(), ".\\" + path));
  EXPECT_EQ(Bytes(third.GetDefinition()), Bytes(ParticleDefinition()));
}

TEST_F(ParticleFileTest, SpriteIsTheBaseNameUnderTextures) {
  WriteSprite("Textures/Sprite/Sparks.tga");
  ParticleDefinition d;
  // Mixes both kinds of slash and adds an extension; the folders and ".tga" are dropped, leaving
  // "Sparks" to be looked up under Textures.
  std::strcpy(d.sprite, "effects/old\\Sparks.tga");
  CParticleSource source;
  ASSERT_TRUE(source.Start(scene.get(), WritePsf("sprite", d)));
  EXPECT_STREQ(source.GetDefinition().sprite, "Sparks");
  ASSERT_NE(source.GetSprite(), nullptr);
  EXPECT_EQ(source.GetSprite(), scene->FindTexture("Sparks"));

  CParticleSource missing;
  // A sprite that cannot be found does not make Start fail; the source just has no texture.
  ASSERT_TRUE(missing.Start(scene.get(), WritePsf("nosprite", ParticleDefinition())));
  EXPECT_EQ(missing.GetSprite(), nullptr);
  EXPECT_EQ(missing.Render(nullptr, scene.get()), 0);
}

}  // namespace
