#pragma once
// Roads for characters to walk and drive along and for the traffic to spawn on: segments
// between junctions, each with its road surface and a pavement along both sides. A level or a
// test builds one in code; scripts hand it to characters and the traffic as an object.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CSceneObject.h"
#include "core/ObjectHandle.h"
#include "core/Vec3.h"

class CRoadSegment;

class CJunction {
 public:
  explicit CJunction(const Vec3& at) : position(at) {}
  // Fewer than three segments need no light.
  bool IsSegmentGreen(const CRoadSegment* segment) const;

  Vec3 position;
  std::vector<CRoadSegment*> segments;

  // The green segment of every junction of three, and of four or more; set by whoever runs the lights.
  static int32_t greenIndexThree;
  static int32_t greenIndexFour;
};

// The road surface runs from the start edge A-B at the first end to the end edge D-C at the
// second, A and D on one side; each side's pavement has an outer and an inner point at both ends.
struct RoadRenderInfo {
  Vec3 a, b, c, d;
  Vec3 outer[2][2];  // [side][end]; side 0 is the A-D side
  Vec3 inner[2][2];
};

class CRoadSegment {
 public:
  CRoadSegment(CJunction* first, CJunction* second, float roadWidth) : ends{first, second}, width(roadWidth) {}

  int32_t GetLaneCount() const { return width >= 1500.0f ? 4 : 2; }
  // False, leaving both as they were, without render information.
  bool GetLaneEnds(int32_t index, Vec3& start, Vec3& end) const;
  // Lanes below half the count run from the first end to the second.
  bool RunsForward(int32_t lane) const { return lane < GetLaneCount() / 2; }
  CJunction* OtherEnd(const CJunction* end) const { return end == ends[0] ? ends[1] : ends[0]; }

  CJunction* ends[2];
  float width;
  bool hasRenderInfo = false;
  RoadRenderInfo render;
};

class CRoadNetwork : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
  CRoadNetwork* AsRoadNetwork() override { return this; }

  // --- Building.
  CJunction* AddJunction(const Vec3& position);
  // A straight road with its surface and pavements of that width laid out between the junctions.
  CRoadSegment* AddSegment(CJunction* first, CJunction* second, float width, float pavement = 300.0f);

  // The distance to the nearest point of any segment's centre line; none and the root of the
  // float maximum for an empty network.
  float FindNearestSegment(const Vec3& point, Vec3& closest, CRoadSegment*& segment) const;
  // An active traffic car within the radius, measured across the ground.
  bool IsCarNear(const Vec3& point, float radius) const;
  // A spot at distance r ahead of the camera: on a lane, or on a pavement in side mode (at the
  // kerb when asked). All zero and no segment when there is none.
  Vec3 ChooseRoute(Vec3& position, CRoadSegment*& segment, int32_t& side, float r, const Vec3& camera,
                   const Vec3& view, bool sideMode, int32_t& lane, bool atKerb) const;
  // The lane on the next segment for one on the current, keeping the direction of travel.
  static int32_t ChooseLane(const CRoadSegment& current, const CRoadSegment& next, int32_t lane);
  // The segment to take at the junction: at random, or towards the target segment or point.
  static CRoadSegment* NextSegment(const CRoadSegment& current, const CJunction& junction, int32_t lane,
                                   const CRoadSegment* target, const Vec3* targetPoint);

  const std::vector<std::unique_ptr<CRoadSegment>>& GetSegments() const { return m_segments; }
  void AddTrafficCar(CSceneObject* car) { m_trafficCars.emplace_back(car); }
  void ClearSpawnChoice() {
    spawnSegment = nullptr;
    spawnLane = -1;
  }

  CRoadSegment* spawnSegment = nullptr;
  int32_t spawnLane = -1;

 private:
  std::vector<std::unique_ptr<CJunction>> m_junctions;
  std::vector<std::unique_ptr<CRoadSegment>> m_segments;
  std::vector<ObjectLink> m_trafficCars;
};

// The closest point of the segment a-b to p and its squared distance.
float ClosestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b, Vec3& closest);
// Where the line through start and end meets the circle, across the ground, at the start's
// height; how many (0 for a line of no length or one that misses).
int32_t IntersectLineCircle(const Vec3& start, const Vec3& end, const Vec3& centre, float radius, Vec3 out[2]);
// The point's projection on the line a-b lies between a and b.
bool IsBetweenEnds(const Vec3& point, const Vec3& a, const Vec3& b);
