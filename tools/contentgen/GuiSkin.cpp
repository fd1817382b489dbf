// The GUI skin: frame bars and corners of carved stone trimmed with gold, gold borders and
// controls, the parchment-and-walnut 2D board, the six piece icons (light grey, since the game
// tints them per side) and the pointer.
#include <cmath>

#include "Encoders.h"
#include "Palette.h"
#include "PieceShapes.h"
#include "Product.h"
#include "core/MathHelpers.h"

namespace contentgen {

namespace {

// A bar 16 pixels deep that tiles every 64 pixels along its length. The frame draws it on
// all four sides, with its rows reversed on two of them, so it is symmetric across its depth.
Image bar() {
  Image image(64, 16);
  image.Shade([](float x, float y, const Rgba&) {
    float d = std::fabs(y - 8.0f);  // 0 at the centre line, 8 at either edge
    if (d > 7.0f) return Outline();
    if (d > 4.0f) {
      float t = 1.0f - std::fabs(d - 5.5f) / 1.5f;  // a rounded gold moulding
      return Gold(0.35f + 0.6f * t);
    }
    if (d > 3.0f) return Outline();
    Rgba stone = Stone(x, 8.0f + d, 11, 5.0f, 64);
    return Scaled(stone, 1.15f - 0.08f * d);
  });
  for (float cx : {16.0f, 48.0f}) {
    Distance stud = Circle(cx, 8.0f, 2.2f);
    image.FillShape(Grow(stud, 0.8f), Outline());
    // Domed, lit head-on: it must shade alike seen from either edge.
    image.FillShape(stud, [&](float x, float y) { return Gold(0.95f - 0.5f * std::hypot(x - cx, y - 8.0f) / 2.2f); });
  }
  return image;
}

// The top-left corner; the frame mirrors it into the other three.
Image corner() {
  Image image(16, 16);
  Distance plate = RoundedBox(0.0f, 0.0f, 16.0f, 16.0f, 2.0f);
  image.FillShape(plate, Outline());
  Distance face = RoundedBox(1.0f, 1.0f, 15.0f, 15.0f, 1.5f);
  image.FillShape(face, [&](float x, float y) { return Gold(0.55f * BevelLight(face, x, y, 2.5f, 0.7f)); });
  Distance gem = Circle(8.0f, 8.0f, 3.6f);
  image.FillShape(Grow(gem, 1.0f), Outline());
  image.FillShape(gem, [&](float x, float y) {
    float r = std::hypot(x - 7.0f, y - 7.0f) / 4.5f;  // a cabochon ruby, lit from the upper left
    return Mix(FromHex(0xFF8A7A), FromHex(0x6A0A12), std::clamp(r, 0.0f, 1.0f));
  });
  return image;
}

// A one-pixel gold line, read along its middle rows; a twisted-cord shimmer every 8 pixels.
Image border() {
  Image image(32, 4);
  image.Shade([](float x, float, const Rgba&) {
    float twist = 0.5f + 0.5f * std::sin(x / 8.0f * 2.0f * kPi);
    return Gold(0.45f + 0.35f * twist);
  });
  return image;
}

Image arrowUp() {
  Image image(16, 8);
  Distance button = RoundedBox(0.5f, 0.5f, 15.5f, 7.5f, 2.0f);
  image.FillShape(button, Outline());
  Distance inner = RoundedBox(1.5f, 1.5f, 14.5f, 6.5f, 1.5f);
  image.FillShape(inner, [](float x, float y) { return Scaled(Stone(x, y, 21, 3.0f), 0.9f); });
  Distance arrow = Polygon({8.0f, 1.6f, 12.6f, 6.2f, 3.4f, 6.2f});
  image.FillShape(arrow, [&](float x, float y) { return Gold(0.6f * BevelLight(arrow, x, y, 1.2f, 0.6f)); });
  return image;
}

Image sliderTrack() {
  Image image(128, 16);
  Distance groove = RoundedBox(1.0f, 4.0f, 127.0f, 12.0f, 3.0f);
  image.FillShape(Grow(groove, 1.0f), Gold(0.5f));
  image.FillShape(groove, Outline());
  Distance channel = RoundedBox(2.0f, 5.0f, 126.0f, 11.0f, 2.5f);
  image.FillShape(channel, [](float x, float y) {
    // Recessed: darker toward the top, where the lip shades it.
    return Scaled(Stone(x, y, 31, 4.0f), 0.45f + 0.05f * (y - 5.0f));
  });
  return image;
}

Image sliderThumb() {
  Image image(8, 16);
  Distance knob = RoundedBox(0.5f, 0.5f, 7.5f, 15.5f, 2.5f);
  image.FillShape(knob, Outline());
  Distance face = RoundedBox(1.3f, 1.3f, 6.7f, 14.7f, 1.8f);
  image.FillShape(face, [&](float x, float y) { return Gold(0.6f * BevelLight(face, x, y, 2.0f, 0.7f)); });
  image.FillShape(Segment(4.0f, 4.5f, 4.0f, 11.5f, 0.5f), Gold(0.2f));
  return image;
}

Image checkmark() {
  Image image(16, 16);
  auto tick = [](float width) {
    return Union(Segment(3.2f, 8.4f, 6.6f, 12.0f, width), Segment(6.6f, 12.0f, 13.0f, 3.6f, width));
  };
  image.FillShape(tick(2.5f), Outline(0.9f));
  Distance gold = tick(1.4f);
  image.FillShape(gold, [&](float x, float y) { return Gold(0.75f * BevelLight(gold, x, y, 1.2f, 0.5f)); });
  return image;
}

// 8 x 8 squares of 32 pixels; a1, at the lower left seen from White, is dark.
Image board2D() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    int file = int(x) / 32, row = int(y) / 32;
    float lx = std::fmod(x, 32.0f), ly = std::fmod(y, 32.0f);
    bool dark = (file + row) % 2 == 1;
    Rgba colour;
    if (dark) {
      float grain = Fractal(x / 40.0f, y / 3.0f + std::sin(x / 23.0f) * 0.8f, 41, 3);
      colour = Mix(FromHex(0x3E2412), FromHex(0x7A4E2A), std::clamp(grain * 1.4f - 0.2f, 0.0f, 1.0f));
    } else {
      colour = Parchment(x, y, 43);
    }
    float edge = std::min(std::min(lx, 31.999f - lx), std::min(ly, 31.999f - ly));
    if (edge < 1.0f) colour = Scaled(colour, 0.7f);  // a fine inlay line between squares
    float light = 1.0f + 0.08f * ((16.0f - ly) + (16.0f - lx)) / 16.0f;
    return Scaled(colour, light);
  });
  return image;
}

// Light grey for the tint to colour, with a dark outline and a relief that reads at 16 pixels.
Image pieceIcon(const Distance& shape) {
  Image image(32, 32, {0.85f, 0.85f, 0.85f, 0});
  image.FillShape(Grow(shape, 1.1f), {0.12f, 0.12f, 0.12f, 0.95f});
  image.FillShape(shape, [&](float x, float y) {
    float light = BevelLight(shape, x, y, 3.0f, 0.35f);
    return Rgba{0.82f * light, 0.82f * light, 0.82f * light, 1.0f};
  });
  image.BleedColour();
  return image;
}

// A gold arrow pointing at its top-left pixel.
Image pointer() {
  Image image(32, 32);
  Distance arrow = Polygon({1.0f, 1.0f, 1.0f, 22.0f, 6.2f, 17.2f, 10.0f, 26.0f, 13.6f, 24.4f, 9.9f, 16.0f, 17.0f, 16.0f});
  image.FillShape(Grow(arrow, 1.2f), Outline(0.95f));
  image.FillShape(arrow, [&](float x, float y) { return Gold(0.6f * BevelLight(arrow, x, y, 2.5f, 0.6f)); });
  return image;
}

void addTexture(FileList& out, const char* name, const Image& image) {
  out.push_back({std::string("Textures\\GUI\\") + name + ".png", EncodePng(image)});
}

}  // namespace

void AddGuiSkin(std::vector<Product>& products) {
  products.push_back({"gui skin", [](FileList& out) {
                        addTexture(out, "GUIBar", bar());
                        addTexture(out, "GUICorner", corner());
                        addTexture(out, "GUIBorder", border());
                        addTexture(out, "GUIArrowUp", arrowUp());
                        addTexture(out, "GUISlider", sliderTrack());
                        addTexture(out, "GUISliderCursor", sliderThumb());
                        addTexture(out, "GUICheckbox", checkmark());
                        addTexture(out, "GUIBoard", board2D());
                        addTexture(out, "GUIKing", pieceIcon(KingShape()));
                        addTexture(out, "GUIQueen", pieceIcon(QueenShape()));
                        addTexture(out, "GUIBishop", pieceIcon(BishopShape()));
                        addTexture(out, "GUIKnight", pieceIcon(KnightShape()));
                        addTexture(out, "GUIRook", pieceIcon(RookShape()));
                        addTexture(out, "GUIPawn", pieceIcon(PawnShape()));
                        out.push_back({"Textures\\GUI\\cursor.cur", EncodeCursor(pointer(), 1, 1)});
                      }});
}

}  // namespace contentgen
