-- Desert: the board on a sandstone dais among dunes, under a hazy afternoon sky.
--
-- Sky, weather and fog are the scene's, not the level's: whatever the arena before left them
-- at, this one sets them all.

-- The camera and the pick ray test the object named "level" every frame: the ground, the dais
-- and the near ruins. The dunes on the horizon and the sky are a second object.
local ground = InsertObject("models\\sands", 0, 0, 0)
SetName(ground, "level")
EnableClipDistance(ground, 0)
-- Its light is baked into a lightmap, which only the per-frame path draws.
UseStaticBuffers(ground, 0)
local horizon = InsertObject("models\\sands_backdrop", 0, 0, 0)
SetName(horizon, "backdrop")
EnableClipDistance(horizon, 0)

local board = InsertObject("models\\board", 0, 0, 0)
SetName(board, "chessboard")
EnableClipDistance(board, 0)

-- The selector, the figures' shadows and the camera all assume this place and size.
CreateChessBoard(0, 0, 0, 100)

-- The sky is painted into the backdrop, its sun baked into the lightmap.
SkyDome("disable")
Weather("disable")
SetFog(1, 4000, 24000, 1, 226, 196, 150)
SetBGColor(226, 196, 150, 1)

-- A dust devil rather than a storm cloud.
TORNADO_BRIGHTNESS = 95
TORNADO_CENTRE = { x = -400, z = 400 }

StartAmbience("sands")

-- Sand blown off the dunes upwind, a graphics effect the options turn off.
if SPECIALFX ~= 0 then
  InsertParticleSource("ParticleSystems\\sandgust.psf", -2100, -30, 1000)
  InsertParticleSource("ParticleSystems\\sandgust.psf", -2200, -30, -100)
end

if SPECIALFX == 0 then SetRenderable(FindObject("FX_OPTIONAL_0"), 0) end
