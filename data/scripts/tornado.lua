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

-- The board's class as ClassID gives it, and where the arenas stood it before they asked it.
local CHESS_BOARD_CLASS = 1126918805
local OLD_CENTRE = { x = -400, z = 400 }

local function isBoard(h)
  return h and h ~= 0 and ClassID(h) == CHESS_BOARD_CLASS
end

-- The level's board: the arena's CHESS_BOARD, else whichever board a level script made itself.
-- A handle left from another level names no board.
local function board()
  if isBoard(CHESS_BOARD) then return CHESS_BOARD end
  for i = 0, NumObjects() - 1 do
    local h = ObjectAtIdx(i)
    if isBoard(h) then return h end
  end
  return nil
end

local function boardCentre()
  local h = board()
  if h then
    local x, _, z = GetVector(h, "centre")
    if x and z then return x, z end
  end
  return OLD_CENTRE.x, OLD_CENTRE.z
end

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
  -- The funnel wanders about the middle of the level's board, wherever that stands.
  tornado.x, tornado.z = boardCentre()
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
