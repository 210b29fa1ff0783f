/*
 * Builds the 4 x 4 matrices for placing, viewing and projecting, and applies them to points.
 * Points are row vectors multiplied from the left, so translation sits in the fourth row and a
 * product applies its left factor first. The rotations and the projection take their sines and
 * cosines from SineCosine, which works in double and rounds to float only at the end.
 */
#include "platform/Matrix.h"

#include <cmath>

namespace vz {

TSineCosine SineCosine(float angle) {
  // Reduced to r = angle - n * pi/2 with |r| <= pi/4 (pi/2 split in two, so that n * the first
  // part is exact for every angle a float turn reaches), then Taylor series to the term past
  // double precision at pi/4.
  constexpr double kPiOver2High = 1.57079632673412561417;  // 33 bits of pi/2
  constexpr double kPiOver2Low = 6.07710050650619224932e-11;
  const double x = angle;
  const double n = std::nearbyint(x * (2 / 3.14159265358979323846));
  const double r = (x - n * kPiOver2High) - n * kPiOver2Low;
  const double r2 = r * r;
  // Starting from 0, the first pass only yields 1, so the highest powers kept are r^14 and r^15.
  double sine = 0, cosine = 0;
  for (int k = 16; k >= 2; k -= 2) {
    // Horner's rule from the smallest term up: 1 - r^2/2! + r^4/4! ... and r - r^3/3! + ...
    cosine = 1 - r2 / static_cast<double>(k * (k - 1)) * cosine;
    sine = 1 - r2 / static_cast<double>((k + 1) * k) * sine;
  }
  sine *= r;
  // The two low bits also pick the right quadrant for negative n: at -pi/2, n is -1 and the
  // quadrant 3, giving sine -1 and cosine 0.
  const auto quadrant = static_cast<long long>(n) & 3;
  const double s = quadrant == 0 ? sine : quadrant == 1 ? cosine : quadrant == 2 ? -sine : -cosine;
  const double c = quadrant == 0 ? cosine : quadrant == 1 ? -sine : quadrant == 2 ? -cosine : sine;
  return {static_cast<float>(s), static_cast<float>(c)};
}

TMatrix MatrixIdentity() {
  // Only the diagonal is set, so this relies on a new TMatrix being all zero.
  TMatrix m;
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

TMatrix MatrixTranslation(float x, float y, float z) {
  TMatrix m = MatrixIdentity();
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

TMatrix MatrixScaling(float s) { return MatrixScaling(s, s, s); }

TMatrix MatrixScaling(float sx, float sy, float sz) {
  TMatrix m;
  m._11 = sx;
  m._22 = sy;
  m._33 = sz;
  m._44 = 1;
  return m;
}

// A positive quarter turn takes +y to +z; about Y it takes +z to +x, and about Z +x to +y.
TMatrix MatrixRotationX(float angle) {
  const auto [s, c] = SineCosine(angle);
  TMatrix m = MatrixIdentity();
  m._22 = c;
  m._23 = s;
  m._32 = -s;
  m._33 = c;
  return m;
}

TMatrix MatrixRotationY(float angle) {
  const auto [s, c] = SineCosine(angle);
  TMatrix m = MatrixIdentity();
  m._11 = c;
  m._13 = -s;
  m._31 = s;
  m._33 = c;
  return m;
}

TMatrix MatrixRotationZ(float angle) {
  const auto [s, c] = SineCosine(angle);
  TMatrix m = MatrixIdentity();
  m._11 = c;
  m._12 = s;
  m._21 = -s;
  m._22 = c;
  return m;
}

TMatrix MatrixMultiply(const TMatrix& a, const TMatrix& b) {
  TMatrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.At(i, k) * b.At(k, j);
      r.At(i, j) = sum;
    }
  }
  return r;
}

namespace {

TVector3 Sub(TVector3 a, TVector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(TVector3 a, TVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TVector3 Cross(TVector3 a, TVector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
TVector3 Normalize(TVector3 v) {
  const float len = std::sqrt(Dot(v, v));
  // A zero vector comes back unchanged instead of being divided by zero.
  if (len == 0) return v;
  return {v.x / len, v.y / len, v.z / len};
}

}  // namespace

TMatrix MatrixLookAtLH(TVector3 eye, TVector3 at, TVector3 up) {
  const TVector3 zAxis = Normalize(Sub(at, eye));
  const TVector3 xAxis = Normalize(Cross(up, zAxis));
  // Already of unit length, as zAxis and xAxis are perpendicular unit vectors.
  const TVector3 yAxis = Cross(zAxis, xAxis);
  TMatrix m = MatrixIdentity();
  m._11 = xAxis.x;
  m._21 = xAxis.y;
  m._31 = xAxis.z;
  m._12 = yAxis.x;
  m._22 = yAxis.y;
  m._32 = yAxis.z;
  m._13 = zAxis.x;
  m._23 = zAxis.y;
  m._33 = zAxis.z;
  // Moves the eye to the origin: from (0, 0, -5) looking at the origin, _43 is 5, so the origin
  // lands at depth 5.
  m._41 = -Dot(xAxis, eye);
  m._42 = -Dot(yAxis, eye);
  m._43 = -Dot(zAxis, eye);
  return m;
}

TMatrix MatrixPerspectiveLH(float fov, float aspect, float nearPlane, float farPlane) {
  const auto [s, c] = SineCosine(fov / 2);
  const float h = c / s;
  // aspect is height over width, 0.75 for a 4:3 picture.
  const float w = aspect * h;
  // Depth runs from 0 at the near plane to 1 at the far one after the divide by w, which is z
  // here. With planes 1 and 101, q is 1.01: z = 101 gives (102.01 - 1.01) / 101 = 1.
  const float q = farPlane / (farPlane - nearPlane);
  TMatrix m;
  m._11 = w;
  m._22 = h;
  m._33 = q;
  m._34 = 1;
  m._43 = -q * nearPlane;
  return m;
}

// Takes w as 1 and ignores the fourth column, so no perspective divide happens.
TVector3 TransformPoint(TVector3 p, const TMatrix& m) {
  return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41,
          p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
          p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}

}  // namespace vz
