#pragma once
// The matrix that the transform functions read and write: a template object's world matrix
// (written back as its local one, which moves its children along) or a particle source's
// placement. Other objects have none.
class CSceneObject;
struct Matrix4;

// False, leaving the matrix, for an object without one.
bool GetObjectTransform(CSceneObject* object, Matrix4& matrix);
bool SetObjectTransform(CSceneObject* object, const Matrix4& matrix);
