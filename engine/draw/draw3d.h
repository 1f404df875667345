// The 3D state of the draw module: camera, projection and lights, shared by every mesh
// that DrawObj draws. Matrices are 4 x 4 doubles row by row, mapping column vectors.
#pragma once

namespace quarlo {

struct Draw3D {
  double viewMat[16];
  double projMat[16];
  double viewProjMat[16];  // projMat · viewMat
  double eyePos[4];        // x, y, z, 1
  double ambColor1[4];     // r, g, b, 0: light from above
  double ambColor2[4];     // r, g, b, 0: light from below
  double dirLightDir[4];   // toward the light: the negated unit direction, 0
  double dirLightColor[4];
  double pointLightPos[4][4];    // x, y, z, 0
  double pointLightColor[4][4];  // r, g, b, reach (0: off)
};

Draw3D& Scene3D();

// dst = a · b, summed in index order; dst may be a or b.
void MulMat(double* dst, const double* a, const double* b);

// The start values InitDraw gives the 3D state: a camera 800 units in front of the middle
// of the 1600 by 900 screen, a 45-degree field of view, dim ambient light and one white
// directional light from the lower left, on the camera's side.
void InitDraw3D();

}  // namespace quarlo
