/*
 * Builds each figure as a distance function by joining and cutting simple shapes, all symmetrical
 * about x = 16 except the knight and the bishop's slit. Parts overlap slightly where they meet,
 * bodies reaching y = 25.5 into a base that starts at 25, so the silhouette has no seams. Scaled
 * then places a finished shape in a picture.
 */
#include "PieceShapes.h"

namespace contentgen {

namespace {
Distance pieceBase() { return RoundedBox(7.0f, 25.0f, 25.0f, 29.5f, 1.5f); }

Distance crownBody() {
  Distance body = Polygon({12.5f, 15.0f, 19.5f, 15.0f, 22.0f, 25.5f, 10.0f, 25.5f});
  return Union(Union(body, RoundedBox(10.0f, 14.0f, 22.0f, 16.5f, 1.0f)), pieceBase());
}

}  // namespace

Distance PawnShape() {
  Distance body = Polygon({13.0f, 15.0f, 19.0f, 15.0f, 21.5f, 25.5f, 10.5f, 25.5f});
  return Union(Union(Circle(16.0f, 9.5f, 4.6f), RoundedBox(11.0f, 13.5f, 21.0f, 16.0f, 1.0f)), Union(body, pieceBase()));
}

Distance RookShape() {
  Distance top = RoundedBox(8.5f, 4.5f, 23.5f, 12.0f, 1.0f);
  // Both notches start at y = 3, above the top edge at 4.5, so they cut it open and leave three
  // battlements, 3.7, 2.8 and 3.7 wide.
  top = Subtract(top, RoundedBox(12.2f, 3.0f, 14.6f, 8.0f, 0.5f));
  top = Subtract(top, RoundedBox(17.4f, 3.0f, 19.8f, 8.0f, 0.5f));
  Distance body = Polygon({10.5f, 11.5f, 21.5f, 11.5f, 23.0f, 25.5f, 9.0f, 25.5f});
  return Union(Union(top, body), pieceBase());
}

Distance KnightShape() {
  Distance head = Polygon({9.5f, 25.5f, 23.0f, 25.5f, 22.0f, 19.0f, 24.0f, 13.0f, 22.5f, 7.5f, 18.5f, 4.0f, 16.5f,
                           2.0f, 15.0f, 4.2f, 11.5f, 6.0f, 7.0f, 11.5f, 6.0f, 14.5f, 8.0f, 16.0f, 10.5f, 14.5f, 14.0f,
                           13.5f, 11.0f, 19.0f});
  Distance eye = Circle(15.0f, 8.0f, 1.0f);
  return Union(Subtract(head, eye), pieceBase());
}

Distance BishopShape() {
  Distance mitre = Union(Circle(16.0f, 12.0f, 5.2f), Polygon({16.0f, 4.0f, 20.3f, 10.0f, 11.7f, 10.0f}));
  // The slit is cut before the ball, collar and body are joined on, so it marks the mitre alone.
  mitre = Subtract(mitre, Segment(18.6f, 8.0f, 15.0f, 12.4f, 0.7f));
  Distance body = Polygon({13.2f, 18.5f, 18.8f, 18.5f, 21.5f, 25.5f, 10.5f, 25.5f});
  return Union(Union(Union(mitre, Circle(16.0f, 3.6f, 1.9f)), RoundedBox(11.0f, 16.5f, 21.0f, 19.2f, 1.0f)),
               Union(body, pieceBase()));
}

Distance QueenShape() {
  Distance crown = Polygon({9.0f, 6.5f, 12.0f, 11.0f, 13.5f, 5.0f, 16.0f, 10.0f, 18.5f, 5.0f, 20.0f, 11.0f, 23.0f, 6.5f,
                            21.5f, 14.5f, 10.5f, 14.5f});
  Distance jewels = Union(Union(Circle(9.0f, 5.8f, 1.6f), Circle(13.5f, 4.2f, 1.6f)),
                          Union(Union(Circle(18.5f, 4.2f, 1.6f), Circle(23.0f, 5.8f, 1.6f)), Circle(16.0f, 8.2f, 1.4f)));
  return Union(Union(crown, jewels), crownBody());
}

Distance KingShape() {
  Distance cross = Union(RoundedBox(15.0f, 1.0f, 17.0f, 7.5f, 0.4f), RoundedBox(12.8f, 2.8f, 19.2f, 4.8f, 0.4f));
  Distance crown = Polygon({10.0f, 8.0f, 22.0f, 8.0f, 21.0f, 14.5f, 11.0f, 14.5f});
  // The circle domes up to y = 5 and covers the foot of the cross, which ends at 7.5.
  return Union(Union(cross, Union(crown, Circle(16.0f, 9.0f, 4.0f))), crownBody());
}

Distance Scaled(Distance shape, float scale, float x, float y) {
  // The point is taken back to the grid and the distance multiplied up again, so the result stays
  // in target pixels and can be grown or shrunk by pixel amounts. The scale must be positive: zero
  // divides by zero or infinity follows, and a negative one swaps inside and outside.
  return [=](float px, float py) { return shape((px - x) / scale, (py - y) / scale) * scale; };
}

}  // namespace contentgen
