-- Desert: the board on a sandstone dais among dunes, under a hazy afternoon sky.

PlaceArena("models\\sands", "models\\sands_backdrop", "models\\sands_sky")

-- The sun is baked into the lightmap.
SetArenaSky({ time = 15, weather = "fine" })
SetFog(1, 4000, 24000, 1, 226, 196, 150)
SetBGColor(226, 196, 150, 1)

-- A dust devil rather than a storm cloud.
TORNADO_BRIGHTNESS = 95

StartAmbience("sands")

-- Sand blown off the dunes upwind, a graphics effect the options turn off.
ParticlesAtPoints({ { x = -2100, y = -30, z = 1000 }, { x = -2200, y = -30, z = -100 } },
                  "ParticleSystems\\sandgust.psf")

HideOptionalEffects()
