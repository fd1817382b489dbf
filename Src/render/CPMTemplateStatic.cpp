// The static-buffer path: templates whose materials were loaded draw from buffers of their own,
// without level of detail. Until those buffers join, such a template is culled as that path
// culls and drawn through the dynamic passes at full detail.
#include "core/CTemplateObject.h"
#include "render/CPMTemplate.h"

int32_t CPMTemplate::RenderStaticBuffers(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object) {
  if (!CullStatic(scene, object)) return 0;
  object->SetVisible(true);
  int32_t drawn = DrawCulled(device, scene, object, false);
  object->SetLastLOD(1.0f);
  return drawn;
}

int32_t CPMTemplate::DrawStaticBatches(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object,
                                       int32_t mode) {
  return DrawDynamic(device, scene, object, mode);
}

void CPMTemplate::ReleaseStaticBuffers() {}
