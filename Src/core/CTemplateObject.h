#pragma once
// The scripted model object: one shared template drawn with the object's own transform. Only
// the template and the transform exist so far.
#include "core/CSceneObject.h"
#include "core/Matrix4.h"

class CPMTemplate;

class CTemplateObject : public CSceneObject {
 public:
  CTemplateObject* AsTemplateObject() override { return this; }

  // Without a parent, the local matrix.
  virtual const Matrix4& GetWorldMatrix() { return m_localMatrix; }
  virtual void SetLocalMatrix(const Matrix4& matrix) { m_localMatrix = matrix; }
  // The matrix the object is drawn with; characters supply their own.
  virtual const Matrix4& GetDrawMatrix() { return GetWorldMatrix(); }

  const Matrix4& GetLocalMatrix() const { return m_localMatrix; }
  // Shared, never owned.
  void SetTemplate(CPMTemplate* modelTemplate) { m_template = modelTemplate; }
  CPMTemplate* GetTemplate() const { return m_template; }

 private:
  Matrix4 m_localMatrix;
  CPMTemplate* m_template = nullptr;
};
