/*
 * Keeps a list of falling triangles that others add to, ages and moves them in Update, and copies
 * them into the scene's sorted queue in Render. The separate count must change with every
 * insertion and removal, since Render reserves room by it.
 */
#include "effects/CMovableTris.h"

#include <algorithm>

#include "core/qorScene.h"

void CMovableTris::AddTriangle(const MovableTriangle& triangle) {
  m_triangles.push_back(triangle);
  ++m_count;
}

bool CMovableTris::Update(qorScene* scene) {
  float dt = scene->GetDT();
  for (MovableTriangle& triangle : m_triangles) {
    // The velocity changes before the corners move: from rest with dt = 0.02 it reaches -10, and
    // the triangle drops 0.2 in that same update.
    triangle.velocity.y -= kGravity * dt;
    triangle.life -= dt;
    for (TransparentVertex& corner : triangle.corners) corner.position += triangle.velocity * dt;
  }
  // Other expired triangles stay in the list, still falling and drawn, until a later update
  // reaches them.
  auto over = std::find_if(m_triangles.begin(), m_triangles.end(),
                           [](const MovableTriangle& triangle) { return triangle.life < 0.0f; });
  if (over != m_triangles.end()) {
    m_triangles.erase(over);
    --m_count;
  }
  return true;
}

int32_t CMovableTris::Render(IDirect3DDevice8*, qorScene* scene) {
  if (m_triangles.empty()) return 0;
  scene->ReserveSortedVertices(static_cast<uint32_t>(m_count));
  for (const MovableTriangle& triangle : m_triangles) {
    TransparentVertex* corners = scene->AllocSortedTriangle(static_cast<int16_t>(triangle.material), 0, 0xFFFFFFFF);
    // The corners are filled in between allocating the triangle and adding it.
    std::copy(std::begin(triangle.corners), std::end(triangle.corners), corners);
    scene->AddSortedTriangle();
  }
  return 0;
}
