/*
 * Maps a count to badge text and renders that text as a small anti-aliased red disc with white
 * bitmap glyphs. draw_badge samples each pixel on a 4 by 4 grid, testing each sample against the
 * circle and, through text_hit, against the 5 by 7 glyph cells scaled to fit. badge_icon draws all
 * ten possible texts at 16 and 32 pixels once, on first use, and returns pointers into that cache.
 */
#include "desktop/src/main/badge_icons.h"

#include <array>
#include <cmath>
#include <map>

namespace movark::shell {

namespace {

constexpr platform::Rgba kRed{0xDC, 0x26, 0x26, 0xFF};
constexpr int kGlyphW = 5;
constexpr int kGlyphH = 7;
constexpr int kSamples = 4;  // per axis, for anti-aliasing

using Glyph = std::array<const char*, kGlyphH>;

// Holds a bitmap for each character badge_text can produce; any other character gives null and
// draws nothing.
const Glyph* glyph(char c) {
  static const std::map<char, Glyph> glyphs = {
      {'1', {"  #  ", " ##  ", "# #  ", "  #  ", "  #  ", "  #  ", "#####"}},
      {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
      {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
      {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
      {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
      {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
      {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
      {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
      {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
      {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
  };
  auto it = glyphs.find(c);
  return it == glyphs.end() ? nullptr : &it->second;
}

// Coordinates outside the 5 by 7 grid count as off, which covers the blank column after each glyph
// and samples shifted past an edge.
bool cell_on(const Glyph& g, int cx, int cy) {
  return cx >= 0 && cx < kGlyphW && cy >= 0 && cy < kGlyphH && g[cy][cx] == '#';
}

}  // namespace

std::optional<std::string> badge_text(uint64_t count) {
  if (count == 0) return std::nullopt;
  // For example 7 gives "7", and 12 gives "9+".
  if (count >= 10) return std::string("9+");
  return std::string(1, static_cast<char>('0' + count));
}

platform::Image draw_badge(std::string_view text, int size) {
  const double n = static_cast<double>(text.size());
  const double advance = kGlyphW + 1;  // one blank cell between glyphs
  const double text_cells_w = n * advance - 1;
  // The text fills about 60% of the height, and never more than 80% of the width.
  const double cell = std::min(size * 0.6 / kGlyphH, size * 0.8 / text_cells_w);
  const double origin_x = (size - text_cells_w * cell) / 2;
  const double origin_y = (size - kGlyphH * cell) / 2;
  const double bold = 0.45 * cell;  // faux bold: each stroke smeared to the right
  const double radius = size / 2.0;

  auto text_hit = [&](double x, double y) {
    for (int pass = 0; pass < 2; ++pass) {
      // The second pass samples bold to the left, so a point is lit when a stroke lies that close
      // to its left, widening strokes rightward.
      double sx = x - origin_x - (pass ? bold : 0);
      double sy = y - origin_y;
      if (sx < 0 || sy < 0) continue;
      // advance * cell is one glyph plus its gap, so this is the index of the glyph under the
      // sample.
      int g = static_cast<int>(sx / (advance * cell));
      if (g >= static_cast<int>(text.size())) continue;
      const Glyph* glyph_cells = glyph(text[g]);
      if (!glyph_cells) continue;
      int cx = static_cast<int>((sx - g * advance * cell) / cell);
      int cy = static_cast<int>(sy / cell);
      if (cell_on(*glyph_cells, cx, cy)) return true;
    }
    return false;
  };

  platform::Image image;
  image.width = size;
  image.height = size;
  image.rgba.resize(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      int in_circle = 0;
      int in_text = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          double x = px + (sx + 0.5) / kSamples;
          double y = py + (sy + 0.5) / kSamples;
          double dx = x - radius, dy = y - radius;
          // Samples outside the circle add to neither count, so edge pixels get partial alpha.
          if (dx * dx + dy * dy > radius * radius) continue;
          ++in_circle;
          if (text_hit(x, y)) ++in_text;
        }
      }
      uint8_t* p = &image.rgba[(static_cast<size_t>(py) * size + px) * 4];
      if (in_circle == 0) continue;  // transparent
      // Colour of the covered part: red mixed with white by the text's share.
      double t = static_cast<double>(in_text) / in_circle;
      p[0] = static_cast<uint8_t>(std::lround(kRed.r + (255 - kRed.r) * t));
      p[1] = static_cast<uint8_t>(std::lround(kRed.g + (255 - kRed.g) * t));
      p[2] = static_cast<uint8_t>(std::lround(kRed.b + (255 - kRed.b) * t));
      // Alpha is the disc's coverage alone and the colour is not scaled by it, which keeps the
      // alpha straight.
      p[3] = static_cast<uint8_t>(std::lround(255.0 * in_circle / (kSamples * kSamples)));
    }
  }
  return image;
}

const BadgeIcon* badge_icon(std::string_view text) {
  // Built once on the first call, so the pointers returned stay valid for the whole program;
  // std::less<> lets find take the string_view without building a string.
  static const std::map<std::string, BadgeIcon, std::less<>> icons = [] {
    std::map<std::string, BadgeIcon, std::less<>> out;
    for (const char* t : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "9+"})
      out.emplace(t, BadgeIcon{draw_badge(t, 16), draw_badge(t, 32)});
    return out;
  }();
  auto it = icons.find(text);
  return it == icons.end() ? nullptr : &it->second;
}

}  // namespace movark::shell
