/*
 * Finds an object's matrix by its kind, trying template object before particle source. The getter
 * and setter must accept the same kinds, because callers read a matrix, change part of it and
 * write it back without checking the setter's result.
 */
#include "script/ObjectTransform.h"

#include "core/CTemplateObject.h"
#include "render/CParticleSource.h"

bool GetObjectTransform(CSceneObject* object, Matrix4& matrix) {
  if (!object) return false;
  if (CTemplateObject* model = object->AsTemplateObject()) {
    matrix = model->GetWorldMatrix();
    return true;
  }
  if (CParticleSource* source = object->AsParticleSource()) {
    matrix = source->GetPlacement();
    return true;
  }
  return false;
}

bool SetObjectTransform(CSceneObject* object, const Matrix4& matrix) {
  if (!object) return false;
  if (CTemplateObject* model = object->AsTemplateObject()) {
    model->SetLocalMatrix(matrix);
    return true;
  }
  if (CParticleSource* source = object->AsParticleSource()) {
    source->SetPlacementMatrix(matrix);
    return true;
  }
  return false;
}
