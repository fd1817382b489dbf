-- Runs once before the main menu, and again after every display restart.

-- Nothing else creates the sound manager: without it there is no music and no click.
EnableOpenAL()

-- The physics world: every level made from now on takes ERP and CFM, and each step the gravity.
-- Without them bodies never fall and a stack of them never settles.
ERP = 0.2
CFM = 0.00001
G_GRAVITY = -9.81

-- Helpers every arena and figure script shares, the figures' behaviour and the tornado's.
console("@run scripts\\common.lua")
console("@run scripts\\figures.lua")
console("@run scripts\\tornado.lua")
console("@run scripts\\arena.lua")

-- Surfaces, by the lower-cased name of their base texture. Blocks not named here use
-- "default", which the engine makes when this script has not.
Material("default", "diffuse", 1, 1, 1, 1)
Material("default", "ambient", 0.15, 0.15, 0.15, 0.15)

-- The board's markers and the particle sprites glow: added, not blended.
Material("board", "mixmode", "add")
Material("fire", "mixmode", "add")
Material("glow", "mixmode", "add")
Material("spark", "mixmode", "add")
Material("star", "mixmode", "add")

-- Smoke and shadows blend over what lies behind them.
Material("smoke", "mixmode", "blend")
Material("smoke5", "mixmode", "blend")
Material("shadow", "mixmode", "blend")

-- The sea: blue-green under the sun, with a bright, tight highlight where it catches it.
Material("water1", "diffuse", 0.45, 0.6, 0.7, 1)
Material("water1", "ambient", 0.2, 0.3, 0.35, 1)
Material("water1", "specular", 1, 1, 1, 1)
Material("water1", "power", 30)

-- Ice reflects the sky and the fire: an environment map added over its texture. A block must
-- exist before a model using the texture loads, so the arena's script is too late for it.
Material("icelava_ice", "envmapname", "icelava_env")
