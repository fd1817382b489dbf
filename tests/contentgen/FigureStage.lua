-- A stand-in for the engine functions and the chess board, as the figure and tornado scripts
-- meet them: object parameters, positions, templates with their event prefixes, animations
-- with frame counts, and the board's side of the figure protocol (walk, attack, kill,
-- reanimate, reset). Each frame calls the Update event of every updatable object, in order.

Stage = { objects = {}, order = {}, byName = {}, dt = 1 / 30, time = 0, errors = {}, nextHandle = 4096 }
-- Frame counts of the animation files each model has; none when Stage.noAnimations is set.
Stage.frames = { idle = 40, walk = 24, attack = 30, hit = 12, die = 36, rise = 30 }
local ANIMATIONS = { "idle", "walk", "attack", "hit", "die", "rise" }

local function object(o)
  return Stage.objects[o]
end

local function baseName(path)
  local name = string.gsub(path, "^.*[\\/]", "")
  return (string.gsub(name, "%.[^.]*$", ""))
end

local function callEvent(o, event)
  local obj = object(o)
  local f = _G[obj.prefix .. "_" .. event]
  if not f then return false end
  local ok, message = pcall(f, o, 0)
  if not ok then table.insert(Stage.errors, message) end
  return ok
end
Stage.CallEvent = callEvent

function Stage.NewObject(name, template)
  local o = Stage.nextHandle
  Stage.nextHandle = Stage.nextHandle + 16
  Stage.objects[o] = {
    name = name, template = template, prefix = template, numbers = {}, strings = {},
    x = 0, y = 0, z = 0, yaw = 0, renderable = true, updatable = true, animation = -1, frame = 0,
    staticBuffers = true, clipDistance = true, played = {}, minZ = 0, maxZ = 0, minY = 0, maxY = 0,
  }
  table.insert(Stage.order, o)
  if name ~= "" then Stage.byName[name] = o end
  return o
end

-- Engine functions (only those the scripts call).
function GetNumber(o, key)
  local obj = object(o)
  if not obj then return end
  key = key or "arg"
  if obj.numbers[key] == nil then obj.numbers[key] = 0 end
  return obj.numbers[key]
end
function SetNumber(o, key, value)
  local obj = object(o)
  if obj then obj.numbers[key or "arg"] = value or 0 end
end
function GetString(o, key)
  local obj = object(o)
  if not obj then return end
  key = key or "arg"
  if key == "name" then return obj.name end
  if obj.strings[key] == nil then obj.strings[key] = "" end
  return obj.strings[key]
end
function SetName(o, name)
  local obj = object(o)
  if not obj then return end
  if obj.name ~= "" then Stage.byName[obj.name] = nil end
  obj.name = name or ""
  if obj.name ~= "" then Stage.byName[obj.name] = o end
end
function SetString(o, key, value)
  local obj = object(o)
  if not obj then return end
  key = key or "arg"
  value = tostring(value or "value")
  if string.lower(key) == "name" then SetName(o, value) else obj.strings[key] = value end
end
function GetVector(o, key)
  local text = GetString(o, key)
  if not text then return end
  local values = {}
  for number in string.gmatch(text, "[-+%d.eE]+") do table.insert(values, tonumber(number) or 0) end
  return values[1] or 0, values[2] or 0, values[3] or 0
end
function FindObject(name)
  return Stage.byName[name or "Undefined"] or 0
end
function SetRenderable(o, on)
  local obj = object(o)
  if obj then obj.renderable = (on or 1) ~= 0 end
end
function GetRenderable(o)
  local obj = object(o)
  if obj then return obj.renderable and 1 or 0 end
end
function SetUpdatable(o, on)
  local obj = object(o)
  if obj then obj.updatable = (on or 1) ~= 0 end
end
function SetPosition(o, x, y, z)
  local obj = object(o)
  if not obj then return end
  obj.x, obj.y, obj.z = x or 0, y or 0, z or 0
  obj.minZ, obj.maxZ = math.min(obj.minZ, obj.z), math.max(obj.maxZ, obj.z)
  obj.minY, obj.maxY = math.min(obj.minY, obj.y), math.max(obj.maxY, obj.y)
end
function GetPosition(o)
  local obj = object(o)
  if obj then return obj.x, obj.y, obj.z end
end
function SetEulerRotation(o, rx, ry, rz, localFlag, world)
  local obj = object(o)
  if not obj then return end
  assert((rx or 0) == 0 and (rz or 0) == 0 and (localFlag or 0) == 0 and (world or 0) == 0, "figures only turn about y")
  obj.yaw = ry or 0
end
function SetTemplate(o, name)
  local obj = object(o)
  if not obj then return end
  local base = baseName(name or "Undefined")
  if string.lower(base) == string.lower(obj.template) then return end
  obj.template, obj.prefix = base, base
  obj.staticBuffers, obj.clipDistance = true, true
end
function GetTemplate(o)
  local obj = object(o)
  if obj then return obj.template end
end
function GetUpdateFunction(o)
  local obj = object(o)
  if obj then return obj.prefix end
end
function UseStaticBuffers(o, on)
  local obj = object(o)
  if obj then obj.staticBuffers = (on or 0) ~= 0 end
end
function EnableClipDistance(o, on)
  local obj = object(o)
  if obj then obj.clipDistance = (on or 1) ~= 0 end
end
function SetAnimation(o, name)
  local obj = object(o)
  if not obj then return end
  name = name or "idle"
  obj.animation = -1
  if not Stage.noAnimations then
    for i, known in ipairs(ANIMATIONS) do
      if known == name then obj.animation = i - 1 end
    end
  end
  obj.animationName = name
  obj.played[name] = true
end
function GetNumberOfFrames(o)
  local obj = object(o)
  if not obj then return end
  if obj.animation < 0 then return 0 end
  return Stage.frames[ANIMATIONS[obj.animation + 1]]
end
function SetFrame(o, frame)
  local obj = object(o)
  if obj then obj.frame = frame or 0 end
end
function GetDT() return Stage.dt end
function GetTime() return Stage.time end
function Cmd() end
-- The board tells its middle, as the game's does.
function CreateChessBoard(x, y, z, size)
  local o = Stage.NewObject("", "")
  object(o).class = Stage.BOARD_CLASS
  SetVector(o, "centre", x - 4 * size, y, z + 4 * size)
  return o
end
Stage.BOARD_CLASS = 1126918805
function ClassID(o)
  local obj = object(o)
  if obj then return obj.class or 0 end
end
function NumObjects() return #Stage.order end
function ObjectAtIdx(i) return Stage.order[(i or 0) + 1] or 0 end
function CreateTornado()
  if Stage.tornado then return end
  Stage.tornado = Stage.NewObject("", "")
  return Stage.tornado
end

-- The board's side.
function Stage.SquareCentre(file, rank)
  return -800 + (file + 0.5) * 100, 0, (rank + 0.5) * 100
end

function Stage.AddFigure(name, model, side, file, rank)
  local o = Stage.NewObject(name, model)
  SetNumber(o, "mode", 0)
  callEvent(o, "InitialUpdate")
  SetNumber(o, "type", side)
  SetNumber(o, "default_angle", side == 1 and 3.1415927 or 0)
  Stage.Place(o, file, rank)
  return o
end

function Stage.Place(o, file, rank)
  SetPosition(o, Stage.SquareCentre(file, rank))
  local obj = object(o)
  obj.minZ, obj.maxZ, obj.minY, obj.maxY = obj.z, obj.z, obj.y, obj.y
end

local function aim(o, file, rank)
  SetVector(o, "target", Stage.SquareCentre(file, rank))
  SetVector(o, "from", GetPosition(o))
end

function SetVector(o, key, x, y, z)
  SetString(o, key or "arg", string.format("%f %f %f", x or 0, y or 0, z or 0))
end

function Stage.WalkTo(o, file, rank)
  aim(o, file, rank)
  SetNumber(o, "mode", 2)
end

function Stage.AttackTo(o, victim, file, rank)
  aim(o, file, rank)
  SetString(o, "target_figure", GetString(victim, "name"))
  SetNumber(o, "mode", 1)
end

function Stage.Reset(o, file, rank)
  SetNumber(o, "mode", 0)
  SetRenderable(o, 1)
  SetUpdatable(o, 1)
  Stage.Place(o, file, rank)
end

function Stage.Kill(o)
  SetRenderable(o, 0)
  SetUpdatable(o, 0)
  SetNumber(o, "mode", 3)
  callEvent(o, "Kill")
end

function Stage.Reanimate(o, file, rank)
  Stage.Reset(o, file, rank)
  callEvent(o, "Reanimate")
end

function Stage.Frame()
  Stage.time = Stage.time + Stage.dt
  for _, o in ipairs(Stage.order) do
    if object(o).updatable then callEvent(o, "Update") end
  end
end

-- The board's idle test: every rendered figure in mode 0.
function Stage.Idle()
  for _, o in ipairs(Stage.order) do
    local obj = object(o)
    if obj.renderable and obj.numbers.mode ~= nil and obj.numbers.mode ~= 0 then return false end
  end
  return true
end

-- Frames until the board is idle again, or -1 when it is not within the limit.
function Stage.RunUntilIdle(limit)
  for frame = 1, limit do
    Stage.Frame()
    if Stage.Idle() then return frame end
  end
  return -1
end

function Stage.RunFrames(count)
  for _ = 1, count do Stage.Frame() end
end
