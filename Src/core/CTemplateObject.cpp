/*
 * Places, links and draws one instance of a shared model template. The template holds the
 * geometry, while the object keeps its own vertices, normals, hidden flags and frame. Links form a
 * tree in which a change of matrix or frame travels down through Propagate, and UpdateWorldMatrix
 * first brings the parents up to date. Render passes through DrawTemplate, during which changes of
 * template or device data are held back until the template has finished with the arrays. Ray
 * tests, triangle collection and helpers work from the same placement and uniform scale. Script
 * events are called under a prefix taken from the template's name.
 */
#include "core/CTemplateObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/CBoundingBox.h"
#include "core/CFrustum.h"
#include "core/CScriptHost.h"
#include "core/CollectedTriangle.h"
#include "core/HitInfo.h"
#include "core/IntersectRayTriangle.h"
#include "core/ObjectHandle.h"
#include "core/Quaternion.h"
#include "core/StringUtil.h"
#include "core/TruncateSaturated.h"
#include "core/qorScene.h"
#include "platform/crt/Rand.h"
#include "render/CLightManager.h"
#include "render/CPMTemplate.h"

namespace {

// Mirroring turns the winding of the triangles round, so the opposite side must be culled; a mode
// without culling stays as it is.
DWORD reversedCull(DWORD mode) {
  if (mode == D3DCULL_CW) return D3DCULL_CCW;
  if (mode == D3DCULL_CCW) return D3DCULL_CW;
  return mode;
}

}  // namespace

// A random start from 0 to 7 spreads the countdowns of objects created together over different
// frames.
CTemplateObject::CTemplateObject() : m_lodCountdown(crt::rand() % 8) {}

CTemplateObject::~CTemplateObject() {
  // Children are let go while this object still stands where its parent puts it.
  std::vector<CTemplateObject*> children = m_children;
  // Goes through a copy, because each Unlink erases the child from m_children.
  for (CTemplateObject* child : children) child->Unlink();
  SetParent(nullptr);
}

bool CTemplateObject::ReleaseDeviceObjects() {
  // The template is reading these arrays while it draws, so the request waits for DrawTemplate to
  // carry it out.
  if (m_drawing) {
    m_waitingDeviceData = DeviceDataRequest::kRelease;
    return true;
  }
  // Swapping with an empty vector gives the memory back, which clear() would not have to do.
  std::vector<Vec4>().swap(m_vertices);
  std::vector<Vec3>().swap(m_vertexNormals);
  std::vector<Vec3>().swap(m_triangleNormals);
  std::vector<LodList>().swap(m_lodLists);
  // The value -1 marks the cached animation, frame and detail as not applied, so nothing left from
  // the old arrays passes for current.
  m_id = -1;
  m_appliedAnimation = -1;
  m_appliedFrame = -1;
  m_cachedBoneAnimation = -1;
  m_prevFrame = -1.0f;
  m_lastLOD = -1.0f;
  m_hierarchyDirty = true;
  return true;
}

// Builds the arrays to the sizes of the present template, starting from a release so that no data
// of an earlier one remains. Having no template counts as success.
bool CTemplateObject::CreateDeviceObjects(IDirect3DDevice8*, qorScene* scene) {
  if (m_drawing) {
    m_waitingDeviceData = DeviceDataRequest::kCreate;
    return true;
  }
  if (!ReleaseDeviceObjects()) return false;
  if (!m_template) return true;
  uint32_t vertices = m_template->GetNumVertices();
  m_vertexNormals.assign(vertices, Vec3());
  m_triangleNormals.assign(m_template->GetNumTriangles(), Vec3());
  m_vertices.reserve(vertices);
  // Each object gets its own copy of the template's vertices, with w set to 1 so that they
  // transform as points.
  for (uint32_t i = 0; i < vertices; ++i) m_vertices.emplace_back(m_template->GetVertices()[i], 1.0f);
  m_lodLists.assign(m_template->GetNumBatches(), LodList{});
  m_vertexBudget = 0;
  if (scene && scene->GetLightManager() && AsPlayer()) m_ownLight = scene->GetLightManager()->AllocateLight();
  if (m_genNormals) m_template->BuildAdjacency(this);
  m_appliedFrame = -1;
  return true;
}

// Sizes that differ mean the data was released or built for another template.
bool CTemplateObject::HasDeviceDataFor(const CPMTemplate* modelTemplate) const {
  return modelTemplate && m_vertices.size() == modelTemplate->GetNumVertices() &&
         m_triangleNormals.size() == modelTemplate->GetNumTriangles() &&
         m_lodLists.size() == modelTemplate->GetNumBatches();
}

// An unknown vertex gives the origin. While the object's own array does not fit the template, the
// template's vertex stands in.
Vec3 CTemplateObject::GetVertexPosition(uint32_t vertex) const {
  if (!m_template || vertex >= m_template->GetNumVertices()) return Vec3();
  if (m_vertices.size() != m_template->GetNumVertices()) return m_template->GetVertices()[vertex];
  const Vec4& v = m_vertices[vertex];
  return Vec3(v.x, v.y, v.z);
}

// The function's name is prefix, underscore, event: prefix "gate" and event "Update" call
// gate_Update with the object's handle and the number. False without a prefix, a scene or a script
// state.
bool CTemplateObject::CallEvent(qorScene* scene, const char* event, uint32_t number) {
  if (m_eventPrefix.empty()) return false;
  CScriptHost* host = scene ? scene->GetScriptHost() : nullptr;
  if (!host || !host->HasState()) return false;
  std::string name = m_eventPrefix + "_" + event;
  return host->CallEvent(name.c_str(), {ObjectToHandle(this), static_cast<double>(number)});
}

bool CTemplateObject::InitialUpdate(qorScene* scene, CLevel*) {
  CallEvent(scene, "InitialUpdate", 0);
  return true;
}

bool CTemplateObject::Update(qorScene* scene) {
  // A child stops along with its parent, and its script event is not called.
  if (m_parent && !m_parent->IsUpdatable()) return false;
  CallEvent(scene, "Update", 0);
  return true;
}

void CTemplateObject::OnSwitchLevel(qorScene* scene, bool entering) { CallEvent(scene, "SwitchLevel", entering ? 1 : 0); }

int32_t CTemplateObject::Render(IDirect3DDevice8* device, qorScene* scene) {
  if (m_parent && !m_parent->GetVisible()) return 0;
  // Done before the test below, or an object fading in from 0 would never get past it.
  AdvanceFade(scene->GetDT());
  if (m_fade <= 0.0f) return 0;
  // Objects not marked as reflected are left out of the mirrored pass only when the level has
  // water that can be drawn.
  if (scene->IsMirroredPass() && !m_reflected) {
    CSceneObject* water = scene->GetLevelWaterObject();
    if (water && water->IsRenderable()) return 0;
  }
  // The first call that fails switches the event off, which saves looking for the function at
  // every later draw.
  if (m_renderEventEnabled) m_renderEventEnabled = CallEvent(scene, "Render", 0);
  if (m_parent) m_mirrored = m_parent->m_mirrored;
  // Direct3D's default mode, replaced by the device's present one when mirrored and put back after
  // drawing.
  DWORD cull = D3DCULL_CCW;
  if (m_mirrored) {
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    device->SetRenderState(D3DRS_CULLMODE, reversedCull(cull));
  }
  int32_t drawn = m_template ? DrawTemplate(device, scene) : 0;
  if (drawn > 0) scene->AddShadowReceiver(this, GetModelMatrix());
  if (m_mirrored) device->SetRenderState(D3DRS_CULLMODE, cull);
  CountDownLod();
  return drawn;
}

int32_t CTemplateObject::DrawTemplate(IDirect3DDevice8* device, qorScene* scene) {
  m_drawing = true;
  int32_t drawn = m_template->Render(device, scene, this);
  m_drawing = false;
  // The template goes first, so that a waiting create builds its arrays for the new one. m_drawing
  // is already false, so these calls act at once instead of waiting again.
  if (std::exchange(m_templateWaits, false)) SetTemplate(m_waitingTemplate);
  DeviceDataRequest request = std::exchange(m_waitingDeviceData, DeviceDataRequest::kNone);
  // The class is named so that a derived class's override is not run from here. Only the last
  // request was kept, which suffices because a create begins with a release.
  if (request == DeviceDataRequest::kCreate) CTemplateObject::CreateDeviceObjects(device, scene);
  if (request == DeviceDataRequest::kRelease) CTemplateObject::ReleaseDeviceObjects();
  return drawn;
}

void CTemplateObject::AdvanceFade(float dt) {
  // The fade moves by dt and stays within 0 to 1: at 0.9 a step of 0.25 ends at 1, not 1.15.
  if (m_fadeDirection > 0) m_fade = std::min(m_fade + dt, 1.0f);
  if (m_fadeDirection < 0) m_fade = std::max(m_fade - dt, 0.0f);
}

void CTemplateObject::CountDownLod() {
  // Runs from 8 down to 0 and starts again, a round of nine draws.
  if (--m_lodCountdown < 0) m_lodCountdown = 8;
}

// Without a parent the local matrix is the world matrix, and m_worldMatrix is not kept up. Nothing
// is recomputed here; a linked object returns what UpdateWorldMatrix last stored.
const Matrix4& CTemplateObject::GetWorldMatrix() { return m_parent ? m_worldMatrix : m_localMatrix; }

Matrix4 CTemplateObject::Scaled(const Matrix4& placement) const {
  if (m_uniformScale == 1.0f) return placement;
  Matrix4 scaled;
  scaled.Scaling(m_uniformScale, m_uniformScale, m_uniformScale);
  // Vectors multiply from the left, so the model is scaled about its own origin before it is
  // placed.
  return scaled * placement;
}

const Matrix4& CTemplateObject::GetModelMatrix() {
  if (m_uniformScale == 1.0f) return GetWorldMatrix();
  // With a scale other than 1 the result lives in a member that the next call overwrites.
  m_modelMatrix = Scaled(GetWorldMatrix());
  return m_modelMatrix;
}

void CTemplateObject::SetLocalMatrix(const Matrix4& matrix) {
  m_localMatrix = matrix;
  m_hierarchyDirty = true;
  Propagate();
}

void CTemplateObject::SetTransform(const Vec3& position, const Vec3& scale, const Quaternion& rotation) {
  CTemplateObject::SetLocalMatrix(Matrix4().Placement(position, scale, rotation));
}

// The object's own matrix comes first, since the children are placed from it; each child is marked
// dirty because otherwise it would keep its old matrix.
void CTemplateObject::Propagate() {
  UpdateWorldMatrix();
  for (CTemplateObject* child : m_children) {
    child->m_hierarchyDirty = true;
    child->Propagate();
  }
}

void CTemplateObject::UpdateWorldMatrix() {
  if (!m_parent || !m_hierarchyDirty) return;
  // The parent may be out of date itself; this climbs until it meets a clean object or the root.
  m_parent->UpdateWorldMatrix();
  const Matrix4& parentDraw = m_parent->GetDrawMatrix();
  CPMTemplate* parentTemplate = m_parent->GetTemplate();
  int32_t animation = m_parent->GetAnimation();
  // A parent that changed its template may hold the bone at another track, or not at all.
  if (!m_parentBone.empty() &&
      (m_cachedBoneTrack == -1 || m_cachedBoneAnimation != animation || m_cachedBoneTemplate != parentTemplate)) {
    int32_t track = parentTemplate ? parentTemplate->FindBone(animation, m_parentBone) : -1;
    // A bone the parent does not have ends the bone link for good: the name is cleared and the
    // object follows the parent's own placement.
    if (track < 0) {
      m_parentBone.clear();
      m_cachedBoneTrack = -1;
    } else {
      m_cachedBoneTrack = track;
      m_cachedBoneAnimation = animation;
      m_cachedBoneTemplate = parentTemplate;
    }
  }
  if (!m_parentBone.empty()) {
    Matrix4 bone;
    // The parent has a template here, because without one the bone name was cleared above.
    parentTemplate->GetBoneMatrix(animation, m_cachedBoneTrack, TruncateSaturated(m_parent->GetFrame()), bone);
    // Read from left to right: the object's place relative to the bone, the bone within the
    // parent's model, then the parent in the world.
    m_worldMatrix = m_localMatrix * bone * parentDraw;
  } else {
    m_worldMatrix = m_localMatrix * parentDraw;
  }
  m_hierarchyDirty = false;
}

// The object itself does not count, so SetParent tests for that case separately.
bool CTemplateObject::IsAncestor(const CTemplateObject* object) const {
  for (const CTemplateObject* above = m_parent; above; above = above->m_parent) {
    if (above == object) return true;
  }
  return false;
}

// Null detaches. On refusal the old link stays. The object leaves its old parent's list first, so
// linking it again to the same parent makes no second entry. The matrices are not recomputed here.
bool CTemplateObject::SetParent(CTemplateObject* parent) {
  // A cycle would make every world-matrix update recurse without end.
  if (parent && (parent == this || parent->IsAncestor(this))) return false;
  if (m_parent) {
    auto& siblings = m_parent->m_children;
    auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self != siblings.end()) siblings.erase(self);
  }
  m_parent = parent;
  if (parent) parent->m_children.push_back(this);
  return true;
}

void CTemplateObject::Unlink() {
  UpdateWorldMatrix();
  // Taken before the link is cut, while the parent still counts; set as the local matrix
  // afterwards, it keeps the object where it stood.
  Matrix4 placed = GetDrawMatrix();
  SetParent(nullptr);
  SetLocalMatrix(placed);
}

void CTemplateObject::LinkWithBone(const std::string& bone) {
  m_parentBone = bone;
  // Forces a new search for the bone the next time the world matrix is computed.
  m_cachedBoneTrack = -1;
}

void CTemplateObject::AddBoneTrans(const std::string& name, const Matrix4& matrix) {
  auto [entry, added] = m_boneTransforms.try_emplace(name, matrix);
  // Only a new name adds to the count of kept text; giving an existing one another matrix takes no
  // more room.
  if (added) {
    CountKeptText(0, KeptText::EntryBytes(name.size(), sizeof(Matrix4)));
  } else {
    entry->second = matrix;
  }
}

void CTemplateObject::SetFrame(float frame) {
  m_prevFrame = m_frame;
  m_frame = frame;
  // Only children can hang on bones that the new frame moves, so without them the matrices need no
  // work.
  if (m_children.empty()) return;
  m_hierarchyDirty = true;
  Propagate();
}

void CTemplateObject::SetTemplate(CPMTemplate* modelTemplate) {
  if (m_drawing) {
    m_templateWaits = true;
    m_waitingTemplate = modelTemplate;
    return;
  }
  // The hidden flags and arrays are sized for the old template and go with it; setting the same
  // template again keeps them. The arrays for the new one are not built here but by
  // CreateDeviceObjects.
  if (m_template && modelTemplate != m_template) {
    FreeHiddenFlags();
    ReleaseDeviceObjects();
  }
  m_template = modelTemplate;
  m_eventPrefix = modelTemplate ? GetFileTitle(modelTemplate->GetName()) : std::string();
}

bool CTemplateObject::IsPartHidden(int32_t triangle) const {
  uint32_t triangles = m_template ? m_template->GetNumTriangles() : 0;
  // A number outside the template counts as hidden, so callers pass over it. Triangles without a
  // flag count as visible.
  if (triangle < 0 || static_cast<uint32_t>(triangle) >= triangles) return true;
  return static_cast<uint32_t>(triangle) < m_hiddenTriangles.size() && m_hiddenTriangles[triangle];
}

void CTemplateObject::SetPartHidden(int32_t triangle, bool hidden) {
  uint32_t triangles = m_template ? m_template->GetNumTriangles() : 0;
  if (triangle < 0 || static_cast<uint32_t>(triangle) >= triangles) return;
  // The flags are made on first use, or afresh with everything visible when their number does not
  // fit the template.
  if (m_hiddenTriangles.size() != triangles) m_hiddenTriangles.assign(triangles, 0);
  m_hiddenTriangles[triangle] = hidden;
}

void CTemplateObject::SetLightColor(float r, float g, float b, float a) {
  m_lightColour[0] = r;
  m_lightColour[1] = g;
  m_lightColour[2] = b;
  m_lightColour[3] = a;
}

void CTemplateObject::SetGenNormals(bool generate) {
  m_genNormals = generate;
  // Without a template only the wish is stored, and CreateDeviceObjects acts on it later.
  if (m_template && generate) m_template->BuildAdjacency(this);
}

// Unlike its neighbours, this needs a template to be set.
float CTemplateObject::GetTemplateRadius() const { return m_template->GetRadius(); }

void CTemplateObject::ComputeBoundingSphere(const Matrix4& matrix) {
  if (!m_template) return;
  Vec3 scale = matrix.GetScale();
  m_sphereCentre = m_template->GetCenter().TransformCoord(matrix);
  // The largest axis scale keeps the whole model inside under uneven scaling: radius 2 with scales
  // 1, 3 and 2 gives 6.
  m_sphereRadius = m_template->GetRadius() * std::max({scale.x, scale.y, scale.z});
}

void CTemplateObject::TransformTriangle(uint32_t triangle, const Matrix4& matrix, Vec3 corners[3]) const {
  const PMTriangle& t = m_template->GetTriangles()[triangle];
  for (int k = 0; k < 3; ++k) corners[k] = GetVertexPosition(t.corner[k]).TransformCoord(matrix);
}

bool CTemplateObject::GetTemplateBox(const Matrix4& matrix, Vec3& min, Vec3& max) const {
  if (!m_template) return false;
  CBoundingBox modelBox, box;
  modelBox.Set(m_template->GetBoxMin(), m_template->GetBoxMax());
  box.Transform(modelBox, matrix);
  min = box.min;
  max = box.max;
  return true;
}

// Finds the nearest visible triangle on the segment, testing the box first to spare the triangles.
// The hit is written only when a triangle is found.
bool CTemplateObject::IntersectLine(HitInfo& hit, const Vec3& from, const Vec3& to) {
  if (hit.flags[1] || !IsRenderable() || !m_template || m_template->GetNumTriangles() == 0) return false;
  Vec3 d = to - from;
  // The squared distance a hit may have, at first that of the segment's end. For a segment of
  // length 10 it is 100; a hit at distance 4 lowers it to 16, and farther triangles are then
  // skipped.
  float best = Vec3Dot(d, d);
  // A segment without length has no direction to follow.
  if (!(best > 0.0f) || !std::isfinite(best)) return false;
  Vec3 direction = d * (1.0f / std::sqrt(best));
  const Matrix4 draw = Scaled(GetDrawMatrix());
  CBoundingBox box;
  GetTemplateBox(draw, box.min, box.max);
  Vec3 entry;
  if (!box.IntersectRay(from, direction, entry)) return false;
  bool found = false;
  for (uint32_t i = 0; i < m_template->GetNumTriangles(); ++i) {
    if (IsPartHidden(static_cast<int32_t>(i))) continue;
    Vec3 c[3];
    TransformTriangle(i, draw, c);
    float t, u, v;
    if (!IntersectRayTriangle(from, direction, c[0], c[1], c[2], &t, &u, &v) || t < 0.0f) continue;
    Vec3 point = from + direction * t;
    Vec3 reach = point - from;
    if (Vec3Dot(reach, reach) > best) continue;
    best = Vec3Dot(reach, reach);
    Vec3 normal;
    Vec3Cross(&normal, c[1] - c[0], c[2] - c[0]);
    hit.point = point;
    hit.normal = normal.Normalized();
    hit.index[1] = static_cast<int32_t>(i);
    found = true;
  }
  return found;
}

void CTemplateObject::CollectTriangles(std::vector<CollectedTriangle>& triangles, const CFrustum& volume) {
  if (!m_template) return;
  ComputeBoundingSphere(GetModelMatrix());
  if (FrustumTestSphere(volume, m_sphereCentre.x, m_sphereCentre.y, m_sphereCentre.z, m_sphereRadius) ==
      CFrustum::kOutside)
    return;
  // Decals collect the whole template for every footprint: each vertex, shared by several
  // triangles, is placed once.
  const Matrix4 draw = Scaled(GetDrawMatrix());
  uint32_t count = m_template->GetNumVertices();
  std::vector<Vec3> placed(count);
  for (uint32_t v = 0; v < count; ++v) placed[v] = GetVertexPosition(v).TransformCoord(draw);
  // A corner index beyond the vertices falls on the model's origin, as in GetVertexPosition.
  Vec3 unknown = Vec3().TransformCoord(draw);
  auto corner = [&](uint16_t v) { return v < count ? placed[v] : unknown; };
  const PMTriangle* all = m_template->GetTriangles();
  uint32_t triangleCount = m_template->GetNumTriangles();
  triangles.reserve(triangles.size() + triangleCount);
  for (uint32_t i = 0; i < triangleCount; ++i)
    triangles.push_back({{corner(all[i].corner[0]), corner(all[i].corner[1]), corner(all[i].corner[2])}});
}

bool CTemplateObject::GetHelper(const char* name, Vec3& position, bool local) {
  const PMHelper* helper = m_template ? m_template->FindHelper(name) : nullptr;
  if (!helper) return false;
  Vec3 p(helper->position[0], helper->position[1], helper->position[2]);
  // Local gives the position in the model's own space, otherwise in the world. A helper not found
  // leaves position untouched.
  position = local ? p : p.TransformCoord(Scaled(GetDrawMatrix()));
  return true;
}

int32_t CTemplateObject::DrawForProjector(IDirect3DDevice8* device, qorScene* scene, const Matrix4& world,
                                          const CFrustum& frustum) {
  if (!m_template) return 0;
  // Tests the sphere ComputeBoundingSphere last stored, not one made from the world matrix passed
  // in, so it must already be up to date.
  if (FrustumTestSphere(frustum, m_sphereCentre.x, m_sphereCentre.y, m_sphereCentre.z, m_sphereRadius) ==
      CFrustum::kOutside)
    return 0;
  scene->SetMatrix(qorScene::kMatrixWorld, world);
  scene->ApplyTransforms(device);
  return m_template->Draw(device, scene, this, CPMTemplate::kDrawGeometry);
}
