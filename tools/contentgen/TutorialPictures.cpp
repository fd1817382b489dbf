// The tutorial's pictures: board diagrams in the 2D board's parchment and walnut, with the piece
// silhouettes of the icons, dots on the squares a figure can reach, rings on what it can take,
// arrows for moves and a red glow under a king in check. Every size is a power of two, so the
// engine shows each picture at its own size.
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "Encoders.h"
#include "Palette.h"
#include "PieceShapes.h"
#include "Product.h"

namespace contentgen {

namespace {

struct Square {
  int file, rank;  // 0..7 on the whole board
  bool operator==(const Square&) const = default;
};

struct Piece {
  char letter;  // upper case White, lower case Black
  Square at;
};

// A part of the board: `files` x `ranks` squares of `size` pixels, its lower left at `origin`.
// `setup` is a list of words: "Kd4" a piece (KQRBNP White, kqrbnp Black), ".d5" a dot, "xe5" a
// ring, "!e1" a king's glow, "+b1" a selected square, ">e2e4" an arrow, "@d4" the reach of
// the piece on d4 (dots to the first piece in each line, a ring on an enemy there).
struct Diagram {
  const char* name;
  int files, ranks, size;
  Square origin;
  const char* setup;
  bool iconTints = false;  // the 2D board's blue and red
};

Square parseSquare(const std::string& word, size_t at) {
  if (word.size() < at + 2 || word[at] < 'a' || word[at] > 'h' || word[at + 1] < '1' || word[at + 1] > '8')
    throw std::runtime_error("tutorial diagram: bad square in '" + word + "'");
  return {word[at] - 'a', word[at + 1] - '1'};
}

Distance shapeOf(char letter) {
  switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'k': return KingShape();
    case 'q': return QueenShape();
    case 'r': return RookShape();
    case 'b': return BishopShape();
    case 'n': return KnightShape();
    default: return PawnShape();
  }
}

class DiagramPainter {
 public:
  explicit DiagramPainter(const Diagram& diagram)
      : m_d(diagram), m_image(diagram.files * diagram.size, diagram.ranks * diagram.size) {}

  Image Paint() {
    std::vector<std::string> words;
    std::string word;
    for (const char* c = m_d.setup;; ++c) {
      if (*c == ' ' || *c == '\0') {
        if (!word.empty()) words.push_back(word);
        word.clear();
        if (!*c) break;
      } else {
        word += *c;
      }
    }
    for (const std::string& w : words)
      if (std::isalpha(static_cast<unsigned char>(w[0]))) m_pieces.push_back({w[0], parseSquare(w, 1)});
    // Arrows under the pieces, so a move's piece stays in view; dots and rings over them.
    PaintSquares(words);
    for (const std::string& w : words)
      if (w[0] == '>') Arrow(parseSquare(w, 1), parseSquare(w, 3));
    for (const Piece& piece : m_pieces) PaintPiece(piece);
    for (const std::string& w : words) PaintMark(w);
    return m_image;
  }

 private:
  // The pixel centre of a square; rank 8 at the top.
  float CentreX(Square s) const { return (float(s.file - m_d.origin.file) + 0.5f) * float(m_d.size); }
  float CentreY(Square s) const { return (float(m_d.origin.rank + m_d.ranks - 1 - s.rank) + 0.5f) * float(m_d.size); }

  const Piece* PieceOn(Square s) const {
    for (const Piece& piece : m_pieces)
      if (piece.at == s) return &piece;
    return nullptr;
  }

  void PaintSquares(const std::vector<std::string>& words) {
    const float size = float(m_d.size);
    m_image.Shade([&](float x, float y, const Rgba&) {
      const int file = m_d.origin.file + int(x / size);
      const int rank = m_d.origin.rank + m_d.ranks - 1 - int(y / size);
      const bool dark = (file + rank) % 2 == 0;  // a1 is dark
      Rgba colour = dark ? Mix(FromHex(0x4A2C16), FromHex(0x7A4E2A), Fractal(x / 40.0f, y / 3.0f, 41, 3))
                         : Parchment(x, y, 43);
      const float lx = std::fmod(x, size), ly = std::fmod(y, size);
      if (std::min(std::min(lx, size - lx), std::min(ly, size - ly)) < 0.8f) colour = Scaled(colour, 0.7f);
      return colour;
    });
    for (const std::string& w : words) {
      if (w[0] != '!' && w[0] != '+') continue;
      const Square s = parseSquare(w, 1);
      const Rgba tint = w[0] == '!' ? FromHex(0xE02010, 0.55f) : FromHex(0x40C040, 0.45f);
      const float half = size / 2;
      m_image.FillShape(RoundedBox(CentreX(s) - half + 1, CentreY(s) - half + 1, CentreX(s) + half - 1,
                                   CentreY(s) + half - 1, size * 0.2f),
                        tint);
    }
  }

  void PaintPiece(const Piece& piece) {
    const bool white = std::isupper(static_cast<unsigned char>(piece.letter));
    const float scale = float(m_d.size) / 32.0f;
    const Distance shape = Scaled(shapeOf(piece.letter), scale, CentreX(piece.at) - m_d.size / 2.0f,
                                  CentreY(piece.at) - m_d.size / 2.0f);
    Rgba body = white ? FromHex(0xF4EEDC) : FromHex(0x2A2624);
    if (m_d.iconTints) body = white ? FromHex(0x3232FF) : FromHex(0xFF3232);
    const Rgba edge = white || m_d.iconTints ? Outline(0.95f) : FromHex(0xC8B89A, 0.95f);
    m_image.FillShape(Grow(shape, 1.0f * std::max(scale, 0.8f)), edge);
    m_image.FillShape(shape, [&](float x, float y) { return Scaled(body, BevelLight(shape, x, y, 2.5f * scale, 0.35f)); });
  }

  void Dot(Square s) {
    m_image.FillShape(Circle(CentreX(s), CentreY(s), m_d.size * 0.16f), FromHex(0x2E8B2E, 0.85f));
  }

  void Ring(Square s) {
    const Distance ring = Subtract(Circle(CentreX(s), CentreY(s), m_d.size * 0.47f), Circle(CentreX(s), CentreY(s), m_d.size * 0.38f));
    m_image.FillShape(ring, FromHex(0xD02818, 0.9f));
  }

  void Arrow(Square from, Square to) {
    const float x0 = CentreX(from), y0 = CentreY(from), x1 = CentreX(to), y1 = CentreY(to);
    const float length = std::hypot(x1 - x0, y1 - y0);
    const float ux = (x1 - x0) / length, uy = (y1 - y0) / length;
    const float head = m_d.size * 0.35f, half = m_d.size * 0.07f;
    const float bx = x1 - ux * head, by = y1 - uy * head;
    const Distance arrow = Union(Segment(x0, y0, bx, by, half),
                                 Polygon({x1, y1, bx - uy * head * 0.6f, by + ux * head * 0.6f, bx + uy * head * 0.6f,
                                          by - ux * head * 0.6f}));
    m_image.FillShape(Grow(arrow, 1.0f), Outline(0.6f));
    m_image.FillShape(arrow, FromHex(0xF0B020, 0.95f));
  }

  // Rook and bishop lines, the queen's both, one step of them for the king, the knight's jumps.
  void Reach(Square from) {
    const Piece* piece = PieceOn(from);
    if (!piece) throw std::runtime_error("tutorial diagram: no piece to reach from");
    const char kind = char(std::tolower(static_cast<unsigned char>(piece->letter)));
    const bool white = std::isupper(static_cast<unsigned char>(piece->letter));
    std::vector<Square> steps;
    if (kind == 'n') {
      steps = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    } else {
      if (kind != 'b') steps.insert(steps.end(), {{1, 0}, {-1, 0}, {0, 1}, {0, -1}});
      if (kind != 'r') steps.insert(steps.end(), {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}});
    }
    const bool slides = kind == 'r' || kind == 'b' || kind == 'q';
    for (const Square& step : steps) {
      for (Square s{from.file + step.file, from.rank + step.rank}; s.file >= 0 && s.file < 8 && s.rank >= 0 && s.rank < 8;
           s = {s.file + step.file, s.rank + step.rank}) {
        if (const Piece* other = PieceOn(s)) {
          if (bool(std::isupper(static_cast<unsigned char>(other->letter))) != white) Ring(s);
          break;
        }
        Dot(s);
        if (!slides) break;
      }
    }
  }

  void PaintMark(const std::string& w) {
    switch (w[0]) {
      case '.': Dot(parseSquare(w, 1)); break;
      case 'x': Ring(parseSquare(w, 1)); break;
      case '@': Reach(parseSquare(w, 1)); break;
      default: break;
    }
  }

  const Diagram& m_d;
  Image m_image;
  std::vector<Piece> m_pieces;
};

const Diagram kDiagrams[] = {
    {"start", 8, 8, 16, {0, 0},
     "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 "
     "ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7"},
    {"backrank", 8, 2, 32, {0, 0}, "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2"},
    {"pawn", 8, 4, 32, {0, 0}, "Pb2 .b3 .b4 Pe3 .e4 pd4 pf4 xd4 xf4 Pg2 pg3"},
    {"rook", 8, 8, 16, {0, 0}, "Rd4 Pd7 pg4 @d4"},
    {"knight", 8, 4, 32, {0, 0}, "Nd2 Pc2 Pd3 Pe2 Pc3 pf3 @d2"},
    {"bishop", 8, 8, 16, {0, 0}, "Bd4 Pb2 pg7 @d4"},
    {"queen", 8, 8, 16, {0, 0}, "Qd4 Pf6 pb4 @d4"},
    {"king", 4, 4, 32, {0, 0}, "Kb2 @b2"},
    {"castle1", 8, 2, 32, {0, 0}, "Ra1 Ke1 Rh1 Pa2 Pb2 Pc2 Pf2 Pg2 Ph2 >e1g1"},
    {"castle2", 8, 2, 32, {0, 0}, "Ra1 Rf1 Kg1 Pa2 Pb2 Pc2 Pf2 Pg2 Ph2"},
    {"passant1", 4, 4, 32, {2, 4}, "Pe5 pd7 >d7d5"},
    {"passant2", 4, 4, 32, {2, 4}, "Pe5 pd5 xd5 >e5d6"},
    {"promote1", 4, 4, 32, {0, 4}, "Pb7 >b7b8 kd6"},
    {"promote2", 4, 4, 32, {0, 4}, "Qb8 kd6"},
    {"check", 8, 4, 32, {0, 0}, "!e1 Ke1 Pd2 Pf2 re4 >e4e2"},
    {"mate", 8, 4, 32, {0, 0}, "!g1 Kg1 Pf2 Pg2 Ph2 ra1 >a4a1"},
    {"stalemate", 4, 4, 32, {0, 4}, "!a8 ka8 Qb6 Kc6"},
    {"board2d", 4, 4, 32, {0, 0}, "+b1 Nb1 Pa2 Pb2 Pc2 Pd2 @b1", true},
};

}  // namespace

void AddTutorialPictures(std::vector<Product>& products) {
  products.push_back({"tutorial pictures", [](FileList& out) {
                        for (const Diagram& diagram : kDiagrams)
                          out.push_back({std::string("Textures\\Tutorial\\") + diagram.name + ".png",
                                         EncodePng(DiagramPainter(diagram).Paint())});
                      }});
}

}  // namespace contentgen
