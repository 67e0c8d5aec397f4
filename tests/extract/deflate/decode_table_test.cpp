// The table builder: its results, and that every bit pattern walks the
// tables to the symbol whose canonical code it starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <string>

#include "extract/deflate/decoder_harness.h"
#include "extract/deflate/decode_table.h"

namespace korvi::deflate::testing {
namespace {

using Lengths = std::vector<std::uint32_t>;

// Bounds the count arrays in canonical() and the depth at which random_code() stops splitting.
constexpr std::uint32_t LONGEST = 15;

struct Walk {
  const DecodeEntry* entry;
  std::uint32_t consumed;  // bits the code took
  std::uint32_t looked;    // bits the lookups needed
};

// Follows one pattern, first code bit in bit 0, from the primary table through any linked
// sub-tables to the entry that ends the code. The pattern may hold more bits than the code;
// consumed tells where the code stops.
Walk walk(const DecodeEntry* primary, std::uint32_t width, std::uint32_t pattern) {
  const DecodeEntry* entry = &primary[pattern & ((1U << width) - 1)];
  std::uint32_t consumed = 0;
  std::uint32_t looked = width;
  // An op above OP_LITERAL other than OP_INVALID is a link: its bits are what this table used up,
  // and op minus OP_LINK_BASE is the index width of the next table.
  while (entry->op > OP_LITERAL && entry->op != OP_INVALID) {
    consumed += entry->bits;
    const std::uint32_t sub = entry->op - OP_LINK_BASE;
    // Reaching into a sub-table needs the bits already consumed plus its whole index, even when
    // the code found there is shorter.
    looked = consumed + sub;
    entry = &entry->next[(pattern >> consumed) & ((1U << sub) - 1)];
  }
  return Walk{entry, consumed + entry->bits, looked};
}

// Canonical codes are numbered from their first bit as the highest, while walk() takes the first
// bit as the lowest. Code 110 (6) of 3 bits becomes 011 (3).
std::uint32_t reversed(std::uint32_t code, std::uint32_t bits) {
  std::uint32_t result = 0;
  for (std::uint32_t i = 0; i < bits; ++i) {
    result = (result << 1) | ((code >> i) & 1U);
  }
  return result;
}

// The canonical codes of RFC 1951 section 3.2.2, bit-reversed, keyed by
// (length, code).
std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> canonical(const Lengths& lengths) {
  std::vector<std::uint32_t> count(LONGEST + 2), next(LONGEST + 2);
  for (const std::uint32_t length : lengths) {
    ++count[length];
  }
  // Unused symbols have length 0; counting them would shift the first code of every length.
  count[0] = 0;
  for (std::uint32_t bits = 1, code = 0; bits <= LONGEST; ++bits) {
    // The first code of a length follows the last one of the length before, with a 0 appended. For
    // lengths {1, 2, 0}, next[1] is 0 and next[2] is (0 + 1) << 1 = 2, stored reversed as 1.
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> codes;
  for (std::uint32_t symbol = 0; symbol < lengths.size(); ++symbol) {
    if (lengths[symbol] != 0) {
      // Symbols are visited in rising order, so equal lengths get consecutive codes in symbol
      // order.
      codes[{lengths[symbol], reversed(next[lengths[symbol]]++, lengths[symbol])}] = symbol;
    }
  }
  return codes;
}

// A complete code of `leaves` codes on random symbols of n, made by
// splitting random leaves; `drop` leaves removed make it incomplete.
Lengths random_code(std::uint32_t n, std::uint32_t leaves, std::uint32_t drop,
                    std::mt19937& random) {
  // One leaf of depth 0 fills the whole code space. Each split replaces a leaf by two that are one
  // deeper, so the space stays exactly filled: {0}, {1, 1}, then {2, 1, 2} for example.
  std::vector<std::uint32_t> depths{0};
  while (depths.size() < leaves) {
    const std::size_t pick = random() % depths.size();
    // A leaf already at the limit is left alone and another is picked, so the loop ends only when
    // enough splits have succeeded.
    if (depths[pick] < LONGEST) {
      ++depths[pick];
      depths.push_back(depths[pick]);
    }
  }
  // Leaves cut off here leave their share of the code space unused: {2, 1, 2} less one is {2, 1},
  // which fills 3/4.
  depths.resize(leaves - drop);
  std::vector<std::uint32_t> symbols(n);
  std::iota(symbols.begin(), symbols.end(), 0U);
  std::shuffle(symbols.begin(), symbols.end(), random);
  Lengths lengths(n, 0);
  for (std::size_t i = 0; i < depths.size(); ++i) {
    // Each depth goes to a different symbol, so `leaves - drop` must not exceed n.
    lengths[symbols[i]] = depths[i];
  }
  return lengths;
}

struct Built {
  BuildResult result;
  std::uint32_t width;
};

// These values lie above every symbol number used here (at most 287), so an entry holding the
// symbol instead of its base is noticed.
constexpr std::uint16_t BASES[32] = {
    1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015,
    1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031};
constexpr std::uint8_t EXTRAS[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8,  9,  10, 11, 12, 13, 0, 1,
                                     2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0,  1,  2, 3};

// With more than 256 symbols, 0 to 255 are literals, 256 ends the block and the rest take BASES
// and EXTRAS from index 0. Smaller alphabets consist of literals only.
std::uint32_t simple_count(const Lengths& lengths) {
  return lengths.size() > 256 ? 257 : static_cast<std::uint32_t>(lengths.size());
}

// Every pattern of the longest length finds the symbol whose code it
// starts with (or an invalid code where none does), consuming exactly that
// code's bits; the end-of-block code needs no bits behind it.
void expect_walks(const DecodeTableSet& table, std::uint32_t width, const Lengths& lengths) {
  const auto codes = canonical(lengths);
  const std::uint32_t s = simple_count(lengths);
  // Needs at least one length; callers skip tables that came out empty.
  const std::uint32_t longest = *std::max_element(lengths.begin(), lengths.end());
  for (std::uint32_t pattern = 0; pattern < (1U << longest); ++pattern) {
    const Walk found = walk(table.primary(), width, pattern);
    const std::uint32_t* symbol = nullptr;
    std::uint32_t length = 0;
    // No code is the start of another, so at most one length matches.
    for (length = 1; length <= longest && symbol == nullptr; ++length) {
      auto it = codes.find({length, pattern & ((1U << length) - 1)});
      if (it != codes.end()) {
        symbol = &it->second;
        // Leaving here skips the loop's ++length, which would make the length one too large for
        // the checks below.
        break;
      }
    }
    SCOPED_TRACE("pattern " + std::to_string(pattern));
    if (symbol == nullptr) {
      ASSERT_EQ(found.entry->op, OP_INVALID);
      continue;
    }
    ASSERT_EQ(found.consumed, length);
    if (*symbol < s) {
      ASSERT_EQ(found.entry->op, *symbol < 256 ? OP_LITERAL : OP_END_OF_BLOCK);
      ASSERT_EQ(found.entry->value, *symbol);
    } else {
      ASSERT_EQ(found.entry->op, EXTRAS[*symbol - s]);
      ASSERT_EQ(found.entry->value, BASES[*symbol - s]);
    }
    // A lookup that needs more bits than the code has could ask for input past the end of the
    // stream.
    if (*symbol == 256 && s == 257) {
      ASSERT_EQ(found.looked, length) << "end of block must end at its table's last bit";
    }
  }
}

// The builder takes the width as a request and changes it to the one it used; walk() must be given
// the changed width.
Built build(const Lengths& lengths, std::uint32_t requested, DecodeTableSet& table) {
  std::vector<std::uint32_t> scratch(MAX_SYMBOLS);
  std::uint32_t width = requested;
  const BuildResult result = build_decode_table(
      CodeDescription{lengths, simple_count(lengths), BASES, EXTRAS}, table, width, scratch);
  return Built{result, width};
}

TEST(DecodeTable, ResultsAndWidths) {
  // 152 codes of 8 bits, 112 of 9 and 24 of 7 fill the space exactly: 152/256 + 112/512 + 24/128 =
  // 1.
  Lengths fixedLiterals(288, 8);
  std::fill(fixedLiterals.begin() + 144, fixedLiterals.begin() + 256, 9);
  std::fill(fixedLiterals.begin() + 256, fixedLiterals.begin() + 280, 7);
  Lengths shortEndOfBlock(288, 0);
  shortEndOfBlock[256] = 2;
  shortEndOfBlock[0] = 1;
  for (std::uint32_t i = 1; i <= 8; ++i) {
    shortEndOfBlock[i] = 5;  // 2 bits left for 8 codes of 5 bits: complete
  }
  struct Case {
    const char* name;
    Lengths lengths;
    std::uint32_t requested;
    BuildResult result;
    std::uint32_t width;
  };
  // A code is over-subscribed when the sum of 2^-length passes 1: lengths 1 to 14 and three of 15
  // give 1 + 2^-15. A single 1-bit code counts as complete though half its patterns are invalid;
  // 30 codes of 5 bits fill 30/32 and are incomplete.
  const Case cases[] = {
      {"all lengths 0", Lengths(30, 0), 6, BuildResult::Complete, 0},
      {"fixed literal/length", fixedLiterals, 7, BuildResult::Complete, 7},
      {"fixed distance", Lengths(30, 5), 5, BuildResult::Incomplete, 5},
      {"one code of 1 bit", Lengths{0, 1, 0}, 7, BuildResult::Complete, 1},
      {"two codes of 1 bit", Lengths{1, 1}, 7, BuildResult::Complete, 1},
      {"1 and 2 bits, one pattern unused", Lengths{1, 2, 0}, 7, BuildResult::Incomplete, 2},
      {"three codes of 1 bit", Lengths{1, 1, 1}, 7, BuildResult::OverSubscribed, 0},
      {"over-subscribed at 15 bits",
       Lengths{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 15}, 9,
       BuildResult::OverSubscribed, 0},
      {"request raised to the shortest", Lengths(256, 8), 6, BuildResult::Complete, 8},
      {"request lowered to the longest", Lengths{2, 2, 2, 2}, 9, BuildResult::Complete, 2},
      {"end of block shorter than the request", shortEndOfBlock, 9, BuildResult::Complete, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecoderMemory memory = heap_memory();
    DecodeTableSet owned(memory);
    const Built built = build(c.lengths, c.requested, owned);
    EXPECT_EQ(built.result, c.result);
    // A refused code must leave no table; its width is not compared.
    if (c.result == BuildResult::OverSubscribed) {
      EXPECT_TRUE(owned.empty());
      continue;
    }
    EXPECT_EQ(built.width, c.width);
    // Width 0 stands for a code without symbols, which succeeds but has no table to walk.
    EXPECT_EQ(owned.empty(), c.width == 0);
    if (!owned.empty()) {
      expect_walks(owned, built.width, c.lengths);
    }
  }
}

TEST(DecodeTable, RandomCodesWalkToTheirSymbols) {
  // One generator with a fixed seed runs through all shapes, so each round draws a new code.
  std::mt19937 random(3);
  struct Shape {
    std::uint32_t n;
    std::uint32_t leaves;
    std::uint32_t drop;
    std::uint32_t requested;
  };
  const Shape shapes[] = {{19, 19, 0, 7},   {19, 5, 1, 7},    {30, 30, 0, 6},   {32, 20, 2, 6},
                          {288, 288, 0, 9}, {288, 260, 0, 9}, {288, 200, 3, 9}, {288, 286, 0, 7}};
  const DecoderMemory memory = heap_memory();
  for (const Shape& shape : shapes) {
    for (int round = 0; round < 20; ++round) {
      Lengths lengths = random_code(shape.n, shape.leaves, shape.drop, random);
      SCOPED_TRACE("n " + std::to_string(shape.n) + ", codes " + std::to_string(shape.leaves) +
                   ", round " + std::to_string(round));
      DecodeTableSet table(memory);
      const Built built = build(lengths, shape.requested, table);
      // Complete and incomplete are both accepted, since some shapes drop leaves.
      ASSERT_NE(built.result, BuildResult::OverSubscribed);
      ASSERT_NE(built.result, BuildResult::NoMemory);
      expect_walks(table, built.width, lengths);
    }
  }
}

TEST(DecodeTable, FailedAllocationKeepsNothing) {
  std::mt19937 random(11);
  const Lengths lengths = random_code(288, 288, 0, random);
  CountingMemory probe;
  const DecoderMemory probeMemory = probe.memory();
  {
    DecodeTableSet table(probeMemory);
    ASSERT_EQ(build(lengths, 9, table).result, BuildResult::Complete);
  }
  // With one allocation only, the loop below would never fail after an earlier one had succeeded.
  ASSERT_GT(probe.allocations(), 1) << "the code should need sub-tables";
  for (std::int32_t failing = 0; failing < probe.allocations(); ++failing) {
    SCOPED_TRACE("failing allocation " + std::to_string(failing));
    CountingMemory counting(failing);
    const DecoderMemory memory = counting.memory();
    DecodeTableSet table(memory);
    EXPECT_EQ(build(lengths, 9, table).result, BuildResult::NoMemory);
    EXPECT_TRUE(table.empty());
    // The table is still in scope, so build_decode_table() itself must have given back what it had
    // allocated, not the destructor.
    EXPECT_EQ(counting.live(), 0);
  }
}

}  // namespace
}  // namespace korvi::deflate::testing
