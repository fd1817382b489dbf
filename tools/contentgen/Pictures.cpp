// The full-screen pictures: the studio card and the title card shown at start-up, and the
// main menu's backdrop, a chessboard under a dusk sky before a castle.
#include <cmath>

#include "Encoders.h"
#include "Palette.h"
#include "PieceShapes.h"
#include "Product.h"
#include "TextArt.h"
#include "platform/d3dx/GlyphRasterizer.h"

namespace contentgen {

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kJpegQuality = 92;

float smooth(float edge0, float edge1, float x) {
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

void vignette(Image& image, float strength) {
  float cx = float(image.Width()) / 2, cy = float(image.Height()) / 2;
  image.Shade([&](float x, float y, const Rgba& c) {
    float r = std::hypot((x - cx) / cx, (y - cy) / cy) / 1.4142f;
    return Scaled(c, 1.0f - strength * smooth(0.35f, 1.0f, r));
  });
}

// Gold lettering (or any gold shape given as a mask): a soft drop shadow, a rounded relief lit
// from the upper left, a darker rim.
void paintGold(Image& target, const Image& mask, int x, int y, float shadowOffset) {
  Image shadow = mask;
  shadow.Blur(shadowOffset * 1.2f);
  shadow.Shade([](float, float, const Rgba& c) { return Rgba{0, 0, 0, c.a * 0.8f}; });
  shadow.DrawOnto(target, x + int(shadowOffset), y + int(shadowOffset * 1.2f));
  Image height = mask;
  height.Blur(std::max(1.5f, shadowOffset * 0.6f));
  Image gold(mask.Width(), mask.Height());
  float span = float(mask.Height());
  gold.Shade([&](float px, float py, const Rgba&) {
    float a = mask.Sample(px, py).a;
    if (a <= 0) return Rgba{};
    float gx = height.Sample(px + 1, py).a - height.Sample(px - 1, py).a;
    float gy = height.Sample(px, py + 1).a - height.Sample(px, py - 1).a;
    float nx = -gx * 3.0f, ny = -gy * 3.0f, nz = 1.0f;
    float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    float light = (-0.55f * nx - 0.6f * ny + 0.58f * nz) / length;
    float band = 0.5f + 0.5f * std::sin(py / span * 6.2831f * 1.5f + 0.6f);  // polished bands
    float rim = height.Sample(px, py).a;
    Rgba colour = Gold(0.15f + 0.75f * light + 0.15f * band - 0.25f * (1.0f - rim));
    colour.a = a;
    return colour;
  });
  gold.DrawOnto(target, x, y);
}

void centredGoldText(Image& target, const std::string& text, const TextStyle& style, int centreY, float shadow) {
  Image mask = TextMask(text, style, 12);
  paintGold(target, mask, (target.Width() - mask.Width()) / 2, centreY - mask.Height() / 2, shadow);
}

void centredText(Image& target, const std::string& text, const TextStyle& style, int centreY, const Rgba& colour) {
  Image mask = TextMask(text, style, 4);
  mask.Shade([&](float, float, const Rgba& c) { return Rgba{colour.r, colour.g, colour.b, c.a * colour.a}; });
  mask.DrawOnto(target, (target.Width() - mask.Width()) / 2, centreY - mask.Height() / 2);
}

// A thin gold rule with a diamond at its middle.
void ornamentRule(Image& target, int centreY, float halfLength) {
  float cx = float(target.Width()) / 2, cy = float(centreY);
  Image mask(target.Width(), 40);
  float my = 20.0f;
  Distance rule = Union(Segment(cx - halfLength, my, cx - 18, my, 1.3f), Segment(cx + 18, my, cx + halfLength, my, 1.3f));
  Distance diamond = Polygon({cx, my - 11, cx + 11, my, cx, my + 11, cx - 11, my});
  Distance dots = Union(Circle(cx - halfLength - 8, my, 3.0f), Circle(cx + halfLength + 8, my, 3.0f));
  mask.FillShape(Union(Union(rule, diamond), dots), {1, 1, 1, 1});
  paintGold(target, mask, 0, int(cy) - 20, 2.0f);
}

// Our studio's card: a gold shield bearing a tower, the studio's name beneath.
Image studioCard() {
  Image image(kWidth, kHeight);
  image.Shade([](float x, float y, const Rgba&) {
    float r = std::hypot(x - 512.0f, y - 330.0f) / 620.0f;
    Rgba base = Mix(FromHex(0x1C2030), FromHex(0x050507), smooth(0.0f, 1.0f, r));
    float grain = Fractal(x / 90.0f, y / 90.0f, 71, 5) - 0.5f;
    return Scaled(base, 1.0f + grain * 0.35f);
  });
  Image shield(kWidth, kHeight);
  Distance outline = Polygon({512, 130, 640, 170, 632, 330, 600, 400, 512, 460, 424, 400, 392, 330, 384, 170});
  Distance inner = Grow(outline, -14.0f);
  shield.FillShape(Subtract(outline, inner), {1, 1, 1, 1});
  shield.FillShape(Scaled(RookShape(), 8.0f, 512 - 128, 160), {1, 1, 1, 1});
  image.FillShape(inner, [](float x, float y) {
    return Mix(FromHex(0x5A0E16), FromHex(0x24060A), smooth(140, 460, y) * 0.8f + 0.2f * (Fractal(x / 30, y / 30, 73, 3)));
  });
  paintGold(image, shield, 0, 0, 6.0f);
  TextStyle name{"Times New Roman", 120, 0, true, false, 26};
  centredGoldText(image, "OMBREL", name, 560, 5.0f);
  TextStyle studio{"Times New Roman", 34, 0, false, false, 22};
  centredText(image, "S T U D I O", studio, 650, FromHex(0xD8C8A0, 0.9f));
  vignette(image, 0.6f);
  return image;
}

// Stone blocks in courses, lit by a warm glow from below.
Rgba castleWall(float x, float y) {
  float course = std::floor(y / 96.0f);
  float shift = std::fmod(course, 2.0f) * 80.0f;
  float bx = std::fmod(x + shift, 160.0f), by = std::fmod(y, 96.0f);
  float joint = std::min(std::min(bx, 160.0f - bx), std::min(by, 96.0f - by));
  uint32_t block = Hash(uint32_t((x + shift) / 160.0f), uint32_t(course), 81);
  Rgba stone = Scaled(Stone(x, y, 83, 18.0f), 0.75f + 0.3f * float(block & 0xFF) / 255.0f);
  float mortar = smooth(2.0f, 6.0f, joint);
  return Scaled(stone, 0.35f + 0.65f * mortar);
}

// The game's title card.
Image titleCard() {
  Image image(kWidth, kHeight);
  image.Shade([](float x, float y, const Rgba&) {
    float glow = std::exp(-std::pow(std::hypot((x - 512.0f) / 700.0f, (y - 420.0f) / 420.0f), 2.0f) * 2.2f);
    Rgba wall = castleWall(x, y);
    Rgba warm = {wall.r * (0.35f + 1.4f * glow), wall.g * (0.3f + 1.0f * glow), wall.b * (0.3f + 0.6f * glow), 1};
    return warm;
  });
  Image crown(kWidth, kHeight);
  crown.FillShape(Scaled(KingShape(), 4.5f, 512 - 72, 120), {1, 1, 1, 1});
  paintGold(image, crown, 0, 0, 5.0f);
  TextStyle title{"Times New Roman", 172, 0, true, false, 12};
  centredGoldText(image, "QUENMAR", title, 400, 8.0f);
  ornamentRule(image, 505, 250.0f);
  TextStyle tagline{"Times New Roman", 40, 0, false, false, 3};
  centredText(image, "A Game of Living Chess", tagline, 575, FromHex(0xF0DDB0, 0.95f));
  vignette(image, 0.7f);
  return image;
}

// The menu backdrop: dusk over mountains, a castle on its hill, and a chessboard running toward
// the horizon with a king and a knight in the foreground.
constexpr float kHorizon = 470.0f;

Rgba sky(float x, float y) {
  float t = y / kHorizon;
  Rgba colour = t < 0.55f ? Mix(FromHex(0x0E1030), FromHex(0x4A2C58), t / 0.55f)
                          : Mix(FromHex(0x4A2C58), FromHex(0xF0A050), std::pow((t - 0.55f) / 0.45f, 1.4f));
  float cloud = Fractal(x / 260.0f, y / 60.0f, 91, 5, 0.55f);
  float band = smooth(0.52f, 0.75f, cloud) * smooth(0.1f, 0.5f, t) * (1.0f - smooth(0.85f, 1.0f, t));
  Rgba cloudColour = Mix(FromHex(0x2A1C38), FromHex(0xE07848), t);
  colour = Mix(colour, cloudColour, band * 0.75f);
  float sun = std::hypot(x - 690.0f, y - 420.0f);
  colour = Mix(colour, FromHex(0xFFE6A8), std::exp(-sun / 70.0f) * 0.9f + std::exp(-sun / 300.0f) * 0.25f);
  if (sun < 46.0f) colour = Mix(colour, FromHex(0xFFF4D8), smooth(46.0f, 42.0f, sun));
  return colour;
}

float ridge(float x, uint32_t seed, float base, float height, float scale) {
  return base - height * Fractal(x / scale, 0.5f, seed, 5, 0.5f);
}

// The castle's silhouette, a union of towers and walls on a hill at the left.
Distance castle() {
  Distance shape = Polygon({60, 520, 150, 455, 420, 450, 520, 520});  // the hill
  auto tower = [&](float x0, float x1, float top, float roof) {
    Distance body = RoundedBox(x0, top, x1, 470, 0.5f);
    Distance cone = Polygon({x0 - 6, top + 1, (x0 + x1) / 2, top - roof, x1 + 6, top + 1});
    shape = Union(shape, Union(body, cone));
  };
  shape = Union(shape, RoundedBox(170, 395, 390, 470, 0.5f));  // curtain wall
  for (float x = 172; x < 388; x += 16) shape = Subtract(shape, RoundedBox(x, 390, x + 8, 400, 0.0f));
  tower(150, 190, 350, 60);
  tower(250, 300, 300, 85);
  tower(360, 395, 365, 50);
  shape = Union(shape, Segment(275, 215, 275, 190, 1.5f));  // the banner pole
  shape = Union(shape, Polygon({276, 190, 302, 197, 276, 204}));
  return shape;
}

Rgba boardGround(float x, float y) {
  // The ground plane seen from an eye 1.6 squares high: depth from the row's distance below
  // the horizon, then squares of the board that starts 1.3 squares ahead.
  float below = y - kHorizon;
  float depth = 1.6f * 700.0f / below;
  float wx = (x - 512.0f) * depth / 700.0f, wz = depth - 1.3f;
  float fog = smooth(6.0f, 40.0f, depth);
  Rgba colour;
  if (wx >= -4.0f && wx < 4.0f && wz >= 0.0f && wz < 8.0f) {
    bool dark = (int(std::floor(wx)) + int(std::floor(wz))) % 2 != 0;
    float fx = wx - std::floor(wx), fz = wz - std::floor(wz);
    colour = dark ? Mix(FromHex(0x2A1A10), FromHex(0x4A3020), Fractal(wx * 3, wz * 12, 95, 3))
                  : Mix(FromHex(0xB8A078), FromHex(0xE8D8B0), Fractal(wx * 2, wz * 2, 97, 4));
    float edge = std::min(std::min(fx, 1 - fx), std::min(fz, 1 - fz));
    colour = Scaled(colour, 0.75f + 0.25f * smooth(0.0f, 0.04f, edge));
    // The sunset glints on the polished squares toward the sun.
    float glint = std::exp(-std::pow((x - 690.0f) / 160.0f, 2.0f)) * std::exp(-depth / 9.0f);
    colour = Mix(colour, FromHex(0xFFC070), glint * 0.45f);
  } else {
    colour = Mix(FromHex(0x1C1814), FromHex(0x3A3024), Fractal(x / 40.0f, y / 12.0f, 99, 4));
  }
  return Mix(colour, FromHex(0x5A3C4C), fog * 0.8f);
}

// A figure standing in the foreground: dark, rimmed with sunset light on the sun's side.
void standingFigure(Image& image, const Distance& shape, float rimSide) {
  Image figure(image.Width(), image.Height());
  figure.FillShape(shape, [&](float x, float y) {
    float rim = std::clamp(-shape(x - rimSide * 7.0f, y + 3.0f) < 0 ? 1.0f : 0.0f, 0.0f, 1.0f);
    float body = Fractal(x / 20.0f, y / 20.0f, 101, 3);
    Rgba colour = Mix(FromHex(0x120C10), FromHex(0x2C2028), body);
    return Mix(colour, FromHex(0xFFB868), rim * 0.85f);
  });
  Image shadow = figure.AlphaMask();
  shadow.Blur(14.0f);
  shadow.Shade([](float, float, const Rgba& c) { return Rgba{0, 0, 0, c.a * 0.55f}; });
  shadow.DrawOnto(image, -26, 10);
  figure.DrawOnto(image, 0, 0);
}

Image menuBackdrop() {
  Image image(kWidth, kHeight);
  Distance hill = castle();
  image.Shade([&](float x, float y, const Rgba&) {
    if (y >= kHorizon) return boardGround(x, y);
    Rgba colour = sky(x, y);
    float far = ridge(x, 111, kHorizon, 110.0f, 180.0f), near = ridge(x, 113, kHorizon + 10, 60.0f, 90.0f);
    if (y > far) colour = Mix(colour, FromHex(0x6A4460), 0.75f - 0.3f * (y - far) / std::max(1.0f, kHorizon - far));
    if (y > near) colour = Mix(colour, FromHex(0x2A1C2C), 0.9f);
    float inside = std::clamp(0.5f - hill(x, y), 0.0f, 1.0f);
    colour = Mix(colour, FromHex(0x140E16), inside);
    return colour;
  });
  // Lit windows in the castle.
  const float windows[][2] = {{168, 380}, {270, 330}, {282, 370}, {376, 390}, {210, 425}, {330, 425}};
  for (const auto& w : windows) {
    Distance pane = RoundedBox(w[0], w[1], w[0] + 5, w[1] + 9, 1.5f);
    image.FillShape(Grow(pane, 4.0f), FromHex(0xFFB040, 0.12f));
    image.FillShape(pane, FromHex(0xFFD070));
  }
  standingFigure(image, Scaled(KingShape(), 12.0f, 560, 392), -1.0f);
  standingFigure(image, Scaled(KnightShape(), 9.0f, -20, 500), 1.0f);
  TextStyle title{"Times New Roman", 130, 0, true, false, 10};
  centredGoldText(image, "QUENMAR", title, 110, 6.0f);
  vignette(image, 0.55f);
  return image;
}

void addPicture(FileList& out, const char* path, const Image& image) {
  out.push_back({path, EncodeJpeg(image, kJpegQuality)});
}

}  // namespace

void AddPictures(std::vector<Product>& products) {
  products.push_back({"studio card", [](FileList& out) { addPicture(out, "Textures\\pics\\ombrel.jpg", studioCard()); }});
  products.push_back({"title card", [](FileList& out) { addPicture(out, "Textures\\pics\\varnelgames.jpg", titleCard()); }});
  products.push_back({"menu picture", [](FileList& out) { addPicture(out, "Textures\\pics\\logo.jpg", menuBackdrop()); }});
}

}  // namespace contentgen
