-- Ice and Lava: White's half of the land frozen, its ice shining; Black's half black basalt
-- cut by rivers of lava that glow, throw up embers and flicker.

local ground = PlaceArena("models\\icelava", "models\\icelava_backdrop", "models\\icelava_sky")

-- The cold sun and the lava's glow are baked into the lightmap.
SetArenaSky({ time = 9, weather = "fine" })
SetFog(1, 3000, 20000, 1, 118, 112, 124)
SetBGColor(118, 112, 124, 1)

-- Lit red from below.
TORNADO_BRIGHTNESS = 35

StartAmbience("icelava")

local vents = ModelPoints(ground, "lava")
ParticlesAtPoints(vents, "ParticleSystems\\embers.psf")

-- The lava's light flickers over each vent.
function _icelava_Update()
  GlowAtPoints(vents, 900, 700, { 255, 120, 40 }, 0.55)
end

HideOptionalEffects()
