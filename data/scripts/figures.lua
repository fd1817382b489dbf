-- The twelve figure models' behaviour: walking, fighting, dying, castling, en passant and
-- promotion, driven by the figures' "mode" parameter as the board sets it.
--
-- The board sets mode 2 (walk) or 1 (attack) and waits until every rendered figure is back in
-- mode 0. A figure struck in a fight sets its own mode 3 at once and hides itself when its death
-- has played; a figure left rendered in any other mode would keep the board waiting for good.
-- Whatever the board does to a figure's mode from outside (a new game, a load) ends the action
-- the script was playing on it.
--
-- Angles are radians, as the engine's. Models face +z at yaw 0; a yaw a turns +z to
-- (-sin a, 0, cos a).

local WALK, ATTACK, DYING = 2, 1, 3

-- Per model: walking speed (units a second, the ground its walk animation covers in a second
-- at 30 frames), how far from its victim it strikes, and the arc of a knight's flight or leap
-- (0: on foot).
local MODELS = {
  pawn = { speed = 95, reach = 62, arc = 0 },
  skeleton = { speed = 95, reach = 62, arc = 0 },
  dwarf = { speed = 75, reach = 64, arc = 0 },
  golem = { speed = 70, reach = 72, arc = 0 },
  pegasus = { speed = 110, reach = 75, arc = 130, wings = true },
  werewolf = { speed = 110, reach = 70, arc = 70 },
  elf = { speed = 105, reach = 66, arc = 0 },
  vampire = { speed = 115, reach = 64, arc = 0 },
  queen = { speed = 100, reach = 66, arc = 0 },
  witch = { speed = 100, reach = 66, arc = 0 },
  king = { speed = 95, reach = 66, arc = 0 },
  necromancer = { speed = 95, reach = 66, arc = 0 },
}

-- The model a promoted pawn becomes, by piece and side (White first).
PROMOTION_MODELS = {
  queen = { "queen", "witch" },
  rook = { "dwarf", "golem" },
  knight = { "pegasus", "werewolf" },
  bishop = { "elf", "vampire" },
}

local ANIMATION_FPS = 30
-- When the animation files are missing, the actions still take this long.
local FALLBACK_SECONDS = { attack = 1.0, hit = 0.4, die = 1.2, rise = 1.0 }
local STRIKE_AT = 0.55       -- share of the attack at which the blow lands
local SINK_SECONDS = 0.8     -- a dead figure sinks into the ground before it is hidden
local SINK_DEPTH = 70
local VICTIM_PATIENCE = 6.0  -- seconds an attacker waits for its victim to fall
local CASTLING_DELAY = 0.6   -- the rook lets the king pass first
local CASTLING_BULGE = 45    -- ... and steps aside towards its own edge of the board

-- Script state by figure handle; the engine's parameters stay the truth for the board.
FIGURE_STATE = FIGURE_STATE or {}

local function flag(value)
  return value ~= nil and value ~= 0 and value ~= false
end

local function tempo()
  if flag(FASTMOVEMENT) then return 2.5 end
  return 1
end

local function yawTowards(dx, dz)
  return math.atan2(-dx, dz)
end

local function face(o, s, yaw)
  SetEulerRotation(o, 0, yaw, 0)
  s.yaw = yaw
end

local function faceRest(o, s)
  face(o, s, GetNumber(o, "default_angle"))
end

local function position(o)
  local x, y, z = GetPosition(o)
  return { x = x or 0, y = y or 0, z = z or 0 }
end

local function vector(o, key)
  local x, y, z = GetVector(o, key)
  return { x = x or 0, y = y or 0, z = z or 0 }
end

local function distance(a, b)
  local dx, dz = b.x - a.x, b.z - a.z
  return math.sqrt(dx * dx + dz * dz)
end

-- Animations: the current one loops or holds its last frame.
local function play(o, s, name, loop)
  SetAnimation(o, name)
  s.animation, s.loop, s.frame = name, loop, 0
  s.frames = GetNumberOfFrames(o) or 0
  SetFrame(o, 0)
end

-- Seconds the named animation lasts once, as the model holds it.
local function length(o, s, name)
  if s.animation == name and s.frames > 0 then return s.frames / ANIMATION_FPS end
  return FALLBACK_SECONDS[name] or 1.0
end

local function advance(o, s, dt, rate)
  if s.frames <= 0 then return end
  s.frame = s.frame + dt * ANIMATION_FPS * (rate or 1)
  if s.loop then
    s.frame = math.fmod(s.frame, s.frames)
  elseif s.frame > s.frames - 1 then
    s.frame = s.frames - 1
  end
  SetFrame(o, s.frame)
end

local function idle(o, s)
  s.action = nil
  faceRest(o, s)
  play(o, s, "idle", true)
  s.frame = math.random() * math.max(s.frames - 1, 0)
  SetFrame(o, s.frame)
end

-- A path on the ground from one point to another, with a knight's arc or a castling rook's
-- step aside.
local function startPath(o, s, model, from, to)
  local span = distance(from, to)
  s.from, s.to = from, to
  s.elapsed = 0
  s.duration = math.max(span / (MODELS[model].speed * tempo()), 0.35)
  s.arc = MODELS[model].arc * math.min(span / 200, 1.5)
  s.bulge = 0
  s.nextStep = 0
  s.at = from
  if span > 0.01 then face(o, s, yawTowards(to.x - from.x, to.z - from.z)) end
  play(o, s, "walk", true)
end

-- A foot meets the board at the start of each half of the walk's round.
local function landed(s, before)
  local half = s.frames / 2
  return math.floor(s.frame / half) ~= math.floor(before / half)
end

-- Moves along the path; true once the end is reached.
local function followPath(o, s, model, dt)
  s.elapsed = s.elapsed + dt
  local t = math.min(s.elapsed / s.duration, 1)
  local eased = t * t * (3 - 2 * t)
  local lift = math.sin(math.pi * t)
  local x = s.from.x + (s.to.x - s.from.x) * eased
  local z = s.from.z + (s.to.z - s.from.z) * eased + s.bulge * lift
  SetPosition(o, x, s.from.y + (s.to.y - s.from.y) * t + s.arc * lift, z)
  -- The walk plays as far as the figure went, speeding up and slowing down with it, so that
  -- its planted feet stay put.
  local here = { x = x, z = z }
  local before = s.frame
  advance(o, s, distance(s.at, here) / MODELS[model].speed)
  s.at = here
  if s.arc > 0 or s.frames <= 0 then
    -- In the air, or without a walk to follow: a beat of its own.
    if s.elapsed >= s.nextStep then
      if MODELS[model].wings and s.arc > 0 then PlayAction("wings", x, 0, z) else PlayAction("step", x, 0, z) end
      s.nextStep = s.nextStep + 0.45 / tempo()
    end
  elseif landed(s, before) then
    PlayAction("step", x, 0, z)
  end
  return t >= 1
end

-- The pawn's new model for "promote_piece"; the template switch also renames its events.
local function promote(o)
  local piece = GetString(o, "promote_piece")
  local models = PROMOTION_MODELS[piece]
  SetNumber(o, "promote", 0)
  if not models then return end
  local side = math.floor(GetNumber(o, "type") or 0)
  local model = models[side + 1] or models[1]
  SetTemplate(o, "models\\" .. model)
  UseStaticBuffers(o, 0)
  EnableClipDistance(o, 0)
  SetString(o, "promoted", piece)
  local p = position(o)
  PlayAction("promote", p.x, p.y, p.z)
  local s = FIGURE_STATE[o]
  if s then idle(o, s) end
end

-- The end of every walk and attack: at rest on the square, facing the enemy, mode 0.
local function arrive(o, s)
  SetPosition(o, s.to.x, s.to.y, s.to.z)
  SetNumber(o, "castling", 0)
  SetNumber(o, "enpassant", 0)
  idle(o, s)
  if flag(GetNumber(o, "promote")) then promote(o) end
  SetNumber(o, "mode", 0)
end

local function startWalk(o, s, model)
  s.action = "walk"
  startPath(o, s, model, vector(o, "from"), vector(o, "target"))
  if flag(GetNumber(o, "castling")) then
    s.wait = CASTLING_DELAY / tempo()
    s.bulge = (GetNumber(o, "type") == 1) and CASTLING_BULGE or -CASTLING_BULGE
    play(o, s, "idle", true)
    faceRest(o, s)
  end
end

local function updateWalk(o, s, model, dt)
  if s.wait then
    s.wait = s.wait - dt
    advance(o, s, dt)
    if s.wait > 0 then return end
    s.wait = nil
    s.elapsed = 0
    face(o, s, yawTowards(s.to.x - s.from.x, s.to.z - s.from.z))
    play(o, s, "walk", true)
  end
  if followPath(o, s, model, dt) then arrive(o, s) end
end

-- A victim's fall: struck, it turns to its attacker, reels, dies, sinks and is hidden. A
-- victim that no script runs is taken off at once.
function StrikeFigure(victim, attacker)
  SetNumber(victim, "mode", DYING)
  local s = FIGURE_STATE[victim]
  if not s then
    SetRenderable(victim, 0)
    return
  end
  s.action = "dying"
  s.phase = "hit"
  s.elapsed = 0
  local v, a = position(victim), position(attacker)
  s.ground = v.y
  if distance(v, a) > 0.01 then face(victim, s, yawTowards(a.x - v.x, a.z - v.z)) end
  play(victim, s, "hit", false)
  PlayAction("hit", v.x, v.y, v.z)
end

local function updateDying(o, s, model, dt)
  s.elapsed = s.elapsed + dt * tempo()
  advance(o, s, dt, tempo())
  if s.phase == "hit" and s.elapsed >= length(o, s, "hit") then
    s.phase, s.elapsed = "die", 0
    play(o, s, "die", false)
    local p = position(o)
    PlayCry(model, p.x, p.y, p.z)
  elseif s.phase == "die" and s.elapsed >= length(o, s, "die") + 0.2 then
    s.phase, s.elapsed = "sink", 0
  elseif s.phase == "sink" then
    local p = position(o)
    local t = math.min(s.elapsed / SINK_SECONDS, 1)
    SetPosition(o, p.x, s.ground - SINK_DEPTH * t * t, p.z)
    if t >= 1 then
      s.action = nil
      SetRenderable(o, 0)
    end
  end
end

-- A fight: close in on the victim, strike, wait for its fall, then take the square.
local function startAttack(o, s, model)
  s.action = "attack"
  s.victim = FindObject(GetString(o, "target_figure"))
  if s.victim == 0 or s.victim == o then s.victim = nil end
  local from, target = vector(o, "from"), vector(o, "target")
  s.target = target
  if not s.victim then
    s.phase = "finish"
    startPath(o, s, model, from, target)
    return
  end
  local v = position(s.victim)
  local gap = distance(from, v)
  local reach = math.min(MODELS[model].reach, gap)
  local k = (gap - reach) / math.max(gap, 0.01)
  s.phase = "approach"
  startPath(o, s, model, from, { x = from.x + (v.x - from.x) * k, y = from.y, z = from.z + (v.z - from.z) * k })
end

local function victimDown(victim)
  return GetNumber(victim, "mode") == DYING and GetRenderable(victim) == 0
end

local function updateAttack(o, s, model, dt)
  if s.phase == "approach" then
    if followPath(o, s, model, dt) then
      local v = position(s.victim)
      local p = position(o)
      if distance(p, v) > 0.01 then face(o, s, yawTowards(v.x - p.x, v.z - p.z)) end
      s.phase, s.elapsed, s.struck = "strike", 0, false
      play(o, s, "attack", false)
      PlayAction("swing", p.x, p.y, p.z)
    end
  elseif s.phase == "strike" then
    s.elapsed = s.elapsed + dt * tempo()
    advance(o, s, dt, tempo())
    local swing = length(o, s, "attack")
    if not s.struck and s.elapsed >= swing * STRIKE_AT then
      s.struck = true
      local p = position(o)
      PlayAction("clash", p.x, p.y, p.z)
      StrikeFigure(s.victim, o)
    end
    if s.elapsed >= swing then
      s.phase, s.elapsed = "wait", 0
      play(o, s, "idle", true)
    end
  elseif s.phase == "wait" then
    s.elapsed = s.elapsed + dt
    advance(o, s, dt)
    if s.elapsed >= VICTIM_PATIENCE then
      -- A victim that does not fall by itself (no script runs it) is taken off all the same.
      SetNumber(s.victim, "mode", DYING)
      SetRenderable(s.victim, 0)
    end
    if victimDown(s.victim) then
      s.phase = "finish"
      startPath(o, s, model, position(o), s.target)
    end
  elseif s.phase == "finish" then
    if followPath(o, s, model, dt) then arrive(o, s) end
  end
end

-- Standing still: idling, or rising after a load; nothing at all once dead.
local function rest(o, s, mode, dt)
  if mode == DYING then return end
  local risen = s.animation == "rise" and (s.frames <= 0 or s.frame >= s.frames - 1)
  if (s.animation ~= "idle" and s.animation ~= "rise") or risen then idle(o, s) end
  if s.yaw ~= GetNumber(o, "default_angle") then faceRest(o, s) end
  advance(o, s, dt)
end

-- The mode a running action belongs to; any other mode means the board took the figure over.
local ACTION_MODES = { walk = WALK, attack = ATTACK, dying = DYING }

local function update(o, model)
  local s = FIGURE_STATE[o]
  if not s then
    s = {}
    FIGURE_STATE[o] = s
    idle(o, s)
  end
  local dt = GetDT() or 0
  local mode = GetNumber(o, "mode")
  if s.action and ACTION_MODES[s.action] ~= mode then idle(o, s) end
  if not s.action then
    if mode == WALK then
      startWalk(o, s, model)
    elseif mode == ATTACK then
      startAttack(o, s, model)
    else
      rest(o, s, mode, dt)
      return
    end
  end
  if s.action == "walk" then
    updateWalk(o, s, model, dt)
  elseif s.action == "attack" then
    updateAttack(o, s, model, dt)
  elseif s.action == "dying" then
    updateDying(o, s, model, dt)
  end
end

-- Back on the board after a load: the figure's own model again, and no promotion.
local function reanimate(o)
  local base = GetString(o, "basemodel")
  if base ~= "" and string.lower(GetUpdateFunction(o) or "") ~= string.lower(base) then
    SetTemplate(o, "models\\" .. base)
    UseStaticBuffers(o, 0)
    EnableClipDistance(o, 0)
  end
  SetString(o, "promoted", "no")
  local s = {}
  FIGURE_STATE[o] = s
  idle(o, s)
  play(o, s, "rise", false)
  local p = position(o)
  PlayAction("rise", p.x, p.y, p.z)
end

for model in pairs(MODELS) do
  local name = model
  _G[name .. "_InitialUpdate"] = function(o)
    if GetString(o, "basemodel") == "" then SetString(o, "basemodel", name) end
    FIGURE_STATE[o] = nil
  end
  _G[name .. "_Update"] = function(o) update(o, name) end
  _G[name .. "_Kill"] = function(o) FIGURE_STATE[o] = nil end
  _G[name .. "_Reanimate"] = function(o) reanimate(o) end
end

-- A loaded game's pawn that stands for a promoted piece.
function pawn_Promote(o)
  promote(o)
end
