-- The whirlwind that rises when a game is won: it wanders over the loser's half of the board,
-- roaring, until the game returns to the menu or a game is loaded. It keeps to the board so that
-- a camera behind White's edge looks at it rather than from inside it when White loses.
--
-- The tornado is found by name rather than kept by handle: every game unloads its level, and
-- with it the tornado of the game before.

TORNADO_NAME = "tornado"
-- A level script may set the smoke's brightness offset before a game ends.
TORNADO_BRIGHTNESS = TORNADO_BRIGHTNESS or 40

local WANDER_RADIUS = 260
local LOSER_OFFSET = 250  -- from the board's middle towards the loser's back rank

local tornado = { time = 0, side = 1 }

local function find()
  local h = FindObject(TORNADO_NAME)
  if h ~= 0 then return h end
  return nil
end

-- whiteWon: 1 when White won, 0 when Black did.
function tornado_Start(whiteWon)
  local h = find()
  if not h then
    h = CreateTornado()
    if not h or h == 0 then return end
    SetName(h, TORNADO_NAME)
  end
  tornado.time = 0
  tornado.side = (whiteWon == 1) and 1 or -1
  -- The funnel wanders about the middle of the board the arena placed, wherever that stands.
  local x, _, z = GetVector(CHESS_BOARD, "centre")
  tornado.x, tornado.z = x, z
  tornado_Update(h)
  SetRenderable(h, 1)
  SetUpdatable(h, 1)
  StartLoop("tornado", TORNADO_SOUND, 0.8)
end

function tornado_Update(h)
  tornado.time = tornado.time + (GetDT() or 0)
  local t = tornado.time
  local cx = tornado.x
  local cz = tornado.z + LOSER_OFFSET * tornado.side
  local x = cx + WANDER_RADIUS * math.sin(t * 0.31) + 90 * math.sin(t * 0.87)
  local z = cz + WANDER_RADIUS * 0.6 * math.cos(t * 0.23) + 70 * math.cos(t * 0.71)
  SetString(h, "pos", string.format("%f %f %f", x, 0, z))
  SetString(h, "clr", string.format("%d", TORNADO_BRIGHTNESS))
end

function tornado_Off()
  local h = find()
  if h then SetRenderable(h, 0) end
  StopLoop("tornado")
end
