#pragma once
// File formats the engine's loaders read, written to bytes in memory.
#include <string>
#include <vector>

#include "Image.h"

namespace contentgen {

// Lossless with alpha: every texture.
std::string EncodePng(const Image& image);
// 32-bit, run-length packed: files the engine opens by their ".tga" name.
std::string EncodeTga(const Image& image);
// Baseline JPEG, opaque: the full-screen pictures.
std::string EncodeJpeg(const Image& image, int quality);
// A DDS cube map of A8R8G8B8 texels, one level: six square faces of one size in the order
// +X, -X, +Y, -Y, +Z, -Z, each drawn as seen from the cube's middle with its top row first.
std::string EncodeDdsCube(const std::vector<Image>& faces);
// A ".cur" file with one 32-bit image and its hot spot.
std::string EncodeCursor(const Image& image, int hotX, int hotY);
// 16-bit PCM; samples in -1..1, interleaved when stereo.
std::string EncodeWav(const std::vector<float>& samples, int rate, int channels);
// Ogg Vorbis (VBR quality -0.1..1), stereo interleaved; the stream's length is exactly the
// sample count, so a loop has no padding.
std::string EncodeOgg(const std::vector<float>& samples, int rate, int channels, float quality);

}  // namespace contentgen
