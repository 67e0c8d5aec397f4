// fontgen: writes the compiled glyph tables of the dialog font.
//
//   fontgen REGULAR.pcf.gz BOLD.pcf.gz OUTPUT.cpp
//
// Reads both bitmap fonts with FreeType (which opens packed PCF files
// directly) and writes one glyph per code page 850 byte (iconv maps the
// bytes to Unicode). The line drawing and block characters, which the
// Helvetica fonts lack, are drawn here on the font's own cell so that they
// join from line to line; so are the few other symbols it lacks. Fails, and
// writes nothing, when a byte would be left without a glyph.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <iconv.h>

namespace {

constexpr int ROWS_MAX = 16;     // GLYPH_ROWS_MAX of the table's header
constexpr int COLUMNS_MAX = 16;  // one row is a 16-bit mask
constexpr int FIRST_PRINTABLE = 0x20;
constexpr int DELETE_CODE = 0x7F;
constexpr int CODES = 256;

struct Bitmap {
  int advance = 0;
  int left = 0;
  std::uint16_t rows[ROWS_MAX] = {};
  void set(int x, int y) {
    if (x >= 0 && x < COLUMNS_MAX && y >= 0 && y < ROWS_MAX)
      rows[y] |= static_cast<std::uint16_t>(0x8000u >> x);
  }
};

// The Unicode character of each code page 850 byte (0 where it has none).
std::vector<char32_t> cp850_characters() {
  std::vector<char32_t> result(CODES, 0);
  iconv_t convert = iconv_open("UTF-32LE", "CP850");
  if (convert == reinterpret_cast<iconv_t>(-1)) return {};
  for (int code = FIRST_PRINTABLE; code < CODES; ++code) {
    char in = static_cast<char>(code);
    unsigned char out[4] = {};
    char* inPointer = &in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    iconv(convert, nullptr, nullptr, nullptr, nullptr);
    if (iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1))
      continue;
    result[static_cast<std::size_t>(code)] =
        static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  }
  iconv_close(convert);
  return result;
}

// ---- Drawn glyphs --------------------------------------------------------------

// The arms of a line-drawing character: 0 none, 1 single, 2 double.
struct Arms {
  char32_t character;
  int up, down, left, right;
};

constexpr Arms LINE_CHARACTERS[] = {
    {U'\u2500', 0, 0, 1, 1}, {U'\u2502', 1, 1, 0, 0}, {U'\u250C', 0, 1, 0, 1},
    {U'\u2510', 0, 1, 1, 0}, {U'\u2514', 1, 0, 0, 1}, {U'\u2518', 1, 0, 1, 0},
    {U'\u251C', 1, 1, 0, 1}, {U'\u2524', 1, 1, 1, 0}, {U'\u252C', 0, 1, 1, 1},
    {U'\u2534', 1, 0, 1, 1}, {U'\u253C', 1, 1, 1, 1}, {U'\u2550', 0, 0, 2, 2},
    {U'\u2551', 2, 2, 0, 0}, {U'\u2554', 0, 2, 0, 2}, {U'\u2557', 0, 2, 2, 0},
    {U'\u255A', 2, 0, 0, 2}, {U'\u255D', 2, 0, 2, 0}, {U'\u2560', 2, 2, 0, 2},
    {U'\u2563', 2, 2, 2, 0}, {U'\u2566', 0, 2, 2, 2}, {U'\u2569', 2, 0, 2, 2},
    {U'\u256C', 2, 2, 2, 2},
};

// The cell of the drawn characters: the width of the font's digits, so that
// lines of them stay in step with text; the whole line height.
struct Cell {
  int width;
  int height;
};

void draw_arms(Bitmap& b, const Arms& arms, Cell cell) {
  const int cx = cell.width / 2, cy = cell.height / 2;
  auto vertical = [&](int x, int from, int to) {
    for (int y = from; y <= to; ++y) b.set(x, y);
  };
  auto horizontal = [&](int y, int from, int to) {
    for (int x = from; x <= to; ++x) b.set(x, y);
  };
  const int last = cell.height - 1, right = cell.width - 1;
  // A double arm is two lines one pixel either side of the middle; where a
  // double arm meets a single one the single line runs to the far line.
  auto reach = [](int weight) { return weight == 2 ? 1 : 0; };
  const int hReach = std::max(reach(arms.left), reach(arms.right));
  const int vReach = std::max(reach(arms.up), reach(arms.down));
  if (arms.up == 1) vertical(cx, 0, cy + hReach);
  if (arms.down == 1) vertical(cx, cy - hReach, last);
  if (arms.left == 1) horizontal(cy, 0, cx + vReach);
  if (arms.right == 1) horizontal(cy, cx - vReach, right);
  if (arms.up == 2) {
    vertical(cx - 1, 0, arms.left ? cy - 1 : cy + 1);
    vertical(cx + 1, 0, arms.right ? cy - 1 : cy + 1);
  }
  if (arms.down == 2) {
    vertical(cx - 1, arms.left ? cy + 1 : cy - 1, last);
    vertical(cx + 1, arms.right ? cy + 1 : cy - 1, last);
  }
  if (arms.left == 2) {
    horizontal(cy - 1, 0, arms.up ? cx - 1 : cx + 1);
    horizontal(cy + 1, 0, arms.down ? cx - 1 : cx + 1);
  }
  if (arms.right == 2) {
    horizontal(cy - 1, arms.up ? cx + 1 : cx - 1, right);
    horizontal(cy + 1, arms.down ? cx + 1 : cx - 1, right);
  }
}

std::optional<Bitmap> drawn_glyph(char32_t character, Cell cell) {
  Bitmap b;
  b.advance = cell.width;
  for (const Arms& arms : LINE_CHARACTERS)
    if (arms.character == character) {
      draw_arms(b, arms, cell);
      return b;
    }
  auto fill = [&](auto pixelOn) {
    for (int y = 0; y < cell.height; ++y)
      for (int x = 0; x < cell.width; ++x)
        if (pixelOn(x, y)) b.set(x, y);
  };
  switch (character) {
    case U'\u2591':
      fill([](int x, int y) { return x % 2 == 0 && y % 2 == 0; });
      return b;                                                                     // light shade
    case U'\u2592': fill([](int x, int y) { return (x + y) % 2 == 0; }); return b;  // medium shade
    case U'\u2593':
      fill([](int x, int y) { return !(x % 2 == 1 && y % 2 == 1); });
      return b;                                                                        // dark shade
    case U'\u2588': fill([](int, int) { return true; }); return b;                     // full block
    case U'\u2584': fill([&](int, int y) { return y >= cell.height / 2; }); return b;  // lower half
    case U'\u2580': fill([&](int, int y) { return y < cell.height / 2; }); return b;   // upper half
    case U'\u25A0':  // black square
      fill([&](int x, int y) {
        return x >= 1 && x < cell.width - 1 && y >= cell.height / 2 - 3 && y < cell.height / 2 + 1;
      });
      return b;
    case U'\u2017':  // double low line
      fill([&](int, int y) { return y == cell.height - 1 || y == cell.height - 3; });
      return b;
    default: return std::nullopt;
  }
}

// ---- Font glyphs ---------------------------------------------------------------

struct Face {
  int ascent = 0;
  int descent = 0;
  FT_Face face = nullptr;
};

std::optional<Face> open_face(FT_Library library, const char* path) {
  Face result;
  if (FT_New_Face(library, path, 0, &result.face) != 0) {
    std::fprintf(stderr, "fontgen: cannot open %s\n", path);
    return std::nullopt;
  }
  if (result.face->num_fixed_sizes < 1 || FT_Select_Size(result.face, 0) != 0) {
    std::fprintf(stderr, "fontgen: %s has no bitmap size\n", path);
    return std::nullopt;
  }
  result.ascent = static_cast<int>(result.face->size->metrics.ascender >> 6);
  result.descent = static_cast<int>(-(result.face->size->metrics.descender >> 6));
  if (result.ascent + result.descent > ROWS_MAX) {
    std::fprintf(stderr, "fontgen: %s is taller than %d rows\n", path, ROWS_MAX);
    return std::nullopt;
  }
  return result;
}

std::optional<Bitmap> font_glyph(const Face& face, char32_t character) {
  if (FT_Get_Char_Index(face.face, character) == 0) return std::nullopt;
  if (FT_Load_Char(face.face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
    return std::nullopt;
  const FT_GlyphSlot slot = face.face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.width > static_cast<unsigned>(COLUMNS_MAX))
    return std::nullopt;
  Bitmap b;
  b.advance = static_cast<int>(slot->advance.x >> 6);
  b.left = slot->bitmap_left;
  const int top = face.ascent - slot->bitmap_top;
  for (unsigned r = 0; r < bitmap.rows; ++r)
    for (unsigned c = 0; c < bitmap.width; ++c) {
      const unsigned char byte =
          bitmap.buffer[static_cast<int>(r) * bitmap.pitch + static_cast<int>(c / 8)];
      if (byte & (0x80u >> (c % 8))) b.set(static_cast<int>(c), top + static_cast<int>(r));
    }
  return b;
}

std::optional<std::vector<Bitmap>> face_glyphs(const Face& face,
                                               const std::vector<char32_t>& characters,
                                               const char* path) {
  FT_Load_Char(face.face, U'0', FT_LOAD_DEFAULT);
  const Cell cell{static_cast<int>(face.face->glyph->advance.x >> 6), face.ascent + face.descent};
  std::vector<Bitmap> glyphs(CODES);
  bool complete = true;
  for (int code = FIRST_PRINTABLE; code < CODES; ++code) {
    const char32_t character = characters[static_cast<std::size_t>(code)];
    // DEL shows nothing, as the other control bytes do.
    if (code == DELETE_CODE) continue;
    auto glyph = font_glyph(face, character);
    if (!glyph) glyph = drawn_glyph(character, cell);
    if (!glyph) {
      std::fprintf(stderr, "fontgen: %s: no glyph for byte 0x%02X (U+%04X)\n", path, code,
                   static_cast<unsigned>(character));
      complete = false;
      continue;
    }
    glyphs[static_cast<std::size_t>(code)] = *glyph;
  }
  if (!complete) return std::nullopt;
  return glyphs;
}

// The packed form that glyph_table.h describes: the glyph's rows from its
// first inked one to its last, each as wide as its widest inked column.
void pack_glyph(std::vector<std::uint8_t>& bytes, const Bitmap& b, int height) {
  int first = height;
  int last = -1;
  std::uint16_t columns = 0;
  for (int r = 0; r < height; ++r) {
    if (b.rows[r] == 0) continue;
    first = std::min(first, r);
    last = r;
    columns = static_cast<std::uint16_t>(columns | b.rows[r]);
  }
  int width = 0;
  while (width < COLUMNS_MAX && static_cast<std::uint16_t>(columns << width) != 0) ++width;
  const int count = last < first ? 0 : last - first + 1;
  if (count == 0) first = 0;
  bytes.push_back(static_cast<std::uint8_t>(b.advance));
  bytes.push_back(static_cast<std::uint8_t>(b.left));
  bytes.push_back(static_cast<std::uint8_t>(first));
  bytes.push_back(static_cast<std::uint8_t>(count));
  bytes.push_back(static_cast<std::uint8_t>(width));
  unsigned pending = 0;
  int pendingBits = 0;
  for (int r = first; r < first + count; ++r) {
    for (int c = 0; c < width; ++c) {
      pending = pending << 1 | ((b.rows[r] >> (COLUMNS_MAX - 1 - c)) & 1u);
      if (++pendingBits == 8) {
        bytes.push_back(static_cast<std::uint8_t>(pending));
        pending = 0;
        pendingBits = 0;
      }
    }
  }
  if (pendingBits > 0) bytes.push_back(static_cast<std::uint8_t>(pending << (8 - pendingBits)));
}

void write_face(std::ostream& out, const char* name, const Face& face,
                const std::vector<Bitmap>& glyphs) {
  std::vector<std::uint8_t> bytes;
  for (int code = 0; code < CODES; ++code)
    pack_glyph(bytes, glyphs[static_cast<std::size_t>(code)], face.ascent + face.descent);
  out << "const std::uint8_t " << name << "_GLYPHS[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i)
    out << (i % 24 == 0 ? "\n  " : "") << static_cast<unsigned>(bytes[i]) << ",";
  out << "\n};\n";
  out << "const PackedFace " << name << " = {" << face.ascent << ", " << face.descent << ", "
      << name << "_GLYPHS, sizeof " << name << "_GLYPHS};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fontgen REGULAR.pcf.gz BOLD.pcf.gz OUTPUT.cpp\n");
    return 2;
  }
  const std::vector<char32_t> characters = cp850_characters();
  if (characters.empty()) {
    std::fprintf(stderr, "fontgen: iconv does not know CP850\n");
    return 1;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 1;
  const auto regular = open_face(library, argv[1]);
  const auto bold = open_face(library, argv[2]);
  if (!regular || !bold) return 1;
  const auto regularGlyphs = face_glyphs(*regular, characters, argv[1]);
  const auto boldGlyphs = face_glyphs(*bold, characters, argv[2]);
  if (!regularGlyphs || !boldGlyphs) return 1;

  std::ostringstream out;
  out << "// Generated by tools/fontgen from " << argv[1] << " and " << argv[2]
      << ". Do not edit.\n"
      << "#include \"platform/render/glyph_table.h\"\n\nnamespace korvi::platform::render {\n\n";
  write_face(out, "HELV_REGULAR", *regular, *regularGlyphs);
  write_face(out, "HELV_BOLD", *bold, *boldGlyphs);
  out << "}  // namespace korvi::platform::render\n";
  std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file.flush()) {
    std::fprintf(stderr, "fontgen: cannot write %s\n", argv[3]);
    return 1;
  }
  FT_Done_FreeType(library);
  return 0;
}
