-- What every arena script does the same way: its scenery and the board, the scene's sky, and
-- the effects it hangs on its model's named points.

GAME_VIEW = { fov = 70, near = 10, far = 10000 }

-- The arena's scenery and the board. The level model is named "level": the camera's pull-in
-- and the pick ray test it every frame, so its floor is real geometry around the board. The
-- backdrop and the painted sky, when the arena has them, are objects of their own. The board
-- stands at the one place the figures' shadows assume, its squares at `boardHeight` (0 when not
-- given) where the ground must clear a sea; the game's board is CHESS_BOARD. Gives the level
-- model's handle.
function PlaceArena(levelModel, backdropModel, skyModel, boardHeight)
  local y = boardHeight or 0
  -- The view the game starts with; an arena that needs other clip planes sets them after this,
  -- and the next arena has the game's again.
  SetFOVAndClipPlanes(GAME_VIEW.fov, GAME_VIEW.near, GAME_VIEW.far)
  local ground = InsertObject(levelModel, 0, 0, 0)
  SetName(ground, "level")
  EnableClipDistance(ground, 0)
  -- Its light is baked into a lightmap, which only the per-frame path draws.
  UseStaticBuffers(ground, 0)
  if backdropModel then
    local backdrop = InsertObject(backdropModel, 0, 0, 0)
    SetName(backdrop, "backdrop")
    EnableClipDistance(backdrop, 0)
  end
  if skyModel then
    local sky = InsertObject(skyModel, 0, 0, 0)
    SetName(sky, "sky")
    EnableClipDistance(sky, 0)
  end
  local board = InsertObject("models\\board", 0, y, 0)
  SetName(board, "chessboard")
  EnableClipDistance(board, 0)
  CHESS_BOARD = CreateChessBoard(0, y, 0, 100)
  return ground
end

-- Sky and weather are the scene's, not the level's: whatever the arena before left them at,
-- every arena sets them. sky: nil for none (a cave), or { time = hours, weather = "fine",
-- "cloudy", "overcast" or "storm" }. An arena that paints its own sky keeps it and the scene's
-- stays off; then time and weather say what the painting shows. The planets are the arena's
-- to add after this.
function SetArenaSky(sky)
  SkyDome("planets", "clear")
  if sky and FindObject("sky") == 0 then
    SkyDome("enable")
    SkyDome("time", sky.time)
    Weather("enable")
    Weather(sky.weather, 0)
  else
    SkyDome("disable")
    Weather("disable")
  end
end

-- The model's named points whose names begin with `prefix`, as { x, y, z } tables.
function ModelPoints(o, prefix)
  local points = {}
  for i = 0, GetHelperById(o) - 1 do
    local name, x, y, z = GetHelperById(o, i)
    if string.sub(name, 1, string.len(prefix)) == prefix then
      table.insert(points, { x = x, y = y, z = z })
    end
  end
  return points
end

-- A flame's or a glow's strength this frame, between `low` and 1: two beats that drift against
-- each other, and a flutter, each point in its own phase.
function Flicker(low, phase)
  local t = GetTime() + phase
  local beat = 0.5 + 0.25 * math.sin(t * 7.3) + 0.15 * math.sin(t * 17.9) + 0.1 * math.random()
  return low + (1 - low) * beat
end

-- A point of light for this frame at each point, and a glow sprite over it, `colour` scaled by
-- each point's flicker; only while the options allow the special effects.
function GlowAtPoints(points, range, size, colour, low)
  if SPECIALFX == 0 then return end
  for i, p in ipairs(points) do
    local f = Flicker(low, i * 1.7)
    local r, g, b = colour[1] * f, colour[2] * f, colour[3] * f
    AddLight(p.x, p.y, p.z, range, r, g, b, 1, 0)
    -- The flare's second texture coordinates pick the glow's bright middle.
    AddFlare(p.x, p.y, p.z, size * (0.85 + 0.15 * f), "Sprite\\glow", 0.5, 0.5, r, g, b)
  end
end

-- A particle source at each point, for the special effects only.
function ParticlesAtPoints(points, definition)
  if SPECIALFX == 0 then return end
  for _, p in ipairs(points) do InsertParticleSource(definition, p.x, p.y, p.z) end
end

-- A flock of `count` of the model wheeling about (x, y, z), for the special effects only. The
-- flock asks FlockMember for each member it takes.
function FlockAt(model, count, x, y, z)
  if SPECIALFX == 0 then return end
  FLOCK_MEMBER = { model = model, x = x, y = y, z = z, made = 0 }
  local flock = InsertFlock()
  for _ = 1, count do Cmd(flock, "Add FlockMember") end
end

-- Members start spread on a rising spiral, so that none sits on another.
function FlockMember()
  local m = FLOCK_MEMBER
  m.made = m.made + 1
  return InsertObject(m.model, m.x + 140 * math.cos(m.made), m.y + 25 * m.made, m.z + 140 * math.sin(m.made))
end

-- The optional effects the board's selector makes go too when the options turn them off.
function HideOptionalEffects()
  if SPECIALFX == 0 then SetRenderable(FindObject("FX_OPTIONAL_0"), 0) end
end
