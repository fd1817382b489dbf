/*
 * Checks the conversions between text and chess data in both directions: square names, moves in
 * algebraic and coordinate form, and FEN positions. One table of algebraic moves serves both
 * writing and parsing, with the coordinate text naming the intended move. The FEN tests cover
 * exact round trips, the repairs the reader makes to odd fields, and random text that has to get
 * through loading, move generation and making moves.
 */
#include <algorithm>
#include <random>

#include "ChessTestUtil.h"

namespace chess::test {
namespace {

using NotationTest = ChessTest;

// Two numberings meet here. SquareName and ParseSquareName use file and rank from 0, with a1 at
// (0, 0), while a Square counts row by row from a8, so e4 is 4 * 8 + 4 = 36.
TEST_F(NotationTest, SquareTexts) {
  EXPECT_STREQ(SquareName(0, 0), "a1");
  EXPECT_STREQ(SquareName(4, 3), "e4");
  EXPECT_STREQ(SquareName(7, 7), "h8");
  EXPECT_EQ(SquareName(8, 0), nullptr);
  EXPECT_EQ(SquareName(0, -1), nullptr);
  int file = -1, rank = -1;
  EXPECT_TRUE(ParseSquareName("c7", file, rank));
  EXPECT_EQ(file, 2);
  EXPECT_EQ(rank, 6);
  // This parser wants a lower-case file and nothing after the rank; ParseSquareText below takes
  // "E4" and ignores what follows the first two characters.
  EXPECT_FALSE(ParseSquareName("C7", file, rank));
  EXPECT_FALSE(ParseSquareName("c7 ", file, rank));

  EXPECT_EQ(SquareText(0), "a8");
  EXPECT_EQ(SquareText(36), "e4");
  EXPECT_EQ(SquareText(63), "h1");
  EXPECT_EQ(SquareText(64), "-");
  EXPECT_EQ(SquareText(-1), "-");
  struct Case {
    const char* text;
    Square square;
  } cases[] = {{"e4", 36}, {"E4", 36}, {"a8xyz", 0}, {"h1", 63}, {"e9", kNoSquare},
               {"i1", kNoSquare}, {"e", kNoSquare}, {"", kNoSquare}, {"4e", kNoSquare}};
  for (const Case& c : cases) EXPECT_EQ(ParseSquareText(c.text), c.square) << c.text;
}

// The move is in coordinate form. The san text is both the expected output and an input that has
// to parse back to the same move.
struct SanCase {
  const char* fen;
  const char* move;
  const char* san;
};

// A file is added if it tells the rivals apart, else a rank, else both. With queens on e4, h4 and
// h1 all reaching e1, the one on h4 shares its rank with e4 and its file with h1, so it needs
// "Qh4e1". A pinned rival does not count: the knight on f3 shields h1 from the bishop on d5.
const SanCase kSanCases[] = {
    {CChessPosition::kStartFen, "e2e4", "e4"},
    {CChessPosition::kStartFen, "g1f3", "Nf3"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},         // by file
    {"4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1", "b1d2", "N1d2"},         // by rank
    {"4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1", "b3d2", "N3d2"},
    {"4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "b1d2", "Nd2"},         // the rival is pinned
    {"1k6/8/8/8/4Q2Q/8/8/K6Q w - - 0 1", "h4e1", "Qh4e1"},         // by square
    {"1k6/8/8/8/4Q2Q/8/8/K6Q w - - 0 1", "e4e1", "Qee1"},
    {"1k6/8/8/8/4Q2Q/8/8/K6Q w - - 0 1", "h1e1", "Q1e1"},
    {"r3k3/8/8/8/8/8/8/R3K2R w - - 0 1", "a1a8", "Rxa8"},          // the other rook cannot reach
    {"8/4P2k/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e8=Q"},
    {"3r4/4P2k/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", "exd8=N"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
    {"4k3/8/8/8/8/2n5/1P6/4BK2 w - - 0 1", "b2c3", "bxc3"},
    {"4k3/8/8/8/8/2n5/1P6/4BK2 w - - 0 1", "e1c3", "Bxc3"},
    {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", "Kxd2"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8"},           // no check or mate sign
};

TEST_F(NotationTest, SanWriting) {
  for (const SanCase& c : kSanCases) {
    CChessPosition position = Position(c.fen);
    const CChessPosition before = position;
    EXPECT_EQ(position.MoveToSan(LegalMove(position, c.move)), c.san) << c.fen;
    // Writing a move must leave the position as it was, whatever it tries out to find rivals.
    EXPECT_EQ(position, before);
  }
  EXPECT_EQ(gamePosition.MoveToSan({}), "NM");
}

TEST_F(NotationTest, SanParsesBackToTheSameMove) {
  for (const SanCase& c : kSanCases) {
    CChessPosition position = Position(c.fen);
    MoveEntry parsed;
    ASSERT_TRUE(position.ParseMove(c.san, parsed)) << c.san;
    // Compares the move words alone, since a text says nothing about a score.
    EXPECT_EQ(parsed.move, LegalMove(position, c.move).move) << c.san;
  }
}

// The legal move a text stands for, or "" when it parses to none.
std::string parseLegal(CChessPosition& position, const std::string& text) {
  MoveEntry parsed;
  if (!position.ParseMove(text, parsed)) return "";
  MoveList legal;
  position.GenerateLegalMoves(position.sideToMove, legal);
  for (const MoveEntry& entry : legal)
    if (entry.move == parsed.move) return MoveToText(entry);
  // ParseMove accepts some coordinate texts without testing legality, such as "e2e5" from the
  // start. The prefix keeps that result apart from a refused text, which gives "".
  return "illegal " + MoveToText(parsed);
}

// A lower-case piece letter is accepted, but "bxc3" is the pawn's capture and "Bxc3" the bishop's.
// Coordinate "e7e8" defaults to a queen, while algebraic "e8" is refused without a piece. "Nd2" is
// refused when two knights can go there, and "Ng1f3" because it names a square that is not needed.
TEST_F(NotationTest, ParsingTexts) {
  struct Case {
    const char* fen;
    const char* text;
    const char* move;
  } cases[] = {
      {CChessPosition::kStartFen, "Nf3", "g1f3"},
      {CChessPosition::kStartFen, "nf3", "g1f3"},
      {CChessPosition::kStartFen, "Nf3+", "g1f3"},
      {CChessPosition::kStartFen, "Nf3#", "g1f3"},
      {CChessPosition::kStartFen, "g1f3", "g1f3"},
      {CChessPosition::kStartFen, "Ng1f3", ""},
      {CChessPosition::kStartFen, "e2e4", "e2e4"},
      {CChessPosition::kStartFen, "e2e4+", "e2e4"},
      {CChessPosition::kStartFen, "e5", ""},
      {CChessPosition::kStartFen, "e2e5", "illegal e2e5"},
      {CChessPosition::kStartFen, "", ""},
      {CChessPosition::kStartFen, "1. e4", ""},
      {CChessPosition::kStartFen, "\xff\xfe\x01", ""},
      {CChessPosition::kStartFen, "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", ""},
      {"8/4P2k/8/8/8/8/8/4K3 w - - 0 1", "e7e8", "e7e8q"},
      {"8/4P2k/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", "e7e8n"},
      {"8/4P2k/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q", ""},
      {"8/4P2k/8/8/8/8/8/4K3 w - - 0 1", "e8", ""},
      {"8/4P2k/8/8/8/8/8/4K3 w - - 0 1", "e8=N", "e7e8n"},
      {"4k3/8/8/8/8/2n5/1P6/4BK2 w - - 0 1", "bxc3", "b2c3"},
      {"4k3/8/8/8/8/2n5/1P6/4BK2 w - - 0 1", "Bxc3", "e1c3"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", ""},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nfd2", "f3d2"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O+", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O#", "e8g8"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "e5d6"},
  };
  for (const Case& c : cases) {
    CChessPosition position = Position(c.fen);
    EXPECT_EQ(parseLegal(position, c.text), c.move) << c.text;
  }
}

TEST_F(NotationTest, CoordinateTexts) {
  CChessPosition position = Position("3r4/4P2k/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(MoveToText(LegalMove(position, "e7e8q")), "e7e8q");
  // Built by hand, without a position: 12 is e7, 3 is d8, and the promotion piece sits in the word
  // from bit 16 up.
  EXPECT_EQ(MoveToText({0, MakeMoveWord(12, 3, kCaptureFlag | kKnight << 16)}), "e7d8n");
  EXPECT_EQ(MoveToText({}), "NM");
}

// The en passant square is kept after a double step even where no enemy pawn could capture, as
// with e3 here. The last text uses 59, the highest move number the reader keeps.
TEST_F(NotationTest, FenRoundTrips) {
  const char* fens[] = {
      CChessPosition::kStartFen,
      kKiwipete,
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "8/8/8/8/8/8/6k1/4K2R b K - 99 59",
  };
  for (const char* fen : fens) EXPECT_EQ(Position(fen).GetFen(), fen);
}

// Missing or out-of-range fields fall back to defaults, a ninth rank is dropped, and castling
// letters are sorted and kept only where the rook stands. An en passant square needs a pawn that
// could just have moved two squares.
TEST_F(NotationTest, FenReaderRules) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 60", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},  // move 60 and beyond is lost
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 75", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 W - - 101 3", "4k3/8/8/8/8/8/8/4K3 w - - 0 3"},
      {"4k3/8/8/8/8/8/8/4K3 w - - -7 3", "4k3/8/8/8/8/8/8/4K3 w - - 0 3"},
      {"4k3/8/8/8/8/8/8/4K3", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3/PPPP w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w xKqy - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},  // no rooks: no rights
      {"r3k3/8/8/8/8/8/8/4K2R w qK - 0 1", "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},  // no pawn made a double step
  };
  for (const Case& c : cases) EXPECT_EQ(Position(c.in).GetFen(), c.out) << c.in;
  // Nine full moves are 18 plies, and White's tenth makes 19.
  EXPECT_EQ(Position("4k3/8/8/8/8/8/8/4K3 b - - 0 10").plyCount, 19);
}

// FEN files are outside input: nonsense must load without harm and refuse nothing unsafely.
TEST_F(NotationTest, HostileFenTextsLoadSafely) {
  // The fixed seed produces the same texts on each run, so a failure can be repeated.
  std::mt19937 random(99);
  // Mostly characters that FEN uses, so that many texts get past the first field and put pieces on
  // the board; the last two bytes lie outside ASCII.
  const std::string alphabet = "pnbrqkPNBRQK12345678/ -wbKQkqabcdefgh0123456789\xff\x80";
  for (int i = 0; i < 500; ++i) {
    std::string text;
    for (int n = random() % 90; n > 0; --n) text += alphabet[random() % alphabet.size()];
    CChessPosition position = Position(text);
    // Results are dropped on purpose: nothing is compared from here on, and a failure shows as a
    // crash or a sanitizer report.
    position.GetFen();
    MoveList legal;
    position.GenerateLegalMoves(position.sideToMove, legal);
    for (const MoveEntry& entry : legal) {
      position.MoveToSan(entry);
      position.MakeMove(entry);
      // The list was generated for this position, so each move has to be taken back before the
      // next is written or made.
      position.UnmakeMove();
    }
  }
}

}  // namespace
}  // namespace chess::test
