-- Flying Islands: the board on a marble dais on an island floating over a sea of cloud, smaller
-- islands drifting about it, under the scene's afternoon sky with a banded giant and a moon.

PlaceArena("models\\skyfly", "models\\skyfly_backdrop")

-- The sun the lightmap has.
SetArenaSky({ time = 17, weather = "fine" })

-- The planets go with the sky's device objects, which the switch to this level makes anew.
function _skyfly_SwitchLevel()
  SkyDome("planets", "clear")
  -- name, size, spin, orbit angle, orbit rate, axis: both low over the far islands.
  SkyDome("planets", "add", "giant", 60, 2, 352, 0.2, 1, 0, -0.3)
  SkyDome("planets", "add", "moon", 18, 0, 348, 0.5, 1, 0, 0.5)
end

SetFog(1, 4000, 26000, 1, 200, 216, 234)
SetBGColor(200, 216, 234, 1)

TORNADO_BRIGHTNESS = 110

StartAmbience("skyfly")

-- Wisps of cloud blowing over the rim.
ParticlesAtPoints({ { x = 900, y = -60, z = 900 }, { x = -1700, y = -60, z = -200 } },
                  "ParticleSystems\\ruinmist.psf")

FlockAt("models\\bird", 8, -400, 900, 400)

HideOptionalEffects()
