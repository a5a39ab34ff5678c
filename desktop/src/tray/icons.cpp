/*
 * Rasterises the tray's pictures in code. Each picture is a predicate on continuous coordinates,
 * where pixel (px, py) covers [px, px+1) x [py, py+1) and y grows downward. draw samples that
 * predicate into a square RGBA image. glyph_shape combines the rectangle, ring, triangle and angle
 * helpers on a 16-unit grid for each glyph.
 */
#include "desktop/src/tray/icons.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace movark::tray {

namespace {

using Shape = std::function<bool(double x, double y)>;

// Coverage by 4 x 4 samples per pixel gives the edges their anti-aliasing.
platform::Image draw(int size, platform::Rgba color, const Shape& inside) {
  // Pixels are appended row by row, top row first, four bytes each in R, G, B, A order; the colour
  // is uniform and only alpha carries coverage.
  platform::Image img;
  img.width = size;
  img.height = size;
  img.rgba.reserve(static_cast<std::size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          if (inside(px + (sx + 0.5) / 4.0, py + (sy + 0.5) / 4.0)) ++hits;
      // Alpha scales by the share of hits using integer division: 8 hits of 16 at alpha 255 give
      // 255 * 8 / 16 = 127, and 0 hits give a transparent pixel.
      img.rgba.insert(img.rgba.end(),
                      {color.r, color.g, color.b, static_cast<uint8_t>(color.a * hits / 16)});
    }
  }
  return img;
}

// Half-open, so x1 and y1 themselves lie outside.
bool in_rect(double x, double y, double x0, double y0, double x1, double y1) {
  return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// Both radii are inclusive; an r0 of 0 makes a filled disc.
bool in_ring(double x, double y, double cx, double cy, double r0, double r1) {
  double d = std::hypot(x - cx, y - cy);
  return d >= r0 && d <= r1;
}

// Angle in degrees, 0 pointing up, growing clockwise.
double angle_from_top(double x, double y, double cx, double cy) {
  // The x offset goes first and cy - y second because y grows downward: a point right of centre
  // gives 90, below gives 180, and left gives -90, which becomes 270.
  double a = std::atan2(x - cx, cy - y) * 180.0 / std::numbers::pi;
  return a < 0 ? a + 360.0 : a;
}

bool in_triangle(double x, double y, double ax, double ay, double bx, double by, double cx,
                 double cy) {
  // side is the cross product of (p - r) and (q - r); its sign tells which side of the line
  // through q and r the point lies on.
  auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
    return (px - rx) * (qy - ry) - (qx - rx) * (py - ry);
  };
  double d1 = side(x, y, ax, ay, bx, by), d2 = side(x, y, bx, by, cx, cy),
         d3 = side(x, y, cx, cy, ax, ay);
  // A point is inside when the three signs never mix, so points on an edge count and the vertices
  // may come in either winding.
  bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

Shape glyph_shape(Glyph glyph) {
  switch (glyph) {
    case Glyph::Dashboard:  // four panels of unequal heights
      return [](double x, double y) {
        return in_rect(x, y, 2, 2, 7, 9) || in_rect(x, y, 2, 10.5, 7, 14) ||
               in_rect(x, y, 9, 2, 14, 5.5) || in_rect(x, y, 9, 7, 14, 14);
      };
    case Glyph::ShoppingBag:
      return [](double x, double y) {
        bool handle = y < 6.5 && in_ring(x, y, 8, 6.5, 2.2, 3.4);
        return in_rect(x, y, 3, 6, 13, 14) || handle;
      };
    case Glyph::Calendar:
      return [](double x, double y) {
        bool frame = in_rect(x, y, 2, 3.5, 14, 14) && !in_rect(x, y, 3.3, 7, 12.7, 12.7);
        bool rings = in_rect(x, y, 4.5, 1.5, 6, 4.5) || in_rect(x, y, 10, 1.5, 11.5, 4.5);
        bool day = in_rect(x, y, 5, 8.5, 7.5, 11);
        return frame || rings || day;
      };
    case Glyph::SpeechBubble:
      return [](double x, double y) {
        bool body = in_rect(x, y, 3, 3, 13, 11) || in_rect(x, y, 2, 4, 14, 10) ||
                    in_ring(x, y, 3, 4, 0, 1) || in_ring(x, y, 13, 4, 0, 1) ||
                    in_ring(x, y, 3, 10, 0, 1) || in_ring(x, y, 13, 10, 0, 1);
        return body || in_triangle(x, y, 4.5, 10.5, 8, 10.5, 3.5, 14.5);
      };
    case Glyph::Grid:
      return [](double x, double y) {
        return in_rect(x, y, 2, 2, 7, 7) || in_rect(x, y, 9, 2, 14, 7) ||
               in_rect(x, y, 2, 9, 7, 14) || in_rect(x, y, 9, 9, 14, 14);
      };
    case Glyph::Gear:
      return [](double x, double y) {
        double r = std::hypot(x - 8, y - 8);
        double a = std::atan2(y - 8, x - 8);
        // cos(8a) above 0.35 holds on eight angular stretches, giving eight teeth out to radius
        // 6.8 around a body of radius 5.2; r >= 2.2 keeps the centre hole empty.
        bool tooth = std::cos(8 * a) > 0.35 && r <= 6.8;
        return (r <= 5.2 || tooth) && r >= 2.2;
      };
    case Glyph::Refresh:  // two circular arrows
      return [](double x, double y) {
        double a = angle_from_top(x, y, 8, 8);
        // The ring is cut where the angle from the top lies in 60..110 or 240..290 degrees, and
        // each arrowhead triangle sits at the start of one gap.
        bool arc = in_ring(x, y, 8, 8, 4.2, 5.6) && !(a > 60 && a < 110) && !(a > 240 && a < 290);
        bool head1 = in_triangle(x, y, 10.6, 4.0, 14.6, 4.0, 12.6, 7.4);
        bool head2 = in_triangle(x, y, 1.4, 12.0, 5.4, 12.0, 3.4, 8.6);
        return arc || head1 || head2;
      };
    case Glyph::Power:
      return [](double x, double y) {
        double a = angle_from_top(x, y, 8, 8.5);
        bool ring = in_ring(x, y, 8, 8.5, 4.4, 5.8) && !(a < 35 || a > 325);
        return ring || in_rect(x, y, 7.3, 1.5, 8.7, 8.5);
      };
  }
  // Reached only for a value outside the enumerators; this shape covers nothing, so the image is
  // fully transparent.
  return [](double, double) { return false; };
}

}  // namespace

platform::Image tray_icon_image() {
  const platform::Rgba brand{0x4F, 0x46, 0xE5, 0xFF};
  platform::Image img = draw(32, brand, [](double x, double y) {
    // A rounded square with an "M" cut out of it.
    bool square = in_rect(x, y, 2, 4, 30, 28) || in_rect(x, y, 4, 2, 28, 30) ||
                  in_ring(x, y, 4, 4, 0, 2) || in_ring(x, y, 28, 4, 0, 2) ||
                  in_ring(x, y, 4, 28, 0, 2) || in_ring(x, y, 28, 28, 0, 2);
    bool stems = in_rect(x, y, 8, 8, 11, 24) || in_rect(x, y, 21, 8, 24, 24);
    // Two bands, each within 2 units horizontally of a line falling 8 across over 12 down from a
    // stem's inner top corner, form the middle of the M; at y 20 both lines give x = 16, where
    // they meet.
    bool v = y >= 8 && y < 20 &&
             (std::abs((x - 8) - (y - 8) * 8.0 / 12.0) < 2.0 ||
              std::abs((24 - x) - (y - 8) * 8.0 / 12.0) < 2.0);
    return square && !stems && !v;
  });
  return img;
}

platform::Image status_dot_image(platform::Rgba color) {
  return draw(16, color, [](double x, double y) { return std::hypot(x - 8, y - 8) <= 5.0; });
}

platform::Image glyph_image(Glyph glyph, platform::Rgba color) {
  return draw(16, color, glyph_shape(glyph));
}

}  // namespace movark::tray
