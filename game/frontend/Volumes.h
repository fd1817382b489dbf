#pragma once
// The sound and music volumes, 0 to 1, as the game keeps them: in the script globals, on the
// mixer's master and CD lines, and on the music that plays.
class qorScene;

void ApplyVolumes(qorScene* scene, float sound, float music);
