/*
 * Sets up a chess position on an engine stage from the placement field of a FEN record.
 * PlacePosition walks the field from the eighth rank down, and each letter is turned into a model,
 * loaded, and stood on its square. PlaceArena puts the scenery, modelled in board coordinates, at
 * the origin.
 */
#include "stage/BoardSet.h"

#include <cctype>
#include <cstring>

#include "core/MathHelpers.h"
#include "models/Figures.h"

namespace contentgen {

namespace {

constexpr float kSquare = 100;

// The FEN letters in the order of the model table, which holds White's and Black's model of
// each kind in turn.
constexpr char kKindLetters[] = "prnbqk";

const char* modelOf(char letter) {
  const char* kind = std::strchr(kKindLetters, std::tolower(static_cast<unsigned char>(letter)));
  // strchr also finds the terminating zero, so a zero letter must be turned away as well as an
  // unknown one.
  if (!kind || !*kind) return nullptr;
  size_t side = std::isupper(static_cast<unsigned char>(letter)) ? 0 : 1;
  // For example 'N' has index 2 and side 0, entry 4; 'n' is entry 5.
  return FigureKinds()[size_t(kind - kKindLetters) * 2 + side].model;
}

bool placeFigure(EngineStage& stage, char letter, int file, int rank, PlacedFigures& figures) {
  const char* model = modelOf(letter);
  // A ninth figure in a rank would otherwise land on the first square of the next one.
  if (!model || file > 7) return false;
  CPMTemplate* loaded = stage.Model(std::string("models\\") + model);
  if (!loaded) return false;
  float yaw = std::isupper(static_cast<unsigned char>(letter)) ? 0 : kPi;
  figures[size_t(rank * 8 + file)] = stage.Place(loaded, SquareCentre(file, rank), yaw);
  return true;
}

}  // namespace

const char kStartPosition[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

Vec3 SquareCentre(int file, int rank) {
  return Vec3(-800 + (float(file) + 0.5f) * kSquare, 0, (float(rank) + 0.5f) * kSquare);
}

bool PlacePosition(EngineStage& stage, const std::string& placement, PlacedFigures& figures) {
  figures.fill(nullptr);
  int rank = 7, file = 0;
  for (char c : placement) {
    if (c == '/') {
      // A rank must be full before the next begins, and none may follow the first.
      if (file != 8 || rank == 0) return false;
      --rank, file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else if (!placeFigure(stage, c, file++, rank, figures)) {
      return false;
    }
    if (file > 8) return false;
  }
  return rank == 0 && file == 8;
}

bool PlaceArena(EngineStage& stage) {
  for (const char* scenery : {"models\\sands", "models\\sands_backdrop", "models\\sands_sky", "models\\board"}) {
    CPMTemplate* model = stage.Model(scenery);
    if (!model) return false;
    stage.Place(model, Vec3(), 0);
  }
  return true;
}

}  // namespace contentgen
