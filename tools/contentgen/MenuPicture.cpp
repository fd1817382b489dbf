// The main menu's backdrop, drawn by the engine from the generated arena, board and figures: a
// game in its middle seen from low beside the board, a White pegasus striking a Black skeleton,
// under the game's title in gold.
#include <cmath>
#include <stdexcept>

#include "Encoders.h"
#include "PictureArt.h"
#include "Product.h"
#include "stage/BoardSet.h"

namespace contentgen {

namespace {

// A quiet opening of both sides' bishops and knights out, castling still to come.
constexpr char kMidgame[] = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R";

struct Square {
  int file, rank;
};
constexpr Square kAttacker{5, 2}, kVictim{4, 4};  // f3 and e5

const Vec3 kEye(120, 140, 300), kTarget(-430, 40, 440);
constexpr float kFov = 52;
constexpr D3DCOLOR kSky = 0xFF8CA8C8;
// Drawn this many times larger each way and reduced, which smooths the figures' thin edges.
constexpr int kOversample = 2;

// The turn that makes a figure on `from` face `to` (yaw 0 faces +z).
float facing(const Square& from, const Square& to) {
  return std::atan2(float(to.file - from.file), float(to.rank - from.rank));
}

CTemplateObject* standFacing(const PlacedFigures& figures, const Square& from, const Square& to) {
  CTemplateObject* figure = figures[size_t(from.rank * 8 + from.file)];
  if (!figure) throw std::runtime_error("no figure on a square of the strike");
  EngineStage::Stand(figure, SquareCentre(from.file, from.rank), facing(from, to));
  return figure;
}

Image drawScene() {
  EngineStage stage(kPictureWidth * kOversample, kPictureHeight * kOversample);
  if (!stage.Open()) throw std::runtime_error("the engine's off-screen device could not be opened");
  PlacedFigures figures;
  if (!PlaceArena(stage) || !PlacePosition(stage, kMidgame, figures))
    throw std::runtime_error("the arena, the board or a figure is missing");
  EngineStage::Pose(standFacing(figures, kAttacker, kVictim), "attack", 0.5f);
  EngineStage::Pose(standFacing(figures, kVictim, kAttacker), "hit", 0.4f);
  return stage.Shoot(kEye, kTarget, kFov, kSky).Reduced(kOversample);
}

Image menuPicture() {
  Image image = drawScene();
  TextStyle title{"Times New Roman", 130, 0, true, false, 10};
  CentredGoldText(image, "QUENMAR", title, 110, 6.0f);
  Vignette(image, 0.55f);
  return image;
}

}  // namespace

void AddMenuPicture(std::vector<Product>& products) {
  products.push_back({"menu picture",
                      [](FileList& out) {
                        out.push_back({"Textures\\pics\\logo.jpg", EncodeJpeg(menuPicture(), kPictureJpegQuality)});
                      },
                      true});
}

}  // namespace contentgen
