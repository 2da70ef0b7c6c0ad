// Water courses: drawing the bands, and the editor's overlay of the selected course.
#include "BufferManager.h"
#include "SceneResources.h"
#include "TextureManager.h"
#include "WaterCourses.h"

namespace {

constexpr DWORD kSelectedMarker = 0xffff00ff;
constexpr DWORD kHandleMarker = 0xff00ffff;
constexpr DWORD kKnotMarker = 0xff00ff00;
constexpr DWORD kSceneAmbient = 0xff191919;

// The band shader's own constants: c20 the cosine series 1 - x^2/2 + 0.041 x^4 - 0.001388 x^6,
// c21 (pi, 1 / 2pi, 2pi) for wrapping angles, c22.x and c22.z the wave frequencies, c23.x and
// c23.y the wave heights. It also reads the frame's c1.x (the clock) and c4..c7.
void SetBandConstants(IDirect3DDevice8* device) {
  SetVertexConstant(device, 20, 1.0f, -0.5f, 0.041f, -0.001388f);
  SetVertexConstant(device, 21, 3.1415927f, 0.15915494f, 6.2831855f, 10.05f);
  SetVertexConstant(device, 22, 5.0f, 1.0f, 2.0f, 0.75f);
  SetVertexConstant(device, 23, 0.25f, 0.25f, 7.0f, 0.75f);
}

// What both drawings leave behind them.
void RestoreStates(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

bool Built(const WaterCourse& course) {
  return course.segmentCount >= 1 && course.stripPairCount >= 2 && course.stripBuffer != kNoBuffer;
}

}  // namespace

// The bands blend over the scene without writing depth; texture alpha times vertex alpha
// fades an open course's end.
void WaterCourses::Render(IDirect3DDevice8* device) {
  if (device == nullptr || g_waterCourseShader == 0) return;
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHAREF, 0);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  SetBandConstants(device);
  for (int i = 0; i < CoursesInUse(); ++i) {
    const WaterCourse& course = courses[i];
    if (!Built(course)) continue;
    g_textureManager.SetTexture(0, course.texture);
    g_bufferManager.BindVertexBuffer(0, course.stripBuffer);
    device->SetVertexShader(g_waterCourseShader);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, static_cast<UINT>(2 * course.stripPairCount - 2));
  }
  RestoreStates(device);
}

void WaterCourses::RenderWithEditor(IDirect3DDevice8* device) {
  if (device == nullptr) return;
  Render(device);
  device->SetVertexShader(kLitVertexFvf);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_AMBIENT, 0xffffffff);
  device->LightEnable(0, FALSE);
  const WaterCourse* course = SelectedCourse();
  if (editMode != 0 && course != nullptr) RenderEditorOverlay(device, *course);
  device->SetRenderState(D3DRS_AMBIENT, kSceneAmbient);
  device->LightEnable(0, TRUE);
  RestoreStates(device);
}

// The curve over everything, then the markers, lit by the ambient colour alone.
void WaterCourses::RenderEditorOverlay(IDirect3DDevice8* device, const WaterCourse& course) {
  if (Built(course) && course.lineBuffer != kNoBuffer) {
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTexture(0, nullptr);
    g_bufferManager.BindVertexBuffer(0, course.lineBuffer);
    device->DrawPrimitive(D3DPT_LINESTRIP, 0, static_cast<UINT>(CourseLineVertices(course.segmentCount) - 1));
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
  }
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  const int count = course.pointCount - (course.closed != 0 ? 1 : 0);  // the closing point is the first
  for (int j = 0; j < count && j < kMaxCoursePoints; ++j) {
    const bool selected = j == course.selectedPoint;
    device->SetRenderState(D3DRS_AMBIENT, selected ? kSelectedMarker : j % 3 != 0 ? kHandleMarker : kKnotMarker);
    const WaterCoursePoint& p = course.builtPoints[j];
    marker.SetPosition(p.x, p.y, p.z);
    if (selected) {
      marker.showAxes = 1;
      marker.highlightedAxis = highlightedAxis;
    }
    marker.Render(device);
    marker.showAxes = 0;
    marker.highlightedAxis = 0;
  }
}
