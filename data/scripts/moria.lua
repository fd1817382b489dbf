-- Blue Gorge: the board on a slate shelf deep in a narrow canyon. The walls stand within the
-- camera's orbit, so it is pulled in before them; crystals glow blue at their feet.

local ground = PlaceArena("models\\moria", "models\\moria_backdrop", "models\\moria_sky")

-- The sun over the eastern rim and the crystals' glow are baked into the lightmap.
SetArenaSky({ time = 12, weather = "fine" })
SetFog(1, 1500, 14000, 1, 96, 116, 150)
SetBGColor(96, 116, 150, 1)

TORNADO_BRIGHTNESS = 70

StartAmbience("moria")

local crystals = ModelPoints(ground, "crystal")
ParticlesAtPoints(crystals, "ParticleSystems\\motes.psf")

-- The crystals' light breathes slowly.
function _moria_Update()
  GlowAtPoints(crystals, 700, 260, { 110, 190, 255 }, 0.75)
end

HideOptionalEffects()
