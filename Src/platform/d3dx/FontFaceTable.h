#pragma once
// Which font file on this system stands in for a Windows face: the metric-compatible
// Liberation faces for the classic Windows ones, DejaVu for the rest, and for faces nobody
// knows the one that fits the requested pitch and family.
#include <string>

#include "platform/d3dx/GlyphRasterizer.h"

// The path of an existing font file, or empty when none is installed.
std::string FontFileFor(const LOGFONTA& font);
