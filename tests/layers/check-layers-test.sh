#!/usr/bin/env bash
# check-layers-test.sh LAYERS_DIR: plants includes in a small git repository laid out like the
# project and checks against the project's own allowance that the checker prints exactly the
# upward ones, and fails.
set -euo pipefail
layers=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
git init -q .
plant() { mkdir -p "$(dirname "$1")"; printf '%s\n' "${@:2}" >"$1"; }
# What the includes name.
plant Src/core/Vec3.h '#pragma once'
plant Src/core/qorScene.h '#pragma once' '#include "core/Vec3.h"'
plant Src/core/qorScene.cpp '#include "gui/CGUIManager.h"' '#include "core/Vec3.h"'
plant Src/gui/CGUIManager.h '#pragma once' '#include "core/qorScene.h"'
plant Src/effects/qorWater.h '#pragma once'
# Up, and not allowed: a console file, a path through "..", an angle-bracket name found through
# the include root, and the chess engine on core.
plant Src/core/CConsole.cpp '#include "core/qorScene.h"' '#include "gui/CGUIManager.h"'
plant Src/core/CFrustum.cpp '#include "../effects/qorWater.h"'
plant game/chess/Search.cpp '#include <cstdint>' '#include "core/Vec3.h"'
plant Src/render/CMaterial.cpp '#include <effects/qorWater.h>' '#  include  <core/Vec3.h>'
# Down, unknown, or the platform: nothing to say.
plant Src/render/CTexture.cpp '#include "core/qorScene.h"' '#include "render/Missing.h"' '#include "platform/d3d8/d3d8.h"'
git add -A
status=0
bash "$layers/check-layers.sh" . "$layers/allowance.txt" >found.txt || status=$?
cat >expected.txt <<'LINES'
Src/core/CConsole.cpp:2: #include "gui/CGUIManager.h"   (Src/core -> Src/gui)
Src/core/CFrustum.cpp:1: #include "../effects/qorWater.h"   (Src/core -> Src/effects)
Src/render/CMaterial.cpp:1: #include <effects/qorWater.h>   (Src/render -> Src/effects)
game/chess/Search.cpp:2: #include "core/Vec3.h"   (game/chess -> Src/core)
LINES
if ! diff -u expected.txt found.txt; then
  echo "the checker printed other lines than the upward includes" >&2
  exit 1
fi
if [[ $status -eq 0 ]]; then
  echo "the checker passed a tree with upward includes" >&2
  exit 1
fi
echo "the checker named the four upward includes and failed"
