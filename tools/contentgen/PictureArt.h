#pragma once
// The finish shared by the full-screen pictures: their size and quality, gold lettering and
// shapes, centred text and the darkened corners.
#include <string>

#include "Image.h"
#include "TextArt.h"

namespace contentgen {

constexpr int kPictureWidth = 1024, kPictureHeight = 768;
constexpr int kPictureJpegQuality = 92;

// Darkens toward the corners, by `strength` at the very corner.
void Vignette(Image& image, float strength);

// Gold lettering (or any gold shape given as a mask): a soft drop shadow, a rounded relief lit
// from the upper left, a darker rim.
void PaintGold(Image& target, const Image& mask, int x, int y, float shadowOffset);

// The text in gold, centred across the picture on the row `centreY`.
void CentredGoldText(Image& target, const std::string& text, const TextStyle& style, int centreY, float shadow);
// The text in a flat colour, centred across the picture on the row `centreY`.
void CentredText(Image& target, const std::string& text, const TextStyle& style, int centreY, const Rgba& colour);

}  // namespace contentgen
