#pragma once
// The scripted model object: one shared model template drawn with the object's own transform,
// animation state, fade and render flags, in a parent-child hierarchy (optionally following a
// bone of the parent's animation), raising script events named by its prefix. Chess figures,
// physics bodies, cars and characters derive from it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/CConstraintParticles.h"
#include "core/CSceneObject.h"
#include "core/Matrix4.h"
#include "core/Vec3.h"
#include "core/Vec4.h"

class CPMTemplate;
struct Quaternion;

class CTemplateObject : public CSceneObject {
 public:
  // A level-of-detail triangle: its corners 2, 1 and 0 after collapsing, and its position in
  // its batch's triangle list.
  struct LodEntry {
    uint16_t corner[3];
    uint16_t position;
  };
  // One batch's level-of-detail list. The storage is the capacity: it grows in steps of 16
  // entries and never shrinks, so a steady object allocates nothing per frame.
  struct LodList {
    std::vector<LodEntry> storage;
    uint32_t length = 0;
  };

  CTemplateObject();
  // Children are let go where they stand, and the parent forgets the object.
  ~CTemplateObject() override;
  CTemplateObject(const CTemplateObject&) = delete;
  CTemplateObject& operator=(const CTemplateObject&) = delete;

  // --- Scene-object slots.
  // While the template draws the object, its deformers' scripts may ask for either: the
  // vertices, normals and lists the draw holds are let go or made anew when the draw ends.
  bool ReleaseDeviceObjects() override;
  // The object's vertices, normals and level-of-detail lists, sized to its template.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  // False, doing nothing, while the parent is not updatable.
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  void OnSwitchLevel(qorScene* scene, bool entering) override;
  // The nearest triangle that the segment meets; the hit record gets its point, its normal
  // (c1 - c0) x (c2 - c0), which points into the front, and its index in index[1].
  bool IntersectLine(HitInfo& hit, const Vec3& from, const Vec3& to) override;
  void CollectTriangles(std::vector<CollectedTriangle>& triangles, const CFrustum& volume) override;
  CTemplateObject* AsTemplateObject() override { return this; }

  // --- Operations of its own.
  // Calls "<prefix>_<event>" (handle, number); true when the call ran without error.
  virtual bool CallEvent(qorScene* scene, const char* event, uint32_t number);
  // The world matrix with a parent, else the local matrix.
  virtual const Matrix4& GetWorldMatrix();
  virtual void SetLocalMatrix(const Matrix4& matrix);
  // The matrix the object is drawn with and places its children with; characters supply their own.
  virtual const Matrix4& GetDrawMatrix() { return GetWorldMatrix(); }
  // The box round the template's box under the matrix; false, leaving both corners, without a
  // template.
  bool GetTemplateBox(const Matrix4& matrix, Vec3& min, Vec3& max) const;
  // A helper of the template, in world space unless local; false when there is none of that name.
  virtual bool GetHelper(const char* name, Vec3& position, bool local);

  // --- Template and events.
  // The event prefix becomes the template's file title. Another template lets the hidden
  // triangles go and releases the device data, which were sized for the old one. Asked while
  // the template draws the object, it takes effect when the draw ends.
  void SetTemplate(CPMTemplate* modelTemplate);
  CPMTemplate* GetTemplate() const { return m_template; }
  void SetEventPrefix(const char* prefix) { m_eventPrefix = prefix ? prefix : ""; }
  const std::string& GetEventPrefix() const { return m_eventPrefix; }

  // --- Transform and hierarchy.
  // local := Scaling(scale) x Rotation(rotation) x Translation(position).
  void SetTransform(const Vec3& position, const Vec3& scale, const Quaternion& rotation);
  const Matrix4& GetLocalMatrix() const { return m_localMatrix; }
  // False, changing nothing, when the new parent is the object or one of its descendants.
  bool SetParent(CTemplateObject* parent);
  CTemplateObject* GetParent() const { return m_parent; }
  const std::vector<CTemplateObject*>& GetChildren() const { return m_children; }
  // Detaches the object and keeps it where it was drawn.
  void Unlink();
  void UpdateWorldMatrix();
  void SetHierarchyDirty() { m_hierarchyDirty = true; }
  bool IsHierarchyDirty() const { return m_hierarchyDirty; }
  // Follows that bone of the parent's current animation from the next world-matrix update.
  void LinkWithBone(const std::string& bone);
  const std::string& GetParentBone() const { return m_parentBone; }
  void AddBoneTrans(const std::string& name, const Matrix4& matrix);
  bool HasBoneTrans(const std::string& name) const { return m_boneTransforms.count(name) != 0; }
  const std::unordered_map<std::string, Matrix4>& GetBoneTransforms() const { return m_boneTransforms; }

  // --- Uniform scale: the model is drawn, and takes its room in the world, at this many times
  // its own size about the object's origin. The local and world matrices stay as they are, so
  // what is kept of a pose (a map, a clone's placement) does not carry it.
  void SetUniformScale(float scale) { m_uniformScale = scale; }
  float GetUniformScale() const { return m_uniformScale; }
  // The scale, then the placement: the matrix that carries the model's own coordinates to
  // where the placement puts the object.
  Matrix4 Scaled(const Matrix4& placement) const;
  // Scaled(GetWorldMatrix()), what the model renderer draws with.
  const Matrix4& GetModelMatrix();

  // --- Animation state.
  void SetAnimation(int32_t animation) { m_animation = animation; }
  int32_t GetAnimation() const { return m_animation; }
  // Children linked to bones follow the new frame.
  void SetFrame(float frame);
  float GetFrame() const { return m_frame; }
  float GetPrevFrame() const { return m_prevFrame; }
  int32_t GetAppliedAnimation() const { return m_appliedAnimation; }
  void SetAppliedAnimation(int32_t animation) { m_appliedAnimation = animation; }
  int32_t GetAppliedFrame() const { return m_appliedFrame; }
  void SetAppliedFrame(int32_t frame) { m_appliedFrame = frame; }
  int32_t GetSkin() const { return m_skin; }
  void SetSkin(int32_t skin) { m_skin = skin; }

  // --- Hidden triangles. Out of range counts as hidden.
  bool IsPartHidden(int32_t triangle) const;
  void SetPartHidden(int32_t triangle, bool hidden);
  void FreeHiddenFlags() { m_hiddenTriangles.clear(); }

  // --- Fade: > 0 fading in, < 0 fading out, 0 holding.
  float GetFade() const { return m_fade; }
  void SetFade(float fade) { m_fade = fade; }
  int32_t GetFadeDirection() const { return m_fadeDirection; }
  void SetFadeDirection(int32_t direction) { m_fadeDirection = direction; }

  // --- Render settings read by the model draw.
  void EnableClipDistance(bool enabled) { m_clipDistanceEnabled = enabled; }
  bool IsClipDistanceEnabled() const { return m_clipDistanceEnabled; }
  void SetClipFactor(float factor) { m_clipFactor = factor; }
  float GetClipFactor() const { return m_clipFactor; }
  void SetLODFactor(float factor) { m_lodFactor = factor; }
  float GetLODFactor() const { return m_lodFactor; }
  void SetColor(uint32_t colour) { m_colour = colour; }
  uint32_t GetColor() const { return m_colour; }
  void SetLightColor(float r, float g, float b, float a);
  const float* GetLightColor() const { return m_lightColour; }
  void SetGenNormals(bool generate);
  bool GetGenNormals() const { return m_genNormals; }
  void SetCaustics(bool on) { m_caustics = on; }
  bool GetCaustics() const { return m_caustics; }
  void SetMirrored(bool mirrored) { m_mirrored = mirrored; }
  bool IsMirrored() const { return m_mirrored; }
  void SetReflected(bool reflected) { m_reflected = reflected; }
  bool IsReflected() const { return m_reflected; }
  void SetSortedTransparency(bool sorted) { m_sortedTransparency = sorted; }
  bool IsSortedTransparency() const { return m_sortedTransparency; }
  void SetDrawTransparentBatches(bool draw) { m_drawTransparentBatches = draw; }
  bool GetDrawTransparentBatches() const { return m_drawTransparentBatches; }
  void SetBlack(bool black) { m_black = black; }
  bool IsBlack() const { return m_black; }
  void SetClipped(bool clipped) { m_clipped = clipped; }
  bool IsClipped() const { return m_clipped; }
  void SetBodyFlag(bool on) { m_bodyFlag = on; }
  bool GetBodyFlag() const { return m_bodyFlag; }
  int32_t GetId() const { return m_id; }
  void SetId(int32_t id) { m_id = id; }
  int32_t GetOwnLightIndex() const { return m_ownLight; }

  // --- Level of detail and the world sphere, kept by the model draw.
  int32_t GetLodCountdown() const { return m_lodCountdown; }
  void SetLodCountdown(int32_t countdown) { m_lodCountdown = countdown; }
  float GetLastLOD() const { return m_lastLOD; }
  void SetLastLOD(float lod) { m_lastLOD = lod; }
  int32_t GetVertexBudget() const { return m_vertexBudget; }
  void SetVertexBudget(int32_t budget) { m_vertexBudget = budget; }
  std::vector<LodList>& GetLodLists() { return m_lodLists; }
  void SetBoundingSphere(const Vec3& centre, float radius) {
    m_sphereCentre = centre;
    m_sphereRadius = radius;
  }
  // The world sphere of the template under the matrix becomes the object's bounding sphere.
  void ComputeBoundingSphere(const Matrix4& matrix);
  // The template's own radius; only for an object that has a template.
  float GetTemplateRadius() const;
  const Vec3& GetSphereCentre() const { return m_sphereCentre; }
  float GetSphereRadius() const { return m_sphereRadius; }

  // --- Per-object vertices and normals, sized to the template by CreateDeviceObjects.
  Vec4* GetObjectVertices() { return m_vertices.empty() ? nullptr : m_vertices.data(); }
  uint32_t GetObjectVertexCount() const { return static_cast<uint32_t>(m_vertices.size()); }
  // The object's current position of a template vertex, or the template's own while the
  // object has no vertices of its own.
  Vec3 GetVertexPosition(uint32_t vertex) const;
  // Null while not made.
  Vec3* GetVertexNormals() { return m_vertexNormals.empty() ? nullptr : m_vertexNormals.data(); }
  Vec3* GetTriangleNormals() { return m_triangleNormals.empty() ? nullptr : m_triangleNormals.data(); }
  // The device data match the template: the model draw and the triangle queries rely on it.
  bool HasDeviceDataFor(const CPMTemplate* modelTemplate) const;

  CConstraintParticles& GetConstraintParticles() { return m_particles; }

  // Draws the template for a texture projector with the given world matrix; 0 when the object's
  // sphere is outside the projector's frustum.
  int32_t DrawForProjector(IDirect3DDevice8* device, qorScene* scene, const Matrix4& world, const CFrustum& frustum);

 private:
  // Updates this object's world matrix, then each child's, depth first.
  void Propagate();
  // The template's draw of this object, then what was asked of the object meanwhile.
  int32_t DrawTemplate(IDirect3DDevice8* device, qorScene* scene);
  // The object is this one's parent, or its parent's, and so on.
  bool IsAncestor(const CTemplateObject* object) const;
  void CountDownLod();
  void AdvanceFade(float dt);
  // The three draw-matrix corners of a triangle.
  void TransformTriangle(uint32_t triangle, const Matrix4& matrix, Vec3 corners[3]) const;

  int32_t m_lodCountdown;
  float m_lastLOD = -1.0f;
  CConstraintParticles m_particles;
  Matrix4 m_localMatrix;
  Matrix4 m_worldMatrix;
  float m_uniformScale = 1.0f;
  Matrix4 m_modelMatrix;  // the last GetModelMatrix of a scaled object
  std::unordered_map<std::string, Matrix4> m_boneTransforms;
  bool m_hierarchyDirty = true;
  CTemplateObject* m_parent = nullptr;
  std::vector<CTemplateObject*> m_children;
  std::string m_parentBone;
  int32_t m_cachedBoneTrack = -1;
  int32_t m_cachedBoneAnimation = -1;
  const CPMTemplate* m_cachedBoneTemplate = nullptr;
  int32_t m_skin = 0;
  bool m_clipDistanceEnabled = true;
  float m_clipFactor = 20.0f;
  std::string m_eventPrefix;
  int32_t m_animation = 0;
  int32_t m_appliedAnimation = -1;
  float m_frame = 0.0f;
  int32_t m_appliedFrame = -1;
  float m_fade = 1.0f;
  int32_t m_fadeDirection = 1;
  float m_prevFrame = -1.0f;
  CPMTemplate* m_template = nullptr;  // shared, never owned
  // What was asked while the template drew the object.
  enum class DeviceDataRequest : uint8_t { kNone, kRelease, kCreate };
  bool m_drawing = false;
  bool m_templateWaits = false;
  CPMTemplate* m_waitingTemplate = nullptr;
  DeviceDataRequest m_waitingDeviceData = DeviceDataRequest::kNone;
  std::vector<Vec4> m_vertices;
  uint32_t m_colour = 0xFFFFFFFF;
  std::vector<uint8_t> m_hiddenTriangles;
  std::vector<Vec3> m_triangleNormals;
  std::vector<Vec3> m_vertexNormals;
  std::vector<LodList> m_lodLists;
  int32_t m_vertexBudget = 0;
  Vec3 m_sphereCentre;
  float m_sphereRadius = 0.0f;
  float m_lodFactor = 1.0f;
  int32_t m_id = -1;
  int32_t m_ownLight = -1;
  bool m_genNormals = false;
  bool m_caustics = false;
  bool m_renderEventEnabled = true;
  bool m_mirrored = false;
  bool m_reflected = false;
  bool m_sortedTransparency = true;
  bool m_drawTransparentBatches = true;
  bool m_black = false;
  bool m_clipped = false;
  bool m_bodyFlag = false;
  float m_lightColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
