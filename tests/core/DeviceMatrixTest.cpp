#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "core/DeviceMatrix.h"
#include "platform/d3dx/D3DXMath.h"

// The device's utility library and the engine read one matrix as the same transform.
TEST(DeviceMatrix, MeansTheSameTransformOnEitherSide) {
  D3DXMATRIX library;
  D3DXMatrixTranslation(&library, 1, 2, 3);
  EXPECT_TRUE(MatricesNear(FromD3DMatrix(library), Matrix4().Translation(1, 2, 3)));

  const Matrix4 sample = SampleMatrix();
  const D3DXMATRIX device = ToD3DMatrix(sample);
  const D3DXVECTOR3 point(1, -2, 4);
  D3DXVECTOR3 moved;
  D3DXVec3TransformCoord(&moved, &point, &device);
  ExpectNear(Vec3(moved.x, moved.y, moved.z), Vec3(1, -2, 4).TransformCoord(sample));

  EXPECT_TRUE(MatricesNear(FromD3DMatrix(ToD3DMatrix()), Matrix4()));
}
