-- Cemetery: the board on the flagstones before a crypt at night, among leaning graves and dead
-- trees, under the stars and a low moon, with bats about.

PlaceArena("models\\cemetary", "models\\cemetary_backdrop", "models\\cemetary_sky")

-- The moonlight is baked into the lightmap.
SetArenaSky({ time = 23, weather = "fine" })
SetFog(1, 1200, 12000, 1, 38, 44, 62)
SetBGColor(38, 44, 62, 1)

-- Pale as a ghost against the night.
TORNADO_BRIGHTNESS = 40

StartAmbience("cemetary")

-- Ground fog creeping between the graves.
ParticlesAtPoints({ { x = -1900, y = -30, z = 700 }, { x = 1100, y = -30, z = 200 }, { x = -400, y = -30, z = 1900 } },
                  "ParticleSystems\\gravemist.psf")

FlockAt("models\\bat", 10, -400, 700, 400)

HideOptionalEffects()
