// The per-frame update of an object's vertices (animation and deformers) and the regeneration of
// its normals. Until animations and deformers join, the vertices stay at the template's rest
// positions and the normals as they were made.
#include "render/CPMTemplate.h"

bool CPMTemplate::UpdateVertices(qorScene*, CTemplateObject*) { return false; }

void CPMTemplate::BuildAdjacency(CTemplateObject*) {}
