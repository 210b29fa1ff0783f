#include "platform/Matrix.h"

#include <cmath>

namespace vz {

TMatrix MatrixIdentity() {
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

TMatrix MatrixRotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  TMatrix m = MatrixIdentity();
  m._22 = c;
  m._23 = s;
  m._32 = -s;
  m._33 = c;
  return m;
}

TMatrix MatrixRotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  TMatrix m = MatrixIdentity();
  m._11 = c;
  m._13 = -s;
  m._31 = s;
  m._33 = c;
  return m;
}

TMatrix MatrixRotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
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
  if (len == 0) return v;
  return {v.x / len, v.y / len, v.z / len};
}

}  // namespace

TMatrix MatrixLookAtLH(TVector3 eye, TVector3 at, TVector3 up) {
  const TVector3 zAxis = Normalize(Sub(at, eye));
  const TVector3 xAxis = Normalize(Cross(up, zAxis));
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
  m._41 = -Dot(xAxis, eye);
  m._42 = -Dot(yAxis, eye);
  m._43 = -Dot(zAxis, eye);
  return m;
}

TMatrix MatrixPerspectiveLH(float fov, float aspect, float nearPlane, float farPlane) {
  const float h = std::cos(fov / 2) / std::sin(fov / 2);
  const float w = aspect * h;
  const float q = farPlane / (farPlane - nearPlane);
  TMatrix m;
  m._11 = w;
  m._22 = h;
  m._33 = q;
  m._34 = 1;
  m._43 = -q * nearPlane;
  return m;
}

TVector3 TransformPoint(TVector3 p, const TMatrix& m) {
  return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41,
          p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
          p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}

}  // namespace vz
