/*
 * Lays out straight roads between junctions and answers what traffic asks of them: where to
 * appear, which road to take next and in which lane. The network owns junctions and segments and
 * hands out raw pointers; AddSegment also enters the segment in the lists of both its junctions.
 * The order in those lists matters later, as the green light and NextSegment work by index.
 * ChooseRoute cuts lanes or pavements with a circle round the camera and draws one of the hits. At
 * a junction NextSegment comes before ChooseLane, which needs the segment taken.
 */
#include "physics/CRoadNetwork.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/CConsole.h"
#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "platform/crt/Rand.h"

int32_t CJunction::greenIndexThree = 0;
int32_t CJunction::greenIndexFour = 0;

namespace {

float horizontal(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + t * (b - a); }

}  // namespace

// The fraction along a-b is clamped to 0..1, so a point beyond an end gets that end. With a and b
// equal, t stays 0 to avoid dividing by zero, and the result is a.
float ClosestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b, Vec3& closest) {
  const Vec3 ab = b - a;
  const float length2 = Vec3Dot(ab, ab);
  const float t = length2 > 0.0f ? std::clamp(Vec3Dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
  closest = a + t * ab;
  const Vec3 d = p - closest;
  return Vec3Dot(d, d);
}

// Solves the circle's equation for t in start + t * (end - start). From x 0 to 10 with the centre
// at x 5 and radius 3, a is 100, b -100, c 16 and the root 60, so t is 0.2 and 0.8 and the hits
// lie at x 2 and 8. t may fall outside 0..1, which keepSpots sorts out with IsBetweenEnds. A line
// that just touches gives the same point twice.
int32_t IntersectLineCircle(const Vec3& start, const Vec3& end, const Vec3& centre, float radius, Vec3 out[2]) {
  const float dx = end.x - start.x, dz = end.z - start.z;
  const float fx = start.x - centre.x, fz = start.z - centre.z;
  const float a = dx * dx + dz * dz;
  if (!(a > 0.0f)) return 0;
  const float b = 2.0f * (fx * dx + fz * dz), c = fx * fx + fz * fz - radius * radius;
  const float discriminant = b * b - 4.0f * a * c;
  if (discriminant < 0.0f) return 0;
  const float root = std::sqrt(discriminant);
  for (int i = 0; i < 2; ++i) {
    const float t = (-b + (i ? root : -root)) / (2.0f * a);
    out[i] = Vec3(start.x + t * dx, start.y, start.z + t * dz);
  }
  return 2;
}

// When a and b coincide, both sides of the comparison are 0 and any point passes.
bool IsBetweenEnds(const Vec3& point, const Vec3& a, const Vec3& b) {
  const Vec3 ab = b - a;
  const float along = Vec3Dot(point - a, ab);
  return along >= 0.0f && along <= Vec3Dot(ab, ab);
}

bool CJunction::IsSegmentGreen(const CRoadSegment* segment) const {
  if (segments.size() < 3) return true;
  const auto found = std::find(segments.begin(), segments.end(), segment);
  const int32_t index = static_cast<int32_t>(found - segments.begin());
  return index == (segments.size() == 3 ? greenIndexThree : greenIndexFour);
}

bool CRoadSegment::GetLaneEnds(int32_t index, Vec3& start, Vec3& end) const {
  if (!hasRenderInfo) {
    qorScene* scene = qorScene::GetInstance();
    LogMessage(scene ? scene->GetConsole() : nullptr, "Error! No render info!");
    return false;
  }
  const int32_t n = GetLaneCount();
  // The double remainder wraps negative indices too: with 4 lanes, -1 becomes 3. The added half
  // aims at the middle of the lane, here 3.5 / 4 = 0.875 of the way from A to B.
  const float t = (static_cast<float>(((index % n) + n) % n) + 0.5f) / static_cast<float>(n);
  start = Lerp(render.a, render.b, t);
  end = Lerp(render.d, render.c, t);
  return true;
}

CJunction* CRoadNetwork::AddJunction(const Vec3& position) {
  m_junctions.push_back(std::make_unique<CJunction>(position));
  return m_junctions.back().get();
}

CRoadSegment* CRoadNetwork::AddSegment(CJunction* first, CJunction* second, float width, float pavement) {
  auto segment = std::make_unique<CRoadSegment>(first, second, width);
  const Vec3 p0 = first->position, p1 = second->position;
  Vec3 along = p1 - p0;
  // Flattened before normalizing, so that the road keeps its full width across the ground on a
  // slope; the edges still take their heights from p0 and p1.
  along.y = 0.0f;
  along.Normalize();
  // The A-D side lies to the left looking from the first end to the second.
  const Vec3 left(along.z, 0.0f, -along.x);
  RoadRenderInfo& r = segment->render;
  const float half = width / 2;
  r.a = p0 + half * left;
  r.b = p0 - half * left;
  r.d = p1 + half * left;
  r.c = p1 - half * left;
  for (int side = 0; side < 2; ++side) {
    const Vec3 out = (side == 0 ? 1.0f : -1.0f) * left;
    for (int end = 0; end < 2; ++end) {
      const Vec3 at = end ? p1 : p0;
      r.inner[side][end] = at + half * out;
      r.outer[side][end] = at + (half + pavement) * out;
    }
  }
  segment->hasRenderInfo = true;
  first->segments.push_back(segment.get());
  second->segments.push_back(segment.get());
  m_segments.push_back(std::move(segment));
  return m_segments.back().get();
}

float CRoadNetwork::FindNearestSegment(const Vec3& point, Vec3& closest, CRoadSegment*& segment) const {
  float best = FLT_MAX;
  segment = nullptr;
  for (const auto& s : m_segments) {
    Vec3 c;
    const float d2 = ClosestPointOnSegment(point, s->ends[0]->position, s->ends[1]->position, c);
    if (d2 < best) {
      best = d2;
      closest = c;
      segment = s.get();
    }
  }
  return std::sqrt(best);
}

bool CRoadNetwork::IsCarNear(const Vec3& point, float radius) const {
  for (const ObjectLink& link : m_trafficCars) {
    CSceneObject* car = link.Get();
    CTemplateObject* model = car ? car->AsTemplateObject() : nullptr;
    // Pool cars waiting for their turn are hidden and do not count.
    if (!model || !model->IsRenderable()) continue;
    if (horizontal(model->GetWorldMatrix().GetTranslation() - point) < radius) return true;
  }
  return false;
}

namespace {

struct Spot {
  Vec3 position;
  CRoadSegment* segment;
  int32_t side;
  int32_t lane;
};

void keepSpots(const Vec3& start, const Vec3& end, const Vec3& camera, const Vec3& view, float r, float minDot,
               const Spot& kind, std::vector<Spot>& spots) {
  Vec3 hits[2];
  if (IntersectLineCircle(start, end, camera, r, hits) == 0) return;
  for (const Vec3& hit : hits) {
    Vec3 to = hit - camera;
    to.y = 0.0f;
    const float distance = to.Length();
    // With a view of length 1 the dot product is the cosine of the angle off the view: 0.8 keeps
    // hits within about 37 degrees, 0.4 within about 66. A distance of 0 drops out before the
    // division.
    if (distance <= 0.0f || Vec3Dot(to * (1.0f / distance), view) <= minDot || distance > r + 100.0f) continue;
    if (!IsBetweenEnds(hit, start, end)) continue;
    Spot spot = kind;
    spot.position = hit;
    spots.push_back(spot);
  }
}

}  // namespace

Vec3 CRoadNetwork::ChooseRoute(Vec3& position, CRoadSegment*& segment, int32_t& side, float r, const Vec3& camera,
                               const Vec3& view, bool sideMode, int32_t& lane, bool atKerb) const {
  std::vector<Spot> spots;
  for (const auto& s : m_segments) {
    if (!s->hasRenderInfo) continue;
    if (!sideMode) {
      const int32_t pick = crt::rand() % s->GetLaneCount();
      Vec3 start, end;
      s->GetLaneEnds(pick, start, end);
      keepSpots(start, end, camera, view, r, 0.8f, {Vec3(), s.get(), 0, pick}, spots);
      continue;
    }
    for (int32_t strip = 0; strip < 2; ++strip) {
      // f is 0 at the outer edge and 1 at the road. Using the same f at both ends keeps the line
      // parallel to the road.
      const float f = atKerb ? 0.3f : static_cast<float>(crt::rand() % 255) / 255.0f;
      const RoadRenderInfo& info = s->render;
      const Vec3 start = Lerp(info.outer[strip][0], info.inner[strip][0], f);
      const Vec3 end = Lerp(info.outer[strip][1], info.inner[strip][1], f);
      keepSpots(start, end, camera, view, r, strip == 0 ? 0.4f : 0.8f, {Vec3(), s.get(), strip, 0}, spots);
    }
  }
  // Callers have to test segment, since side and lane keep their old values here.
  if (spots.empty()) {
    position = Vec3();
    segment = nullptr;
    return position;
  }
  const Spot& chosen = spots[static_cast<size_t>(crt::rand()) % spots.size()];
  position = chosen.position;
  segment = chosen.segment;
  side = chosen.side;
  lane = chosen.lane;
  return position;
}

int32_t CRoadNetwork::ChooseLane(const CRoadSegment& current, const CRoadSegment& next, int32_t lane) {
  const int32_t n = current.GetLaneCount(), m = next.GetLaneCount();
  bool firstHalf = lane < n / 2;
  // Joined end to end the same way round, the segments run against each other.
  if (current.ends[0] == next.ends[0] || current.ends[1] == next.ends[1]) {
    firstHalf = !firstHalf;
    // Lane 1 of 4 leads to ends[1]; on a next segment that also has its ends[1] there, the
    // mirrored lane 2 leads away from the junction, so travel goes on.
    lane = n - 1 - lane;
  }
  // Draws from the half that runs the same way: going from 2 lanes to 4 gives 0 or 1 for the first
  // half and 2 or 3 for the second.
  if (m != n) lane = (firstHalf ? 0 : m / 2) + crt::rand() % (m / 2);
  return std::clamp(lane, 0, m - 1);
}

CRoadSegment* CRoadNetwork::NextSegment(const CRoadSegment& current, const CJunction& junction, int32_t lane,
                                        const CRoadSegment* target, const Vec3* targetPoint) {
  const std::vector<CRoadSegment*>& list = junction.segments;
  const auto here = std::find(list.begin(), list.end(), &current);
  if (list.size() < 2 || here == list.end()) return nullptr;
  const int32_t count = static_cast<int32_t>(list.size()), index = static_cast<int32_t>(here - list.begin());
  if (target || targetPoint) {
    if (target && std::find(list.begin(), list.end(), target) != list.end()) return const_cast<CRoadSegment*>(target);
    CRoadSegment* best = nullptr;
    float bestDistance = FLT_MAX;
    for (CRoadSegment* s : list) {
      if (s == &current || !targetPoint) continue;
      // Looks one junction ahead and scores a road by the straight distance from its far end to
      // the point. Without a point nothing is scored, and the random choice below decides.
      const float d = horizontal(s->OtherEnd(&junction)->position - *targetPoint);
      if (d < bestDistance) {
        bestDistance = d;
        best = s;
      }
    }
    if (best) return best;
  }
  // The middle lanes of a four-lane road get a narrower choice: the next road in the list at a
  // junction of three, one of the next two at a junction of four. From index 3 of 4, a step of 2
  // gives 5 % 4 = 1.
  if (current.GetLaneCount() == 4 && (lane == 1 || lane == 2) && (count == 3 || count == 4))
    return list[(index + (count == 4 ? 1 + crt::rand() % 2 : 1)) % count];
  // A step of 1 to count - 1 cannot come round to the current index, so this choice does not turn
  // back.
  const int32_t step = 1 + crt::rand() % (count - 1);
  return list[(index + step) % count];
}
