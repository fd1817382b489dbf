#pragma once
// Writes .alf animations from the same records the model template reads. The content generator
// animates its figures with it, and the tests build their fixtures with it.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Matrix4.h"
#include "core/Vec3.h"
#include "render/AlfFormat.h"

// An empty animation; the name is cut to fit its field with room for the terminator. The
// template finds an animation by the name in its header, so give the file's own name.
AlfAnimation MakeAlfAnimation(const std::string& name, bool compactSkins = true);
// The new track's index. Every track needs as many frames as track 0.
uint8_t AddAlfTrack(AlfAnimation& animation, const std::string& bone, const std::vector<AlfMatrix>& frames);
// The next animated vertex: skins follow the object's vertices in order, and a model has no more
// of them than it has vertices.
void AddAlfSkin(AlfAnimation& animation, const Vec3& point, uint8_t track);

// The file's bytes, the counts taken from the tables, or nothing when the animation breaks the
// format: a count too large for its field, or what CheckAlfAnimation refuses.
std::vector<uint8_t> EncodeAlfFile(const AlfAnimation& animation);

// The file's form of an engine matrix (the engine's row-vector matrices are the transpose).
AlfMatrix AlfMatrixFromEngine(const Matrix4& matrix);
// The skin point of a vertex at rest bound to a bone placed by bind: inverse(bind) applied to it.
Vec3 AlfSkinPoint(const AlfMatrix& bind, const Vec3& rest);
