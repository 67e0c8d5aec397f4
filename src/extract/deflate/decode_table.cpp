#include "extract/deflate/decode_table.h"

#include <algorithm>
#include <array>
#include <bit>

namespace korvi::deflate {

// Appends tables to a set in the order they are obtained, each one linked
// from the header entry of the one before it.
class TableChain {
 public:
  explicit TableChain(DecodeTableSet& set) : set_(set) {}

  // A table of 2^width entries, every one an invalid code until placed;
  // null when the block cannot be obtained.
  DecodeEntry* add(std::uint32_t width) {
    const std::size_t entries = (std::size_t{1} << width) + 1;
    auto* block = static_cast<DecodeEntry*>(set_.memory_->obtain(entries * sizeof(DecodeEntry)));
    if (block == nullptr) {
      return nullptr;
    }
    for (std::size_t i = 0; i < entries; ++i) {
      block[i].op = OP_INVALID;
      block[i].bits = 0;
      block[i].next = nullptr;
    }
    DecodeEntry* table = block + 1;
    if (last_ == nullptr) {
      set_.primary_ = table;
    } else {
      (last_ - 1)->next = table;
    }
    last_ = table;
    return table;
  }

 private:
  DecodeTableSet& set_;
  DecodeEntry* last_ = nullptr;
};

namespace {

constexpr std::uint32_t mask(std::uint32_t bits) { return (std::uint32_t{1} << bits) - 1; }

// The number of symbols of each length 0..16.
using LengthCounts = std::array<std::int32_t, MAX_CODE_LENGTH + 1>;

// A table being filled: `offset` input bits are consumed by the levels
// above it; `pattern` holds those bits of the codes it serves.
struct OpenTable {
  DecodeEntry* entries = nullptr;
  std::uint32_t offset = 0;
  std::uint32_t width = 0;
  std::uint32_t pattern = 0;
};

struct CodeShape {
  std::uint32_t shortest = 0;
  std::uint32_t longest = 0;
  std::uint32_t width = 0;  // the adjusted request: the limit for every table
};

// Fills the counts of each length; a length above 16 counts as 16.
LengthCounts count_lengths(std::span<const std::uint32_t> lengths) {
  LengthCounts counts{};
  for (const std::uint32_t length : lengths) {
    ++counts[std::min(length, MAX_CODE_LENGTH)];
  }
  return counts;
}

// The room left once every code is placed: negative when over-subscribed.
std::int32_t unused_patterns(const LengthCounts& counts, const CodeShape& shape) {
  std::int32_t free = std::int32_t{1} << shape.shortest;
  for (std::uint32_t k = shape.shortest; k < shape.longest; ++k) {
    free -= counts[k];
    if (free < 0) {
      return free;
    }
    free *= 2;
  }
  return free - counts[shape.longest];
}

// Canonical order (RFC 1951 section 3.2.2): by length, then by symbol.
std::uint32_t sort_symbols(std::span<const std::uint32_t> lengths, const LengthCounts& counts,
                           std::span<std::uint32_t> symbolsByLength) {
  std::array<std::uint32_t, MAX_CODE_LENGTH + 2> next{};
  for (std::uint32_t k = 1; k <= MAX_CODE_LENGTH; ++k) {
    next[k + 1] = next[k] + static_cast<std::uint32_t>(counts[k]);
  }
  for (std::uint32_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const std::uint32_t length = std::min(lengths[symbol], MAX_CODE_LENGTH);
    if (length != 0) {
      symbolsByLength[next[length]++] = symbol;
    }
  }
  return next[MAX_CODE_LENGTH + 1];
}

// The width of a new table at `offset` for a code of length k, with
// `remaining` codes of that length still to place (this one included).
// The table grows while the longer codes below it would fill it, but
// never beyond `limit`; a width that already reaches the limit stays.
std::uint32_t table_width(const LengthCounts& counts, std::uint32_t k, std::int32_t remaining,
                          std::uint32_t offset, std::uint32_t limit, std::uint32_t endOfBlock) {
  std::uint32_t width = k - offset;
  std::int32_t free = (std::int32_t{1} << width) - remaining;
  if (free > 0 && width < limit) {
    std::uint32_t length = k;
    while (++width < limit) {
      free *= 2;
      ++length;
      if (free <= counts[length]) {
        break;
      }
      free -= counts[length];
    }
  }
  // The end-of-block code ends at this table's last bit, so that decoding
  // it never looks at bits behind it.
  if (offset < endOfBlock && offset + width > endOfBlock) {
    width = endOfBlock - offset;
  }
  return width;
}

DecodeEntry entry_for(const CodeDescription& code, std::uint32_t symbol, std::uint32_t bits) {
  DecodeEntry entry{};
  entry.bits = static_cast<std::uint8_t>(bits);
  if (symbol < code.simpleCount) {
    entry.op = symbol < END_OF_BLOCK_SYMBOL ? OP_LITERAL : OP_END_OF_BLOCK;
    entry.value = static_cast<std::uint16_t>(symbol);
  } else {
    entry.op = code.extras[symbol - code.simpleCount];
    entry.value = code.bases[symbol - code.simpleCount];
  }
  return entry;
}

// The next code of the same length, in bit-reversed form: the code's
// highest zero bit set and the ones above it cleared, found at once rather
// than bit by bit, whose loop the processor mispredicts; 0 after the last.
std::uint32_t next_reversed_code(std::uint32_t code, std::uint32_t length) {
  const std::uint32_t zeros = code ^ mask(length);
  if (zeros == 0) {
    return 0;
  }
  const std::uint32_t bit = std::uint32_t{1} << (std::bit_width(zeros) - 1);
  return (code & (bit - 1)) | bit;
}

class TablePlacer {
 public:
  TablePlacer(const CodeDescription& code, const LengthCounts& counts, const CodeShape& shape,
              std::span<const std::uint32_t> symbols, DecodeTableSet& set)
      : code_(code), counts_(counts), shape_(shape), symbols_(symbols), chain_(set) {
    const auto n = code.lengths.size();
    endOfBlock_ = n > END_OF_BLOCK_SYMBOL ? code.lengths[END_OF_BLOCK_SYMBOL] : MAX_CODE_LENGTH;
  }

  // Places every code; false when a table could not be obtained.
  bool place_all() {
    for (std::uint32_t k = shape_.shortest; k <= shape_.longest; ++k) {
      for (std::int32_t remaining = counts_[k]; remaining > 0; --remaining) {
        if (!open_tables_for(k, remaining)) {
          return false;
        }
        place(k);
      }
    }
    return true;
  }

  std::uint32_t primary_width() const { return open_[0].width; }

 private:
  bool open_tables_for(std::uint32_t k, std::int32_t remaining) {
    while (depth_ == 0 || k > top().offset + top().width) {
      const std::uint32_t offset = depth_ == 0 ? 0 : top().offset + top().width;
      const std::uint32_t limit = std::min(shape_.longest - offset, shape_.width);
      const std::uint32_t width = table_width(counts_, k, remaining, offset, limit, endOfBlock_);
      DecodeEntry* table = chain_.add(width);
      if (table == nullptr) {
        return false;
      }
      if (depth_ > 0) {
        const OpenTable& outer = top();
        DecodeEntry& link = outer.entries[(code_bits_ >> outer.offset) & mask(outer.width)];
        link.op = static_cast<std::uint8_t>(OP_LINK_BASE + width);
        link.bits = static_cast<std::uint8_t>(outer.width);
        link.next = table;
      }
      open_[depth_++] = OpenTable{table, offset, width, code_bits_ & mask(offset)};
    }
    return true;
  }

  void place(std::uint32_t k) {
    const OpenTable& table = top();
    const std::uint32_t bits = k - table.offset;
    DecodeEntry entry{};
    if (placed_ == symbols_.size()) {
      entry.op = OP_INVALID;  // an unused pattern of an incomplete code
      entry.bits = static_cast<std::uint8_t>(bits);
    } else {
      entry = entry_for(code_, symbols_[placed_++], bits);
    }
    // Field by field: a whole entry, assembled in a register from its bytes,
    // costs more than the copies themselves. The rest of each entry keeps
    // the zeros it was obtained with.
    const std::uint32_t end = std::uint32_t{1} << table.width;
    for (std::uint32_t i = code_bits_ >> table.offset; i < end; i += std::uint32_t{1} << bits) {
      table.entries[i].op = entry.op;
      table.entries[i].bits = entry.bits;
      table.entries[i].value = entry.value;
    }
    code_bits_ = next_reversed_code(code_bits_, k);
    while (depth_ > 1 && (code_bits_ & mask(top().offset)) != top().pattern) {
      --depth_;
    }
  }

  const OpenTable& top() const { return open_[depth_ - 1]; }

  const CodeDescription& code_;
  const LengthCounts& counts_;
  const CodeShape& shape_;
  std::span<const std::uint32_t> symbols_;
  TableChain chain_;
  std::uint32_t endOfBlock_ = 0;
  std::array<OpenTable, MAX_CODE_LENGTH + 1> open_{};
  std::uint32_t depth_ = 0;
  std::uint32_t code_bits_ = 0;  // the current code, bit-reversed
  std::size_t placed_ = 0;
};

CodeShape shape_of(const LengthCounts& counts, std::uint32_t requested) {
  CodeShape shape;
  shape.shortest = 1;
  while (counts[shape.shortest] == 0) {
    ++shape.shortest;
  }
  shape.longest = MAX_CODE_LENGTH;
  while (counts[shape.longest] == 0) {
    --shape.longest;
  }
  shape.width = std::min(std::max(requested, shape.shortest), shape.longest);
  return shape;
}

constexpr DecodeEntry MISSING_CODE[1] = {{OP_INVALID, 0, {0}}};

}  // namespace

DecodeTableSet::~DecodeTableSet() { release_decode_table(*this); }

void release_decode_table(DecodeTableSet& table) {
  DecodeEntry* current = table.primary_;
  while (current != nullptr) {
    DecodeEntry* block = current - 1;
    current = block->next;
    table.memory_->give_back(block);
  }
  table.primary_ = nullptr;
}

const DecodeEntry* missing_code_table() { return MISSING_CODE; }

BuildResult build_decode_table(const CodeDescription& code, DecodeTableSet& table,
                               std::uint32_t& width, std::span<std::uint32_t> symbolsByLength) {
  release_decode_table(table);
  LengthCounts counts = count_lengths(code.lengths);
  if (static_cast<std::size_t>(counts[0]) == code.lengths.size()) {
    width = 0;
    return BuildResult::Complete;
  }
  const CodeShape shape = shape_of(counts, width);
  const std::int32_t unused = unused_patterns(counts, shape);
  if (unused < 0) {
    return BuildResult::OverSubscribed;
  }
  const std::uint32_t symbolCount = sort_symbols(code.lengths, counts, symbolsByLength);
  // The unused patterns become codes of the longest length that decode as
  // invalid codes.
  counts[shape.longest] += unused;
  TablePlacer placer(code, counts, shape, symbolsByLength.first(symbolCount), table);
  if (!placer.place_all()) {
    release_decode_table(table);
    return BuildResult::NoMemory;
  }
  width = placer.primary_width();
  if (unused > 0 && shape.longest > 1) {
    return BuildResult::Incomplete;
  }
  return BuildResult::Complete;
}

}  // namespace korvi::deflate
