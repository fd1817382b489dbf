#pragma once
// A difficulty slider's value, 0 to 1, picks one of the engine's ten levels: 1 is level 0, the
// strongest, and 0 is level 9. Saved games keep the slider's value.
class qorScene;

// Any value, NaN or out of range included, gives a level from 0 to 9.
int DifficultyLevel(float sliderValue);
// The chess engine's searches from now on play at the slider's level.
void SetEngineDifficulty(qorScene* scene, float sliderValue);
