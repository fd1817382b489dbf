-- Sound helpers for the figure and arena scripts. Sounds go to the object "OpenAL" as text
-- commands; names must not contain blanks, since the commands are split at white space.

CHESS_SOUNDS = "sounds\\chess\\"
AMBIENCE_SOUNDS = "sounds\\amb\\"

-- Each creature kind's death cry, by model name.
CREATURE_CRIES = {
  pawn = "die_pawn", skeleton = "die_skeleton", dwarf = "die_dwarf", golem = "die_golem",
  pegasus = "die_pegasus", werewolf = "die_werewolf", elf = "die_elf", vampire = "die_vampire",
  queen = "die_queen", witch = "die_witch", king = "die_king", necromancer = "die_necromancer",
}

-- The action sounds, each with its variants.
ACTION_SOUNDS = {
  step = { "step1", "step2", "step3", "step4" },
  swing = { "swing1", "swing2" },
  clash = { "clash1", "clash2" },
  hit = { "hit1", "hit2" },
  rise = { "rise" },
  promote = { "promote" },
  wings = { "wings" },
}

-- The sound manager, or nil before a script has created it (FindObject answers 0 then).
local function soundManager()
  local openal = FindObject("OpenAL")
  if openal ~= 0 then return openal end
end

local soundCounter = 0

-- Plays a one-shot sound file at a place in the scene; the sound manager drops it once it
-- has stopped.
function PlaySoundAt(file, x, y, z)
  local openal = soundManager()
  if not openal then return end
  soundCounter = soundCounter + 1
  local channel = "fx" .. soundCounter
  Cmd(openal, "Open " .. file .. " 0 0 " .. channel)
  Cmd(openal, "Dist " .. channel .. " 3000 1000")
  Cmd(openal, "Move " .. channel .. " " .. x .. " " .. y .. " " .. z)
  Cmd(openal, "Play " .. channel)
end

-- One of an action's variants, at random.
function PlayAction(action, x, y, z)
  local variants = ACTION_SOUNDS[action]
  if not variants then return end
  PlaySoundAt(CHESS_SOUNDS .. variants[math.random(table.getn(variants))] .. ".wav", x, y, z)
end

function PlayCry(model, x, y, z)
  local cry = CREATURE_CRIES[model]
  if cry then PlaySoundAt(CHESS_SOUNDS .. cry .. ".wav", x, y, z) end
end

-- A looped sound that follows nothing: the arena's ambience, the tornado's roar.
function StartLoop(channel, file, gain)
  local openal = soundManager()
  if not openal then return end
  Cmd(openal, "Open " .. file .. " 1 0 " .. channel)
  Cmd(openal, "Gain " .. channel .. " " .. (gain or 1) .. " 0 1")
  Cmd(openal, "Play " .. channel)
end

function StopLoop(channel)
  local openal = soundManager()
  if openal then Cmd(openal, "Close " .. channel) end
end

-- The arena's ambience; each level script calls this with its level name.
function StartAmbience(level)
  StopLoop("ambience")
  StartLoop("ambience", AMBIENCE_SOUNDS .. level .. ".wav", 0.5)
end

TORNADO_SOUND = CHESS_SOUNDS .. "tornado.wav"
