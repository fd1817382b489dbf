#pragma once
// The look of a particle source: the ".psf" file, a raw 332-byte little-endian record. The
// content generator writes it and the engine reads it through the same functions below, so the
// two cannot drift. A file shorter than the record sets only its leading bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#pragma pack(push, 1)
struct ParticleDefinition {
  // Bit 0 of the flags: quads lie in the local X-Z plane and never turn.
  static constexpr uint16_t kFlat = 1;
  // Blend modes: alpha blending, any other value adds.
  static constexpr int8_t kBlendAlpha = 1;
  // Fade modes: the particle fades with its travelled distance.
  enum Fade : int8_t { kFadeNone = 0, kFadeAlpha = 1, kFadeSize = 2, kFadeAlphaAndSize = 3 };
  static constexpr size_t kSpriteChars = 256;

  float widthMin = 100.0f;
  float heightMin = 100.0f;
  float widthMax = 150.0f;
  float heightMax = 150.0f;
  int16_t initialBurst = 0;
  uint16_t flags = 0;
  int32_t particlesPerSecond = 1;
  float direction[3] = {0.0f, 1.0f, 0.0f};
  uint8_t unused36[4] = {};
  float spread = 90.0f;  // degrees
  float gravity = 0.0f;
  uint8_t unused48[4] = {};
  int8_t blend = kBlendAlpha;
  int8_t fade = kFadeAlpha;
  uint8_t unused54[2] = {};
  float rotationRange = 360.0f;  // degrees
  char sprite[kSpriteChars] = "fire";
  float maxDistance = 200.0f;
  float speedMin = 30.0f;
  float speedMax = 50.0f;
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t unused331 = 0;
};
#pragma pack(pop)

static_assert(sizeof(ParticleDefinition) == 332);
static_assert(offsetof(ParticleDefinition, initialBurst) == 16);
static_assert(offsetof(ParticleDefinition, particlesPerSecond) == 20);
static_assert(offsetof(ParticleDefinition, spread) == 40);
static_assert(offsetof(ParticleDefinition, blend) == 52);
static_assert(offsetof(ParticleDefinition, rotationRange) == 56);
static_assert(offsetof(ParticleDefinition, sprite) == 60);
static_assert(offsetof(ParticleDefinition, maxDistance) == 316);
static_assert(offsetof(ParticleDefinition, red) == 328);
static_assert(std::endian::native == std::endian::little, "the record is copied byte for byte");

// The file's bytes.
inline std::string EncodeParticleDefinition(const ParticleDefinition& definition) {
  return std::string(reinterpret_cast<const char*>(&definition), sizeof definition);
}

// Overwrites the leading `size` bytes of the record (at most all of it). The sprite name always
// ends inside its field, whatever the file held.
inline void DecodeParticleDefinition(const void* bytes, size_t size, ParticleDefinition& definition) {
  std::memcpy(&definition, bytes, size < sizeof definition ? size : sizeof definition);
  definition.sprite[ParticleDefinition::kSpriteChars - 1] = '\0';
}
