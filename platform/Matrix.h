// 4 x 4 single-precision matrices in the Direct3D convention the game's algorithms are written
// in: elements _11 ... _44 row by row, row vectors (v' = v * M), the translation in the fourth
// row, and A * B applying A first, then B. The memory layout is the one OpenGL expects of a
// column-vector matrix, so a matrix uploads unchanged.
#pragma once

namespace vz {

struct TVector3 {
  float x = 0, y = 0, z = 0;
};

struct TMatrix {
  float _11 = 0, _12 = 0, _13 = 0, _14 = 0;
  float _21 = 0, _22 = 0, _23 = 0, _24 = 0;
  float _31 = 0, _32 = 0, _33 = 0, _34 = 0;
  float _41 = 0, _42 = 0, _43 = 0, _44 = 0;

  // Element (row r, column c), both 0-based.
  float& At(int r, int c) { return (&_11)[r * 4 + c]; }
  float At(int r, int c) const { return (&_11)[r * 4 + c]; }

  bool operator==(const TMatrix&) const = default;
};

static_assert(sizeof(TMatrix) == 64);

// The sine and cosine of a single-precision angle in radians, worked out in double precision
// with additions and multiplications only, then rounded to float: the same bits in every build
// and on every C library (whose own sin and cos may differ in the last bit), so that the turns the
// rules make are the same everywhere. Within one float rounding of the true value.
struct TSineCosine {
  float Sin = 0, Cos = 1;
};
TSineCosine SineCosine(float angle);

TMatrix MatrixIdentity();
TMatrix MatrixTranslation(float x, float y, float z);
TMatrix MatrixScaling(float s);
TMatrix MatrixScaling(float sx, float sy, float sz);
// Rotations by an angle in radians; positive angles turn +x towards +y about z, +y towards +z
// about x and +z towards +x about y.
TMatrix MatrixRotationX(float angle);
TMatrix MatrixRotationY(float angle);
TMatrix MatrixRotationZ(float angle);
// a * b: applies a first, then b.
TMatrix MatrixMultiply(const TMatrix& a, const TMatrix& b);
inline TMatrix operator*(const TMatrix& a, const TMatrix& b) { return MatrixMultiply(a, b); }

// Left-handed view matrix from eye towards at, with the given up direction.
TMatrix MatrixLookAtLH(TVector3 eye, TVector3 at, TVector3 up);
// Left-handed perspective projection with vertical field of view fov (radians). The horizontal
// scale is aspect times the vertical one (0.75 for a 4:3 view); depth maps near..far to 0..w.
TMatrix MatrixPerspectiveLH(float fov, float aspect, float nearPlane, float farPlane);

// The row vector (x, y, z, 1) times m, divided by nothing: the point's image under an affine m.
TVector3 TransformPoint(TVector3 p, const TMatrix& m);

}  // namespace vz
