// The template's skinned animations. Until the animation files join, a template has none: no
// bone is found, and a bone's matrix is the identity.
#include "render/CPMTemplate.h"

int32_t CPMTemplate::FindBone(int32_t, const std::string&) { return -1; }

Matrix4 CPMTemplate::GetBoneMatrix(int32_t, int32_t, int32_t) { return Matrix4(); }
