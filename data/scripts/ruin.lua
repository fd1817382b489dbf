-- Ruins: the board on the floor of a fallen temple, between broken colonnades, under grey clouds.

PlaceArena("models\\ruin", "models\\ruin_backdrop", "models\\ruin_sky")

-- The clouds' soft light is baked into the lightmap.
SetArenaSky({ time = 16, weather = "cloudy" })
SetFog(1, 3000, 22000, 1, 174, 182, 188)
SetBGColor(174, 182, 188, 1)

-- Grey as the clouds it rises into.
TORNADO_BRIGHTNESS = 55

StartAmbience("ruin")

-- Mist drifting low over the grass, a graphics effect the options turn off.
ParticlesAtPoints({ { x = -2000, y = -40, z = 1300 }, { x = -2300, y = -40, z = -200 } },
                  "ParticleSystems\\ruinmist.psf")

HideOptionalEffects()
