-- Desert 2: the board on a limestone dais at evening, an oasis of palms beside it and three
-- pyramids gold in the last sun, under a dusk sky.

PlaceArena("models\\desert", "models\\desert_backdrop", "models\\desert_sky")

-- The low sun behind White is baked into the lightmap.
SetArenaSky({ time = 21, weather = "cloudy" })
SetFog(1, 3000, 22000, 1, 176, 140, 140)
SetBGColor(176, 140, 140, 1)

TORNADO_BRIGHTNESS = 80

StartAmbience("desert")

-- Sand lifted off the dunes by the evening wind.
ParticlesAtPoints({ { x = -2300, y = -30, z = 1400 }, { x = 1200, y = -30, z = 2600 } },
                  "ParticleSystems\\sandgust.psf")

HideOptionalEffects()
