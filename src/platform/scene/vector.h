/*
 * Plain float vectors and colours passed by value, with just the arithmetic shown here. A default
 * vector is the origin and a default colour is opaque black.
 */
#pragma once
#include <cmath>

namespace platform {

struct TVector3f {
  float x = 0, y = 0, z = 0;
};

struct TColor4f {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const TColor4f&) const = default;
};

inline TVector3f operator+(TVector3f a, TVector3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline TVector3f operator-(TVector3f a, TVector3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline TVector3f operator*(float s, TVector3f v) { return {s * v.x, s * v.y, s * v.z}; }
inline float dot(TVector3f a, TVector3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters: (1,0,0) with (0,1,0) gives (0,0,1), and swapping the arguments flips the sign.
inline TVector3f cross(TVector3f a, TVector3f b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(TVector3f v) { return std::sqrt(dot(v, v)); }

}  // namespace platform
