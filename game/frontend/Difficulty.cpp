/*
 * Maps a slider to an engine level by truncation, so 0.5 gives 4.5 and level 4, as does NaN.
 */
#include "frontend/Difficulty.h"

#include <algorithm>
#include <cmath>

#include "chess/CChessRecord.h"

int DifficultyLevel(float sliderValue) {
  // NaN is caught first because std::clamp would let it through to the integer conversion.
  const float v = std::isnan(sliderValue) ? 0.5f : std::clamp(sliderValue, 0.0f, 1.0f);
  return static_cast<int>(std::trunc(9.0f - 9.0f * v));
}

void SetEngineDifficulty(qorScene*, float sliderValue) { CChessRecord::SetDifficulty(DifficultyLevel(sliderValue)); }
