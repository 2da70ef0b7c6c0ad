// Feeds one input to the water-course file reader as a host hands it a buffer. A file that is
// accepted must write back into bytes that load into the same courses; each course's band and
// lines are built into memory of the sizes the buffers get, and a few of its points are moved
// and widened.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "WaterCourses.h"

namespace {

uint8_t* Copy(const uint8_t* data, size_t size) {
  auto* copy = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
  if (size != 0) std::memcpy(copy, data, size);
  return copy;
}

void BuildIntoMemory(const WaterCourse& course) {
  const int segments = (course.pointCount - 1) / 3;
  if (segments < 1) return;
  std::vector<LitVertex> lines(static_cast<size_t>(CourseLineVertices(segments)));
  std::vector<LitVertex> strip(static_cast<size_t>(CourseStripVertices(segments, kCourseSamplesPerSegment)));
  WriteCourseLines(course, lines.data());
  const int pairs = WriteCourseBand(course, kCourseSamplesPerSegment, strip.data());
  if (pairs != (kCourseSamplesPerSegment - 1) * segments + 1) std::abort();
}

// Every point selected in turn (and one beyond the course) is moved and widened.
void EditPoints(WaterCourses* courses, int index) {
  courses->selectedCourse = index;
  WaterCourse& course = courses->courses[index];
  for (int s = -1; s <= course.pointCount; ++s) {
    course.selectedPoint = s;
    courses->MoveSelectedPoint(0.25f, -0.5f, 1.0f);
    courses->AdjustSelectedWidth(-0.05f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  auto courses = std::make_unique<WaterCourses>();
  if (!courses->Load(nullptr, nullptr, Copy(data, size), static_cast<uint32_t>(size))) return 0;
  if (courses->courseCount < 0 || courses->courseCount > kMaxWaterCourses) std::abort();

  const std::vector<uint8_t> written = courses->FileBytes();
  auto again = std::make_unique<WaterCourses>();
  if (!again->Load(nullptr, nullptr, Copy(written.data(), written.size()), static_cast<uint32_t>(written.size())))
    std::abort();
  if (again->FileBytes() != written) std::abort();

  courses->samplesPerSegment = kCourseSamplesPerSegment;
  for (int i = 0; i < courses->courseCount; ++i) {
    BuildIntoMemory(courses->courses[i]);
    EditPoints(courses.get(), i);
  }
  courses->Update();  // no device: nothing is built, nothing is touched
  return 0;
}
