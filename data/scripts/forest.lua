-- Forest: the board on a floor of flat stones in a clearing among firs and oaks, a morning sun
-- through the gaps, birds wheeling over the crowns.

PlaceArena("models\\forest", "models\\forest_backdrop", "models\\forest_sky")

-- The sun is baked into the lightmap.
SetArenaSky({ time = 10, weather = "fine" })
SetFog(1, 2500, 20000, 1, 168, 188, 192)
SetBGColor(168, 188, 192, 1)

-- A dark whirl of leaves and dust.
TORNADO_BRIGHTNESS = 60

StartAmbience("forest")

-- Leaves let go by the crowns round the clearing and carried over it by the wind.
ParticlesAtPoints({ { x = 900, y = 650, z = 300 }, { x = -1700, y = 700, z = 900 }, { x = -500, y = 650, z = 1750 } },
                  "ParticleSystems\\leaves.psf")

-- Birds wheeling over the crowns.
FlockAt("models\\bird", 12, -400, 1300, 400)

HideOptionalEffects()
