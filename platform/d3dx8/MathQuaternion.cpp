// D3DX quaternions: products, conversions and spherical interpolation.
#include <d3dx8math.h>

#include <cmath>

namespace {

// Hamilton product a b (b applies first when rotating).
D3DXQUATERNION Hamilton(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
  return D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,  //
                        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,  //
                        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,  //
                        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// Below this distance from 1 of the cosine of the angle between the two, the sine in the
// interpolation weights gets too small to divide by: interpolate linearly instead.
constexpr FLOAT kSlerpLinearBelow = 1e-5f;

}  // namespace

D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) { return *this = Hamilton(q, *this); }
D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const { return Hamilton(q, *this); }

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* pOut) {
  *pOut = D3DXQUATERNION(0, 0, 0, 1);
  return pOut;
}

FLOAT D3DXQuaternionDot(const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2) {
  return pQ1->x * pQ2->x + pQ1->y * pQ2->y + pQ1->z * pQ2->z + pQ1->w * pQ2->w;
}

FLOAT D3DXQuaternionLength(const D3DXQUATERNION* pQ) { return std::sqrt(D3DXQuaternionDot(pQ, pQ)); }

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  const FLOAT len = D3DXQuaternionLength(pQ);
  *pOut = len == 0.0f ? D3DXQUATERNION(0, 0, 0, 0) : *pQ / len;
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  *pOut = D3DXQUATERNION(-pQ->x, -pQ->y, -pQ->z, pQ->w);
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  const FLOAT n = D3DXQuaternionDot(pQ, pQ);
  D3DXQUATERNION c;
  D3DXQuaternionConjugate(&c, pQ);
  *pOut = n == 0.0f ? D3DXQUATERNION(0, 0, 0, 0) : c / n;
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                       const D3DXQUATERNION* pQ2) {
  *pOut = Hamilton(*pQ2, *pQ1);
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, FLOAT angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, pV);
  const FLOAT s = std::sin(angle / 2.0f);
  *pOut = D3DXQUATERNION(v.x * s, v.y * s, v.z * s, std::cos(angle / 2.0f));
  return pOut;
}

// The largest of w, x, y, z is found first from the diagonal, so its square root is never of a
// number near zero.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM) {
  const D3DXMATRIX& m = *pM;
  const FLOAT trace = m._11 + m._22 + m._33;
  D3DXQUATERNION q;
  if (trace > 0.0f) {
    const FLOAT s = std::sqrt(trace + 1.0f) * 2.0f;  // 4 w
    q = D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, 0.25f * s);
  } else if (m._11 >= m._22 && m._11 >= m._33) {
    const FLOAT s = std::sqrt(1.0f + m._11 - m._22 - m._33) * 2.0f;  // 4 x
    q = D3DXQUATERNION(0.25f * s, (m._12 + m._21) / s, (m._31 + m._13) / s, (m._23 - m._32) / s);
  } else if (m._22 >= m._33) {
    const FLOAT s = std::sqrt(1.0f + m._22 - m._11 - m._33) * 2.0f;  // 4 y
    q = D3DXQUATERNION((m._12 + m._21) / s, 0.25f * s, (m._23 + m._32) / s, (m._31 - m._13) / s);
  } else {
    const FLOAT s = std::sqrt(1.0f + m._33 - m._11 - m._22) * 2.0f;  // 4 z
    q = D3DXQUATERNION((m._31 + m._13) / s, (m._23 + m._32) / s, 0.25f * s, (m._12 - m._21) / s);
  }
  *pOut = q;
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, FLOAT yaw, FLOAT pitch, FLOAT roll) {
  const D3DXVECTOR3 ax(1, 0, 0), ay(0, 1, 0), az(0, 0, 1);
  D3DXQUATERNION qr, qp, qy;
  D3DXQuaternionRotationAxis(&qr, &az, roll);
  D3DXQuaternionRotationAxis(&qp, &ax, pitch);
  D3DXQuaternionRotationAxis(&qy, &ay, yaw);
  // Roll first, then pitch, then yaw, as D3DXMatrixRotationYawPitchRoll.
  D3DXQuaternionMultiply(pOut, &qr, &qp);
  return D3DXQuaternionMultiply(pOut, pOut, &qy);
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                    const D3DXQUATERNION* pQ2, FLOAT t) {
  FLOAT cosAngle = D3DXQuaternionDot(pQ1, pQ2);
  FLOAT sign = 1.0f;
  if (cosAngle < 0.0f) {  // q and -q are the same rotation: take the nearer one
    cosAngle = -cosAngle;
    sign = -1.0f;
  }
  FLOAT w1 = 1.0f - t, w2 = t;
  if (1.0f - cosAngle > kSlerpLinearBelow) {
    const FLOAT angle = std::acos(cosAngle);
    const FLOAT sinAngle = std::sin(angle);
    w1 = std::sin((1.0f - t) * angle) / sinAngle;
    w2 = std::sin(t * angle) / sinAngle;
  }
  w2 *= sign;
  *pOut = D3DXQUATERNION(w1 * pQ1->x + w2 * pQ2->x, w1 * pQ1->y + w2 * pQ2->y, w1 * pQ1->z + w2 * pQ2->z,
                         w1 * pQ1->w + w2 * pQ2->w);
  return pOut;
}
