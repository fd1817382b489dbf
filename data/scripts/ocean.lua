-- Ocean Island: the board on a stone terrace on a low sandy island with palms, in a sea that
-- moves under the scene's afternoon sky.

-- The squares stand higher than elsewhere, so that the terrace round them clears the sea.
local ground = PlaceArena("models\\ocean", "models\\ocean_backdrop", nil, 6)

-- The sea is drawn a little nearer than it lies, by a margin that grows with the far plane over
-- the near one: a near plane further out keeps the margin within what the board's height clears,
-- and the far one ends in the fog.
SetFOVAndClipPlanes(GAME_VIEW.fov, 30, 10000)

SetArenaSky({ time = 16, weather = "fine" })

-- A 64 x 64 sea of 80-unit cells whose crests stay within a unit or two of the level, below the
-- terrace and the sand round it; the swell shows in its moving light and its foam.
Water("init", 6, -7, 0.0008, 30, 10, 100, 100, 1, 25, 0, 0)
Water("enable")
-- Foam gathers on the steepest faces and thins out slowly.
FOAM_NORMALY = 0.99998
FOAM_WHIP = 40000
FOAM_FADEOUT = 0.5
FOAM_BUBBLES = 0.2
-- The bumps bend the refracted and reflected pictures; the sea takes the fog's colour, bluer.
BUMP_RSX, BUMP_RSZ, BUMP_RSY = 0.04, 0.04, 0
BUMP_SX, BUMP_SZ, BUMP_SY = 0.05, 0.05, 0
BUMP_HSX, BUMP_HSZ, BUMP_HSY = 0.05, 0.05, 0
FFR, FFG, FFB = 0.55, 0.8, 1

SetFog(1, 3000, 9500, 1, 190, 212, 230)
SetBGColor(190, 212, 230, 1)

TORNADO_BRIGHTNESS = 110

StartAmbience("ocean")

-- Spray where the sea breaks on the rocks.
ParticlesAtPoints(ModelPoints(ground, "spray"), "ParticleSystems\\spray.psf")

FlockAt("models\\gull", 6, -400, 700, 400)

HideOptionalEffects()
