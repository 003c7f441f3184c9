#include "rivers/clip.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>

namespace dr {

namespace {

// The largest lattice coordinate of the model's extent: 2^50.
constexpr int lattice_bits = 50;
// Coordinates beyond the frame's extent are clamped here, inside the
// clipper's range (about 4.6e18), so that no operation can fail.
constexpr double lattice_limit = 0x1p60;

ClipperLib::Paths to_paths(const clip_frame& f, const polygon& p) {
  ClipperLib::Paths paths;
  paths.reserve(p.size());
  for (const auto& contour : p) {
    ClipperLib::Path path;
    path.reserve(contour.size());
    for (const point2& v : contour) {
      path.emplace_back(f.to_lattice(v.x), f.to_lattice(v.y));
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

polygon to_polygon(const clip_frame& f, const ClipperLib::Paths& paths) {
  polygon p;
  p.reserve(paths.size());
  for (const auto& path : paths) {
    if (path.empty()) continue;
    std::vector<point2> contour;
    contour.reserve(path.size());
    for (const ClipperLib::IntPoint& v : path) {
      contour.push_back(point2{f.from_lattice(v.X), f.from_lattice(v.Y)});
    }
    p.push_back(std::move(contour));
  }
  return p;
}

polygon run(const clip_frame& f, ClipperLib::ClipType type, const polygon& subject,
            const polygon& clip) {
  ClipperLib::Clipper c;
  c.AddPaths(to_paths(f, subject), ClipperLib::ptSubject, true);
  c.AddPaths(to_paths(f, clip), ClipperLib::ptClip, true);
  ClipperLib::Paths result;
  c.Execute(type, result, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return to_polygon(f, result);
}

}  // namespace

clip_frame::clip_frame(double extent) {
  if (std::isfinite(extent) && extent > 0) {
    int exponent = 0;
    std::frexp(extent, &exponent);  // extent < 2^exponent
    // A vanishing extent keeps the scale finite (it then maps below 2^49).
    exponent = std::max(exponent, lattice_bits - 1000);
    scale_ = std::ldexp(1.0, lattice_bits - exponent);
    inverse_ = std::ldexp(1.0, exponent - lattice_bits);
  }
}

long long clip_frame::to_lattice(double v) const {
  double s = std::nearbyint(v * scale_);
  if (!(s > -lattice_limit)) s = -lattice_limit;  // also a value that is not a number
  if (s > lattice_limit) s = lattice_limit;
  return static_cast<long long>(s);
}

polygon polygon_union(const clip_frame& f, const polygon& subject, const polygon& clip) {
  return run(f, ClipperLib::ctUnion, subject, clip);
}

polygon polygon_intersection(const clip_frame& f, const polygon& subject, const polygon& clip) {
  return run(f, ClipperLib::ctIntersection, subject, clip);
}

polygon polygon_difference(const clip_frame& f, const polygon& subject, const polygon& clip) {
  return run(f, ClipperLib::ctDifference, subject, clip);
}

void release_polygon(polygon& p) { polygon().swap(p); }

}  // namespace dr
