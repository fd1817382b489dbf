#include "chess/SliderAttacks.h"

#include <cstddef>

#include "chess/Bitboard.h"

namespace chess {

SliderMagic bishopMagics[64];
SliderMagic rookMagics[64];

namespace {

// Found by trying sparse random numbers until every occupancy of the square's lines landed on
// a slot whose attack set it shares; each indexes with as many bits as the lines have squares.
constexpr uint64_t kRookMultipliers[64] = {
    0x0080068051E04000ull, 0x0040001000402000ull, 0x0080100020008008ull, 0x4E000A0010208440ull,
    0x4200040802002010ull, 0x0100010008020400ull, 0x9080608019000600ull, 0x8100020080204100ull,
    0x4103800480400020ull, 0x8015004004802100ull, 0x000200108A002040ull, 0x0801000821001000ull,
    0x0015000500080070ull, 0x0120800400800200ull, 0x0109000432001100ull, 0x020080055B000080ull,
    0x0080004000402002ull, 0x5260848020004008ull, 0x2402020014402080ull, 0x3000808010000802ull,
    0x0304018004810800ull, 0x0000808004000200ull, 0x0002040001500248ull, 0x0012020000408401ull,
    0x8440008080004020ull, 0x0804200840100040ull, 0x0820008080201000ull, 0x2080100100082100ull,
    0x0800080180240080ull, 0x00A1000900028400ull, 0x0100100400C80102ull, 0x000001120000A044ull,
    0x800080C004800620ull, 0x4040081000202000ull, 0x0D08802008801000ull, 0x1000800800801004ull,
    0x0000800400800803ull, 0x000A000400800280ull, 0x0400101104003882ull, 0x1222040082002041ull,
    0x6041C00081A48000ull, 0x8020802201060040ull, 0x4000200100410018ull, 0x0010000904110020ull,
    0x8000040008008080ull, 0x0A00201004080140ull, 0x0000040200010100ull, 0x0220007081020004ull,
    0x840205C981002A00ull, 0x00802100804A0600ull, 0x0002081040802200ull, 0x0240230010000900ull,
    0x0044800800240180ull, 0x4011000400080300ull, 0x00101011088A0C00ull, 0x1003000080420100ull,
    0x0180102100408001ull, 0x1100108040010021ull, 0x0182004008108022ull, 0x0122900128202501ull,
    0x0002012004100802ull, 0x00C200834C081002ull, 0x0440020110083084ull, 0x4000484884010022ull,
};
constexpr uint64_t kBishopMultipliers[64] = {
    0x10601C0480810A01ull, 0x4802020801050809ull, 0x3010040053448000ull, 0x900404208A000208ull,
    0x0201104021040002ull, 0x5048410820000020ull, 0x1004044208041100ull, 0x00801308180C0400ull,
    0x0010502109010A00ull, 0x0004108200840082ull, 0x1020118802004020ull, 0x008004440180C000ull,
    0x00000A1210000000ull, 0x0000091008040248ull, 0x1402440104100440ull, 0x0804244042101088ull,
    0x0008400490040860ull, 0x4002200410240902ull, 0x010A10010A040101ull, 0x000422080200A400ull,
    0x240300C490400000ull, 0x0002000101008298ull, 0x0012016100826110ull, 0x8002280602110410ull,
    0x5802080040508400ull, 0x0090080042022400ull, 0x0220240042080200ull, 0x000108000C004010ull,
    0x1810101001004008ull, 0x0421040842100400ull, 0x240080A009041040ull, 0x0009010000208800ull,
    0x0084210882041000ull, 0xC011100214104440ull, 0x1000840100500043ull, 0x0002020080880082ull,
    0x84110802200A0200ull, 0x200C880080051010ull, 0x0008084040550901ull, 0x0802040500102080ull,
    0x0C05041140485440ull, 0x0044010802240810ull, 0x0402001044080800ull, 0x0040002124020808ull,
    0x540002020C000200ull, 0x00A004208E000020ull, 0x0409100100404208ull, 0x0004010A14280201ull,
    0x020088010920004Aull, 0x8000808088204406ull, 0x200200C2C4502800ull, 0x0040002084110004ull,
    0x0000424015044218ull, 0x0001404901010080ull, 0x0A20020441040000ull, 0x2004010801010500ull,
    0x2050840108410401ull, 0x0023409048021008ull, 0x18000200540C0404ull, 0x000400002020881Aull,
    0x0400008004904400ull, 0x8000820910010200ull, 0x0048D00410243047ull, 0x4940822809002182ull,
};

// Every square's slots: 2^12 for a rook in the corner, 2^5 for a bishop on the edge. The
// distinct sets: the product of the lines' lengths, summed over the squares.
constexpr size_t kRookSlotCount = 102400;
constexpr size_t kRookSetCount = 4900;
constexpr size_t kBishopSlotCount = 5248;
constexpr size_t kBishopSetCount = 1428;
uint8_t rookSlots[kRookSlotCount];
Bitboard rookSets[kRookSetCount];
uint8_t bishopSlots[kBishopSlotCount];
Bitboard bishopSets[kBishopSetCount];

Bitboard walkLines(Square s, int firstDirection, int lastDirection, Bitboard occupied) {
  Bitboard reached;
  for (int d = firstDirection; d <= lastDirection; ++d)
    for (int t = nextSquare[d][s]; t >= 0; t = nextSquare[d][t]) {
      reached |= setMask[t];
      if (occupied.Has(t)) break;
    }
  return reached;
}

// The last square of a line blocks nothing beyond it.
Bitboard relevantSquares(Square s, int firstDirection, int lastDirection) {
  Bitboard relevant;
  for (int d = firstDirection; d <= lastDirection; ++d)
    for (int t = nextSquare[d][s]; t >= 0 && nextSquare[d][t] >= 0; t = nextSquare[d][t]) relevant |= setMask[t];
  return relevant;
}

// Fills the square's slots and its distinct sets from every subset of its relevant squares;
// advances both to their next free entries.
void fillSquare(Square s, int firstDirection, int lastDirection, uint64_t multiplier, SliderMagic& magic,
                uint8_t*& slots, Bitboard*& sets) {
  magic.relevant = relevantSquares(s, firstDirection, lastDirection);
  magic.multiplier = multiplier;
  magic.shift = 64 - PopCount(magic.relevant);
  magic.slots = slots;
  magic.sets = sets;
  int count = 0;
  Bitboard subset;
  do {
    const Bitboard attacks = walkLines(s, firstDirection, lastDirection, subset);
    int found = 0;
    while (found < count && sets[found] != attacks) ++found;
    if (found == count) sets[count++] = attacks;
    slots[(subset.bits * multiplier) >> magic.shift] = static_cast<uint8_t>(found);
    subset = Bitboard{(subset.bits - magic.relevant.bits) & magic.relevant.bits};
  } while (subset);
  slots += size_t{1} << (64 - magic.shift);
  sets += count;
}

}  // namespace

void InitSliderAttacks() {
  uint8_t* rookSlot = rookSlots;
  Bitboard* rookSet = rookSets;
  uint8_t* bishopSlot = bishopSlots;
  Bitboard* bishopSet = bishopSets;
  for (Square s = 0; s < 64; ++s) {
    fillSquare(s, kNorth, kEast, kRookMultipliers[s], rookMagics[s], rookSlot, rookSet);
    fillSquare(s, kNorthEast, kSouthWest, kBishopMultipliers[s], bishopMagics[s], bishopSlot, bishopSet);
  }
}

}  // namespace chess
