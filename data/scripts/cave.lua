-- Treasure Cave: the board among heaps of gold in a closed cavern, lit by the torches on its
-- walls alone. No sky is drawn.

local ground = PlaceArena("models\\cave")

-- The torchlight is baked into the lightmap; the flames and their flicker are the script's.
SetArenaSky(nil)
SetFog(1, 1400, 5200, 1, 22, 15, 10)
SetBGColor(8, 6, 4, 1)

-- Dark smoke under the vault.
TORNADO_BRIGHTNESS = 20

StartAmbience("cave")

local torches = ModelPoints(ground, "torch")
ParticlesAtPoints(torches, "ParticleSystems\\torch.psf")
ParticlesAtPoints(ModelPoints(ground, "gold"), "ParticleSystems\\glints.psf")

function _cave_Update()
  GlowAtPoints(torches, 1400, 380, { 255, 200, 130 }, 0.6)
end

HideOptionalEffects()
