// The models: the twelve figures with their atlases, the board, and the grid map editor's
// tiles, cursor and floor grid textures.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Encoders.h"
#include "Noise.h"
#include "Product.h"
#include "mesh/ModelFile.h"
#include "models/Animation.h"
#include "models/Board.h"
#include "models/EditorTiles.h"
#include "models/Figures.h"
#include "models/Pedestrian.h"

namespace contentgen {

namespace {

// An empty result from the encoder means failure, so it is turned into an exception here and no
// empty model file is listed.
std::string modelBytes(const Mesh& mesh, const std::string& texture) {
  std::vector<uint8_t> bytes = EncodePMFile(ToPMModel(mesh, texture));
  if (bytes.empty()) throw std::runtime_error("the model " + texture + " does not fit the model format");
  return std::string(bytes.begin(), bytes.end());
}

// Lists the model, its texture and one file per clip. The model refers to the texture by the same
// bare name that the PNG is saved under, so both take it from one variable. If a clip fails to
// encode, the exception leaves the earlier entries in out.
void writeFigure(FileList& out, const std::string& model, const Figure& figure) {
  const std::string texture = "figure_" + model;
  out.push_back({"models\\" + model + ".pm", modelBytes(figure.mesh, texture)});
  out.push_back({"Textures\\" + texture + ".png", EncodePng(figure.texture)});
  for (const Clip& clip : Clips(figure.skeleton, figure.motion)) {
    std::vector<uint8_t> bytes = EncodeClip(BakeClip(figure.skeleton, figure.motion, figure.mesh, clip));
    if (bytes.empty()) throw std::runtime_error("the animation " + model + " " + clip.name + " does not fit its format");
    out.push_back({"animations\\" + model + "\\" + clip.name + ".alf", std::string(bytes.begin(), bytes.end())});
  }
}

void writePedestrian(FileList& out) {
  const std::string model = "blackguy_with_bat", texture = "character_" + model;
  const Figure figure = BuildBlackguyWithBat();
  out.push_back({"models\\" + model + ".pm", modelBytes(figure.mesh, texture)});
  out.push_back({"Textures\\" + texture + ".png", EncodePng(figure.texture)});
  for (const PedestrianClip& c : PedestrianClips(figure)) {
    // The clip is baked from the motion named by cycle, which several clips may share: "run" and
    // "stepright" both use "walk", with different frame counts.
    BakedClip baked = BakeClip(figure.skeleton, figure.motion, figure.mesh, {c.cycle, c.frames, c.loops});
    // Replaces the name with the clip's own, so that clips sharing a cycle stay distinct and agree
    // with their file names.
    baked.name = c.name;
    std::vector<uint8_t> bytes = EncodeClip(baked);
    if (bytes.empty()) throw std::runtime_error(std::string("the animation ") + c.name + " does not fit its format");
    out.push_back({"animations\\" + model + "\\" + c.name + ".alf", std::string(bytes.begin(), bytes.end())});
  }
  // The blob a character stands on when decal shadows are off.
  Image shadow(64, 64);
  shadow.Shade([](float x, float y, const Rgba&) {
    // Distance from the centre, where 1 is 30 pixels out. Alpha is full up to 15 pixels, 0.5 at
    // 22.5 and zero from 30, so the blob fades out before the image's edge.
    const float d = std::hypot(x - 32.0f, y - 32.0f) / 30.0f;
    return Rgba{0, 0, 0, std::clamp((1.0f - d) * 2.0f, 0.0f, 1.0f)};
  });
  out.push_back({"Textures\\shadow\\character.png", EncodePng(shadow)});
}

// Drops the first folder of the model's name to get the texture's. A name with no backslash is
// kept whole, because npos + 1 wraps round to 0.
void writeEditorModel(FileList& out, const EditorModel& model) {
  // "models\editor\wall" wears "Textures\editor\wall".
  const std::string texture = model.name.substr(model.name.find('\\') + 1);
  out.push_back({model.name + ".pm", modelBytes(model.mesh, texture)});
  out.push_back({"Textures\\" + texture + ".png", EncodePng(model.texture)});
}

constexpr int kGridTexture = 128;

// The grid's cell tops: pale flagstone, each cell framed by a darker bevel so the cells read
// apart from above.
Image gridTop() {
  Image image(kGridTexture, kGridTexture);
  image.Shade([](float x, float y, const Rgba&) {
    const float n = Fractal(x / 10, y / 10, 61, 4, 0.55f, kGridTexture / 10);
    const Rgba stone = Mix(FromHex(0x9C9488), FromHex(0xD6CEC0), std::clamp(n * 1.3f - 0.15f, 0.0f, 1.0f));
    // Distance in pixels to the nearest of the four sides. The shade steps from 0.45 below 3 to
    // 0.75 below 6 and then full, so a pixel 4 from a side gets 0.75.
    const float edge = std::min(std::min(x, y), std::min(kGridTexture - x, kGridTexture - y));
    return Scaled(stone, edge < 3 ? 0.45f : edge < 6 ? 0.75f : 1.0f);
  });
  return image;
}

// The walls between cells: courses of darker stone, tiling up and across.
Image gridSide() {
  Image image(kGridTexture, kGridTexture);
  image.Shade([](float x, float y, const Rgba&) {
    // At 8 pixels to a noise unit the image is exactly 16 units across, the same 16 passed as the
    // last argument.
    const float n = Fractal(x / 8, y / 8, 62, 4, 0.55f, kGridTexture / 8);
    const Rgba stone = Mix(FromHex(0x4A4036), FromHex(0x8A7A68), std::clamp(n * 1.3f - 0.15f, 0.0f, 1.0f));
    // Four courses of 32 pixels, each opening with a dark joint 3 deep. The last course ends in
    // plain stone, so a repeat above or below meets a single joint, not a double one.
    const float course = std::fmod(y, kGridTexture / 4.0f);
    return Scaled(stone, course < 3 ? 0.5f : 1.0f);
  });
  return image;
}

}  // namespace

// Only registers named jobs; no mesh or texture is made until a product's function is called with
// a file list. The figure jobs capture kind by value, because the loop's reference is gone by the
// time they run.
void AddModels(std::vector<Product>& products) {
  for (const FigureKind& kind : FigureKinds())
    products.push_back({std::string("figure ") + kind.model,
                        [kind](FileList& out) { writeFigure(out, kind.model, kind.build()); }});
  products.push_back({"character blackguy_with_bat", writePedestrian});
  products.push_back({"board", [](FileList& out) {
                        BoardModel board = BuildBoard();
                        // Not "board": the selector's markers are textures\Board\Board, and
                        // textures and materials go by base name.
                        out.push_back({"models\\board.pm", modelBytes(board.mesh, "chessboard")});
                        // The file's base name must stay the same as the texture name given to
                        // modelBytes above, or the board loses its texture.
                        out.push_back({"Textures\\chessboard.png", EncodePng(board.texture)});
                      }});
  products.push_back({"editor tiles", [](FileList& out) {
                        writeEditorModel(out, BuildPizza());
                        for (const EditorTileKind& kind : EditorTileKinds()) writeEditorModel(out, kind.build());
                        // These two textures belong to no model written here, so they are listed
                        // directly instead of through writeEditorModel.
                        out.push_back({"Textures\\editor\\grid_top.png", EncodePng(gridTop())});
                        out.push_back({"Textures\\editor\\grid_side.png", EncodePng(gridSide())});
                      }});
}

}  // namespace contentgen
