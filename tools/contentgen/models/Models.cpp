// The models: the twelve figures with their atlases, and the board.
#include <stdexcept>

#include "Encoders.h"
#include "Product.h"
#include "mesh/ModelFile.h"
#include "models/Animation.h"
#include "models/Board.h"
#include "models/Figures.h"

namespace contentgen {

namespace {

std::string modelBytes(const Mesh& mesh, const std::string& texture) {
  std::vector<uint8_t> bytes = EncodePMFile(ToPMModel(mesh, texture));
  if (bytes.empty()) throw std::runtime_error("the model " + texture + " does not fit the model format");
  return std::string(bytes.begin(), bytes.end());
}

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

}  // namespace

void AddModels(std::vector<Product>& products) {
  for (const FigureKind& kind : FigureKinds())
    products.push_back({std::string("figure ") + kind.model,
                        [kind](FileList& out) { writeFigure(out, kind.model, kind.build()); }});
  products.push_back({"board", [](FileList& out) {
                        BoardModel board = BuildBoard();
                        out.push_back({"models\\board.pm", modelBytes(board.mesh, "board")});
                        out.push_back({"Textures\\board.png", EncodePng(board.texture)});
                      }});
}

}  // namespace contentgen
