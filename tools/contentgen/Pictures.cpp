// The splash pictures: the studio card and the title card shown at start-up.
#include <cmath>

#include "Encoders.h"
#include "Palette.h"
#include "PictureArt.h"
#include "PieceShapes.h"
#include "Product.h"

namespace contentgen {

namespace {

// A thin gold rule with a diamond at its middle.
void ornamentRule(Image& target, int centreY, float halfLength) {
  float cx = float(target.Width()) / 2, cy = float(centreY);
  // The strip is 40 rows high with the ornament on row 20, so painting it at centreY - 20 puts the
  // ornament's middle on centreY.
  Image mask(target.Width(), 40);
  float my = 20.0f;
  // Each half stops 18 short of the middle and the diamond reaches out 11, which leaves a gap on
  // both sides of it.
  Distance rule = Union(Segment(cx - halfLength, my, cx - 18, my, 1.3f), Segment(cx + 18, my, cx + halfLength, my, 1.3f));
  Distance diamond = Polygon({cx, my - 11, cx + 11, my, cx, my + 11, cx - 11, my});
  Distance dots = Union(Circle(cx - halfLength - 8, my, 3.0f), Circle(cx + halfLength + 8, my, 3.0f));
  mask.FillShape(Union(Union(rule, diamond), dots), {1, 1, 1, 1});
  PaintGold(target, mask, 0, int(cy) - 20, 2.0f);
}

// Our studio's card: a gold shield bearing a tower, the studio's name beneath.
Image studioCard() {
  Image image(kPictureWidth, kPictureHeight);
  image.Shade([](float x, float y, const Rgba&) {
    float r = std::hypot(x - 512.0f, y - 330.0f) / 620.0f;
    Rgba base = Mix(FromHex(0x1C2030), FromHex(0x050507), Smooth(0.0f, 1.0f, r));
    // Taking off 0.5 centres the noise, so the grain can lighten the background as well as darken
    // it.
    float grain = Fractal(x / 90.0f, y / 90.0f, 71, 5) - 0.5f;
    return Scaled(base, 1.0f + grain * 0.35f);
  });
  Image shield(kPictureWidth, kPictureHeight);
  Distance outline = Polygon({512, 130, 640, 170, 632, 330, 600, 400, 512, 460, 424, 400, 392, 330, 384, 170});
  // Growing by a negative amount shrinks the outline; cut out of it below, this leaves a frame 14
  // pixels wide.
  Distance inner = Grow(outline, -14.0f);
  shield.FillShape(Subtract(outline, inner), {1, 1, 1, 1});
  // The 32-unit grid becomes 256 pixels wide, so starting at 512 - 128 puts its middle, x = 16, on
  // the picture's centre. The foot at y = 29.5 lands on row 160 + 236 = 396.
  shield.FillShape(Scaled(RookShape(), 8.0f, 512 - 128, 160), {1, 1, 1, 1});
  // The red field goes on before PaintGold, so that the frame and the tower cast their shadows
  // onto it.
  image.FillShape(inner, [](float x, float y) {
    return Mix(FromHex(0x5A0E16), FromHex(0x24060A), Smooth(140, 460, y) * 0.8f + 0.2f * (Fractal(x / 30, y / 30, 73, 3)));
  });
  PaintGold(image, shield, 0, 0, 6.0f);
  TextStyle name{"Times New Roman", 120, 0, true, false, 26};
  CentredGoldText(image, "OMBREL", name, 560, 5.0f);
  TextStyle studio{"Times New Roman", 34, 0, false, false, 22};
  CentredText(image, "S T U D I O", studio, 650, FromHex(0xD8C8A0, 0.9f));
  // Comes last so that the corners darken over everything drawn, lettering included.
  Vignette(image, 0.6f);
  return image;
}

// Stone blocks in courses, lit by a warm glow from below.
Rgba castleWall(float x, float y) {
  float course = std::floor(y / 96.0f);
  float shift = std::fmod(course, 2.0f) * 80.0f;
  // Odd courses shift by half a block. For x = 100, y = 100 the course is 1 and the shift 80, so
  // bx = 20 and by = 4; the nearest joint is 4 pixels away, midway up the mortar ramp of 2 to 6.
  float bx = std::fmod(x + shift, 160.0f), by = std::fmod(y, 96.0f);
  float joint = std::min(std::min(bx, 160.0f - bx), std::min(by, 96.0f - by));
  // Hashing the block's indices rather than the pixel's gives a whole block one brightness,
  // between 0.75 and 1.05.
  uint32_t block = Hash(uint32_t((x + shift) / 160.0f), uint32_t(course), 81);
  Rgba stone = Scaled(Stone(x, y, 83, 18.0f), 0.75f + 0.3f * float(block & 0xFF) / 255.0f);
  float mortar = Smooth(2.0f, 6.0f, joint);
  return Scaled(stone, 0.35f + 0.65f * mortar);
}

// The game's title card.
Image titleCard() {
  Image image(kPictureWidth, kPictureHeight);
  image.Shade([](float x, float y, const Rgba&) {
    // The glow is 1 at (512, 420) and falls to exp(-2.2), about 0.11, on the ellipse 700 by 420
    // around it. At the centre red is scaled by 1.75, green by 1.3 and blue by 0.9, which makes
    // the light warm.
    float glow = std::exp(-std::pow(std::hypot((x - 512.0f) / 700.0f, (y - 420.0f) / 420.0f), 2.0f) * 2.2f);
    Rgba wall = castleWall(x, y);
    Rgba warm = {wall.r * (0.35f + 1.4f * glow), wall.g * (0.3f + 1.0f * glow), wall.b * (0.3f + 0.6f * glow), 1};
    return warm;
  });
  Image crown(kPictureWidth, kPictureHeight);
  crown.FillShape(Scaled(KingShape(), 4.5f, 512 - 72, 120), {1, 1, 1, 1});
  PaintGold(image, crown, 0, 0, 5.0f);
  TextStyle title{"Times New Roman", 172, 0, true, false, 12};
  CentredGoldText(image, "QUENMAR", title, 400, 8.0f);
  ornamentRule(image, 505, 250.0f);
  TextStyle tagline{"Times New Roman", 40, 0, false, false, 3};
  CentredText(image, "A Game of Living Chess", tagline, 575, FromHex(0xF0DDB0, 0.95f));
  Vignette(image, 0.7f);
  return image;
}

void addPicture(FileList& out, const char* path, const Image& image) {
  out.push_back({path, EncodeJpeg(image, kPictureJpegQuality)});
}

}  // namespace

// The recipes capture nothing and draw only when `make` runs, so listing the products costs no
// painting and the two cards share no state.
void AddPictures(std::vector<Product>& products) {
  products.push_back({"studio card", [](FileList& out) { addPicture(out, "Textures\\pics\\ombrel.jpg", studioCard()); }});
  products.push_back({"title card", [](FileList& out) { addPicture(out, "Textures\\pics\\varnelgames.jpg", titleCard()); }});
}

}  // namespace contentgen
