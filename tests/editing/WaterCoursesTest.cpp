// Water courses: the file (round trip, broken files), the band and line geometry, point moves
// and widths, mouse editing, and the drawing on the headless device read from its trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BufferManager.h"
#include "DataReader.h"
#include "EditingFixtures.h"

namespace editing_test {
namespace {

// Samples taken along one segment. Neighbouring segments share a pair, so s whole segments give (N
// - 1) * s + 1 pairs; the expected 55 and 109 below follow from N = 55.
constexpr int N = kCourseSamplesPerSegment;

// Copies without a bounds check, so points must fit the course's fixed array. It sets no
// segmentCount, so the geometry tests get their pair counts from the point count alone.
WaterCourse CourseOf(const std::vector<WaterCoursePoint>& points, bool closed = false, float textureLength = 20) {
  WaterCourse course;
  course.pointCount = static_cast<uint16_t>(points.size());
  std::copy(points.begin(), points.end(), course.points);
  course.closed = closed ? 1 : 0;
  course.textureLength = textureLength;
  return course;
}

// A list of one course, selected, of these points.
std::unique_ptr<WaterCourses> OneCourse(const std::vector<WaterCoursePoint>& points, bool closed = false) {
  // On the heap because a WaterCourses holds its courses and their points in place. Only the list,
  // the selection and course 0 are filled in, with no file load and no device involved.
  auto courses = std::make_unique<WaterCourses>();
  courses->courseCount = 1;
  courses->selectedCourse = 0;
  courses->courses[0] = CourseOf(points, closed);
  return courses;
}

std::vector<LitVertex> Band(const WaterCourse& course, int* pairs) {
  // A segment needs four points and shares its end knot with the next, so (pointCount - 1) / 3
  // counts the whole ones: 4 to 6 points give 1, 7 give 2. The two extra vertices keep the vector
  // from being empty when there is no segment.
  std::vector<LitVertex> strip(static_cast<size_t>(CourseStripVertices((course.pointCount - 1) / 3, N)) + 2);
  *pairs = WriteCourseBand(course, N, strip.data());
  return strip;
}

// Seven points of a loop: two segments out along +x and back, the last point on the first.
std::vector<WaterCoursePoint> LoopPoints() {
  // Knots are points 0, 3 and 6, the rest are handles. Handles 1 and 5 both lie on the +x side of
  // the shared knot, at z = 5 and z = -5, so they start out of line and a swing of either one
  // shows.
  return {{0, 0, 0, 2}, {10, 0, 5, 0}, {20, 0, 5, 0}, {30, 0, 0, 3}, {20, 0, -5, 0}, {10, 0, -5, 0}, {0, 0, 0, 2}};
}

// Keeps the position alone. EXPECT_EQ on two of these compares x, y and z exactly, so tests that
// allow rounding go through Distance or EXPECT_NEAR instead.
D3DXVECTOR3 At(const LitVertex& v) { return D3DXVECTOR3(v.x, v.y, v.z); }
D3DXVECTOR3 At(const WaterCoursePoint& p) { return D3DXVECTOR3(p.x, p.y, p.z); }

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// --- The file ------------------------------------------------------------------------------

std::vector<CourseSpec> TwoCourses() {
  // The open course takes the defaults of CourseSpec, while the closed one sets its own texture,
  // length and flag, so a value read into the wrong course or field does not pass unseen.
  CourseSpec open{StraightPoints(4)};
  CourseSpec closed{LoopPoints(), "missing.tga", 12.5f, 1};
  return {open, closed};
}

TEST(WaterCourseFile, LoadsWhatSaveWritesByteForByte) {
  const std::vector<uint8_t> bytes = CourseFileBytes(TwoCourses());
  auto courses = std::make_unique<WaterCourses>();
  // A selection left from before the load; the load has to reset it to -1, since it may point past
  // the end of the new course.
  courses->courses[1].selectedPoint = 4;
  ASSERT_TRUE(LoadCourses(courses.get(), bytes));
  EXPECT_EQ(courses->courseCount, 2);
  EXPECT_EQ(courses->selectedCourse, 0);
  // A successful load asks for two rebuilds, which Update then counts down.
  EXPECT_EQ(courses->rebuildCount, 2);
  EXPECT_EQ(courses->courses[0].selectedPoint, -1);
  EXPECT_EQ(courses->courses[1].selectedPoint, -1);
  EXPECT_EQ(courses->courses[1].closed, 1);
  EXPECT_EQ(courses->courses[1].segmentCount, 2);
  EXPECT_EQ(courses->courses[1].textureLength, 12.5f);
  EXPECT_EQ(courses->courses[0].points[3].halfWidth, 5.0f);
  // No picture in any archive here: the course keeps its texture's name all the same.
  EXPECT_EQ(courses->courses[1].texture.textureId, -1);
  EXPECT_STREQ(courses->courses[1].texture.fileName, "missing.tga");
  // Rebuilding the file from the loaded courses and comparing bytes also covers the fields that
  // have no expectation of their own above.
  EXPECT_EQ(courses->FileBytes(), bytes);

  const std::string path = ::testing::TempDir() + "/courses.ewc";
  ASSERT_TRUE(courses->Save(path.c_str()));
  std::vector<uint8_t> saved;
  ASSERT_TRUE(ReadDataFile(path.c_str(), &saved));
  EXPECT_EQ(saved, bytes);
  auto again = std::make_unique<WaterCourses>();
  ASSERT_TRUE(again->Load(nullptr, path.c_str(), nullptr, 0));
  EXPECT_EQ(again->FileBytes(), bytes);
  // A file that cannot be opened fails the load and leaves the list as it was, which the byte
  // comparison after it shows.
  EXPECT_FALSE(again->Load(nullptr, "/nonexistent-folder/courses.ewc", nullptr, 0));
  EXPECT_EQ(again->FileBytes(), bytes);
  EXPECT_FALSE(again->Save("/nonexistent-folder/courses.ewc"));
}

TEST(WaterCourseFile, ReservedBytesAndOtherClosedValuesAreReadAsTheFormatSays) {
  CourseSpec course{StraightPoints(4)};
  course.reserved = 0xBEEF;
  // 1 means closed; the 2 used here is read as open. The reserved bytes are ignored on reading and
  // written back as zero, so the saved file equals the one built with both fields at 0, not the
  // one that was read.
  course.closed = 2;
  auto courses = std::make_unique<WaterCourses>();
  ASSERT_TRUE(LoadCourses(courses.get(), CourseFileBytes({course})));
  EXPECT_EQ(courses->courses[0].closed, 0);
  course.reserved = 0;
  course.closed = 0;
  EXPECT_EQ(courses->FileBytes(), CourseFileBytes({course}));
  // A count of zero is a valid file, unlike an empty one: the load succeeds, and with no course to
  // select the selection is -1.
  ASSERT_TRUE(LoadCourses(courses.get(), CourseFileBytes({})));
  EXPECT_EQ(courses->courseCount, 0);
  EXPECT_EQ(courses->selectedCourse, -1);
}

TEST(WaterCourseFile, BrokenFilesChangeNothing) {
  const std::vector<uint8_t> good = CourseFileBytes(TwoCourses());
  // Builds a file of one sound four-point course with a single thing changed, so that a refusal
  // can come from that change alone.
  auto spec = [](const std::function<void(CourseSpec&)>& change) {
    CourseSpec course{StraightPoints(4)};
    change(course);
    return CourseFileBytes({course});
  };
  std::vector<uint8_t> noNul = CourseFileBytes({});
  // Patches the low byte of the little-endian count from 0 to 1. The one course then announces a
  // name of four bytes, but three characters follow and the file ends.
  noNul[0] = 1;
  noNul.insert(noNul.end(), {4, 0, 0, 0, 'r', 'i', 'v'});
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  // The good file without its last byte. It holds two courses, so the first reads well and the
  // failure comes late; nothing of that first course may be kept.
  std::vector<uint8_t> cut = good;
  cut.pop_back();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The count cases sit one step past a limit, to catch a check that is off by one. NaN needs its
  // own case because every ordered comparison with it is false, so a plain test for length <= 0
  // would let it through.
  const Case cases[] = {
      {"empty", {}},
      {"negative count", {0xff, 0xff, 0xff, 0xff}},
      {"26 courses", CourseFileBytes(std::vector<CourseSpec>(26, CourseSpec{StraightPoints(1)}))},
      {"151 points", spec([](CourseSpec& c) { c.points = StraightPoints(151); })},
      {"a 56-character name", spec([](CourseSpec& c) { c.texture = std::string(56, 'n'); })},
      {"a name without its NUL", noNul},
      {"texture length 0", spec([](CourseSpec& c) { c.textureLength = 0; })},
      {"negative texture length", spec([](CourseSpec& c) { c.textureLength = -1; })},
      {"texture length NaN", spec([](CourseSpec& c) { c.textureLength = std::nanf(""); })},
      {"infinite texture length", spec([](CourseSpec& c) { c.textureLength = INFINITY; })},
      {"a point short", cut},
      {"a byte after the last course", trailing},
  };
  auto courses = std::make_unique<WaterCourses>();
  ASSERT_TRUE(LoadCourses(courses.get(), good));
  // The good load left selection 0 and two rebuilds pending. Moving both to other values first
  // makes a refused load that touches either of them visible.
  courses->selectedCourse = 1;
  courses->rebuildCount = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(LoadCourses(courses.get(), c.bytes));
    EXPECT_EQ(courses->FileBytes(), good);
    EXPECT_EQ(courses->selectedCourse, 1);
    EXPECT_EQ(courses->rebuildCount, 0);
  }
  // The other side of two limits: 55 characters and 150 points still load, where 56 and 151 were
  // refused above.
  EXPECT_TRUE(LoadCourses(courses.get(), spec([](CourseSpec& c) { c.texture = std::string(55, 'n'); })));
  EXPECT_TRUE(LoadCourses(courses.get(), spec([](CourseSpec& c) { c.points = StraightPoints(150); })));
}

// --- Geometry ------------------------------------------------------------------------------

TEST(WaterCourseGeometry, PairsAndLinesFollowTheWholeSegments) {
  struct Case {
    int points, segments, pairs;
  };
  // Points left over after the last whole segment add nothing: 5 and 6 points give the same 55
  // pairs as 4. Without a whole segment there are no pairs at all, not the single one that 54 * 0
  // + 1 would give.
  const Case cases[] = {{1, 0, 0}, {3, 0, 0}, {4, 1, 55}, {5, 1, 55}, {6, 1, 55}, {7, 2, 109}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    const WaterCourse course = CourseOf(StraightPoints(c.points));
    int pairs = -1;
    Band(course, &pairs);
    EXPECT_EQ(pairs, c.pairs);
    EXPECT_EQ(CourseLineVertices((c.points - 1) / 3), 58 * c.segments);
  }
  // The null buffer is part of the check: with fewer than two samples the call has to return
  // before it writes a vertex.
  EXPECT_EQ(WriteCourseBand(CourseOf(StraightPoints(4)), 1, nullptr), 0) << "fewer than two samples";

  const WaterCourse course = CourseOf(StraightPoints(7));
  std::vector<LitVertex> lines(static_cast<size_t>(CourseLineVertices(2)));
  WriteCourseLines(course, lines.data());
  for (int s = 0; s < 2; ++s) {
    // A segment takes 58 vertices of one line strip: slots 0 to 4 go out to the first handle and
    // back to the knot, 5 to 54 are the curve, and 55 to 57 go from the end knot to the second
    // handle and back. Returning to the knots keeps the strip unbroken from segment to segment.
    const LitVertex* v = &lines[static_cast<size_t>(58 * s)];
    const int expected[8] = {0, 1, 0, 0, 0, 3, 2, 3};  // points of the segment, in strip order
    const int slots[8] = {0, 1, 2, 3, 4, 55, 56, 57};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(At(v[slots[i]]), At(course.points[3 * s + expected[i]]));
      EXPECT_EQ(v[slots[i]].colour, 0xffffff00u);
    }
    EXPECT_EQ(At(v[5]), At(course.points[3 * s])) << "the curve starts on its first knot";
    EXPECT_EQ(At(v[54]), At(course.points[3 * s + 3])) << "and ends on the next";
    // Slot 30 lies inside the curve, which is white where the handle lines are yellow.
    EXPECT_EQ(v[30].colour, 0xffffffffu);
  }
}

TEST(WaterCourseGeometry, AnOpenBandWidensAlongTheCourseAndFadesOut) {
  const WaterCourse course = CourseOf(StraightPoints(7));  // half-widths 2 at knot 0, 5 at 3, 8 at 6
  int pairs = 0;
  const std::vector<LitVertex> strip = Band(course, &pairs);
  ASSERT_EQ(pairs, 109);
  auto pair = [&](int i) { return &strip[static_cast<size_t>(2 * i)]; };
  // The first pair stands on knot 0, one step's width along: 2 + 3 / 54 either side, flat.
  EXPECT_NEAR(pair(0)[0].x, 0.0f, 1e-6);
  EXPECT_NEAR(Distance(At(pair(0)[0]), At(pair(0)[1])), 2 * (2 + 3.0f / 54), 1e-4);
  EXPECT_EQ(pair(0)[0].y, 1.0f);
  EXPECT_EQ(pair(0)[1].y, 1.0f);
  EXPECT_EQ(pair(0)[0].v, 1.0f);
  EXPECT_EQ(pair(0)[1].v, 0.0f);
  // The width runs one step ahead of the position: pair 0 has the width of step 1 of 54, so pair
  // 53 already has that of step 54, the full half-width 5 of knot 3.
  EXPECT_NEAR(Distance(At(pair(53)[0]), At(pair(53)[1])), 2 * 5.0f, 1e-4) << "the last pair of segment 0";
  // The first segment is opaque, the last fades from 255 to 4, and the end pair is clear.
  EXPECT_EQ(pair(0)[0].colour, 0xffffffffu);
  EXPECT_EQ(pair(53)[1].colour, 0xffffffffu);
  EXPECT_EQ(pair(54)[0].colour, 0xffffffffu);
  // Pair 107 is step 53 of the 54 in the last segment, so 1 / 54 of the opacity is left: 255 / 54
  // is 4.7, cut to 4.
  EXPECT_EQ(pair(107)[0].colour, 0x04ffffffu);
  EXPECT_EQ(pair(108)[0].colour, 0x00ffffffu);
  EXPECT_EQ(pair(108)[1].colour, 0x00ffffffu);
  EXPECT_NEAR(pair(108)[0].x, 60.0f, 1e-4) << "the end pair stands on the last knot";
  EXPECT_NEAR(Distance(At(pair(108)[0]), At(pair(108)[1])), 2 * 8.0f, 1e-4);
  // u is the length so far over the texture length: 60 units over 20.
  EXPECT_EQ(pair(0)[0].u, 0.0f);
  EXPECT_NEAR(pair(108)[1].u, 3.0f, 1e-4);
}

TEST(WaterCourseGeometry, AClosedBandEndsExactlyOnItsFirstPair) {
  const WaterCourse course = CourseOf(LoopPoints(), true);
  int pairs = 0;
  const std::vector<LitVertex> strip = Band(course, &pairs);
  ASSERT_EQ(pairs, 109);
  const LitVertex* last = &strip[2 * 108];
  // Exact equality, not a tolerance: where the ends differ even by rounding, the loop would show a
  // crack at its seam.
  EXPECT_EQ(At(last[0]), At(strip[0]));
  EXPECT_EQ(At(last[1]), At(strip[1]));
  // A closed band has no end to fade out at, so its last segment stays as opaque as the first.
  for (int i = 0; i < 2 * pairs; ++i) ASSERT_EQ(strip[static_cast<size_t>(i)].colour, 0xffffffffu) << i;
  // The end pair shares the position of the first pair but not its u, which goes on growing;
  // copying the whole vertex would run the texture backwards over the last step.
  EXPECT_GT(last[0].u, 0.0f);
}

TEST(WaterCourseGeometry, CoincidentSamplesKeepThePreviousHeading) {
  // A segment of four points in one place, after one along +z: every step of the second has no
  // length, so its pairs keep the heading of the first segment's last step.
  const std::vector<WaterCoursePoint> points = {
      {0, 0, 0, 1}, {0, 0, 10, 0}, {0, 0, 20, 0}, {0, 0, 30, 1}, {0, 0, 30, 0}, {0, 0, 30, 0}, {0, 0, 30, 1}};
  int pairs = 0;
  const std::vector<LitVertex> strip = Band(CourseOf(points), &pairs);
  ASSERT_EQ(pairs, 109);
  // Dividing by the length of a zero step would give NaN or infinity, and one such vertex is
  // enough to spoil the triangles around it.
  for (int i = 0; i < 2 * pairs; ++i) {
    const LitVertex& v = strip[static_cast<size_t>(i)];
    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.z) && std::isfinite(v.u)) << "vertex " << i;
  }
  // Pair 60 lies in the collapsed second segment and pair 53 is the last of the first. Comparing
  // signed x also shows that the two sides of the strip have not changed places.
  EXPECT_NEAR(strip[2 * 60].x, strip[2 * 53].x, 1e-4) << "still across the course: x = +-1";
  EXPECT_NEAR(std::fabs(strip[2 * 60].x), 1.0f, 1e-4);
}

// --- Moving points and widths ----------------------------------------------------------------

struct MoveCase {
  const char* what;
  bool closed;
  // points is the length of an open course; a closed case takes the seven of LoopPoints whatever
  // it says.
  int points, selected;
  std::vector<int> moved;  // the points that move by the delta
};

TEST(WaterCourseEditing, KnotsCarryTheirHandles) {
  // A knot, whose index is a multiple of 3, takes the handles before and after it along. In a
  // loop, points 0 and 6 are one knot, so moving 0 also moves 6 and its handle 5. With 8 points,
  // point 7 belongs to no whole segment and stays behind when knot 6 moves.
  const MoveCase cases[] = {
      {"a middle knot", false, 7, 3, {2, 3, 4}},
      {"the first knot", false, 7, 0, {0, 1}},
      {"the last knot", false, 7, 6, {5, 6}},
      {"the last knot, with a trailing handle", false, 8, 6, {5, 6}},
      {"knot 0 of a loop", true, 7, 0, {0, 1, 5, 6}},
      {"a knot of a single point", false, 1, 0, {0}},
      {"no point", false, 7, -1, {}},
      {"a point beyond the course", false, 7, 7, {}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<WaterCoursePoint> start = c.closed ? LoopPoints() : StraightPoints(c.points);
    auto courses = OneCourse(start, c.closed);
    courses->courses[0].selectedPoint = c.selected;
    courses->MoveSelectedPoint(1, 2, 3);
    // The rebuild is asked for even in the last two cases, where no point moves.
    EXPECT_EQ(courses->rebuildCount, 2);
    // Runs over the whole array rather than the course's own points, so a write to an unused slot
    // shows too: those must still be zero.
    for (int j = 0; j < kMaxCoursePoints; ++j) {
      const bool moves = std::find(c.moved.begin(), c.moved.end(), j) != c.moved.end();
      const WaterCoursePoint want =
          j < static_cast<int>(start.size()) ? start[static_cast<size_t>(j)] : WaterCoursePoint{};
      const WaterCoursePoint& got = courses->courses[0].points[j];
      EXPECT_EQ(got.x, want.x + (moves ? 1 : 0)) << "point " << j;
      EXPECT_EQ(got.y, want.y + (moves ? 2 : 0)) << "point " << j;
      EXPECT_EQ(got.z, want.z + (moves ? 3 : 0)) << "point " << j;
    }
  }
}

// selected is the handle that is dragged, knot the one it belongs to, and partner the handle on
// the other side of that knot.
struct SwingCase {
  const char* what;
  bool closed;
  int selected, knot, partner;  // partner -1: nothing else moves
};

TEST(WaterCourseEditing, AMovedHandleSwingsItsPartnerIntoLineKeepingItsLength) {
  // Point 2 belongs to the knot after it and point 4 to the knot before it, so their partners are
  // two places away. Point 5 of the loop belongs to knot 6, which is knot 0 again, so its partner
  // is point 1. The ends of an open course have no second handle.
  const SwingCase cases[] = {
      {"in-handle of knot 3", false, 2, 3, 4},      {"out-handle of knot 3", false, 4, 3, 2},
      {"the loop's last in-handle", true, 5, 0, 1}, {"the loop's first out-handle", true, 1, 0, 5},
      {"an open course's first out-handle", false, 1, 0, -1},
      {"an open course's last in-handle", false, 5, 6, -1},
  };
  for (const SwingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<WaterCoursePoint> start = c.closed ? LoopPoints() : StraightPoints(7);
    auto courses = OneCourse(start, c.closed);
    WaterCourse& course = courses->courses[0];
    course.selectedPoint = c.selected;
    // Sideways to the course, so that the line really bends. Handle 2 goes from (20, 1, 0) to (20,
    // 5, 1); knot 3 stays at (30, 1, 0), and its partner, 10 away, swings from (40, 1, 0) to about
    // (39.2, -2.7, -0.9).
    courses->MoveSelectedPoint(0, 4, 1);
    const D3DXVECTOR3 knot = At(course.points[c.knot]), handle = At(course.points[c.selected]);
    for (int j = 0; j < 7; ++j) {
      // The knot is not skipped, so the loop also checks that dragging a handle leaves its knot in
      // place.
      if (j == c.selected || j == c.partner) continue;
      EXPECT_EQ(At(course.points[j]), At(start[static_cast<size_t>(j)])) << "point " << j;
    }
    if (c.partner < 0) continue;
    const D3DXVECTOR3 partner = At(course.points[c.partner]);
    // On the line from the handle through the knot, beyond the knot, as far from it as before.
    const D3DXVECTOR3 away = knot - handle, out = partner - knot;
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &away, &out);
    // A zero cross product puts the three points on one line, but would also hold with both
    // handles on the same side; the positive dot product after it rules that out.
    EXPECT_NEAR(Distance(cross, D3DXVECTOR3(0, 0, 0)), 0, 1e-3);
    EXPECT_GT(D3DXVec3Dot(&away, &out), 0);
    const float before = Distance(At(start[static_cast<size_t>(c.partner)]), At(start[static_cast<size_t>(c.knot)]));
    EXPECT_NEAR(Distance(partner, knot), before, 1e-4);
  }
}

TEST(WaterCourseEditing, MovesTouchOnlyPointsThatExist) {
  // A full course whose last point is a trailing handle: its partner would lie two past it.
  auto courses = OneCourse(StraightPoints(kMaxCoursePoints));
  WaterCourse& course = courses->courses[0];
  // Fills builtPoints with 7s so that a partner written outside the points shows up there.
  for (WaterCoursePoint& p : course.builtPoints) p = {7, 7, 7, 7};
  course.selectedPoint = kMaxCoursePoints - 1;
  courses->MoveSelectedPoint(1, 0, 0);
  EXPECT_EQ(course.points[kMaxCoursePoints - 1].x, 10.0f * (kMaxCoursePoints - 1) + 1);
  EXPECT_EQ(course.points[kMaxCoursePoints - 2].x, 10.0f * (kMaxCoursePoints - 2));
  for (const WaterCoursePoint& p : course.builtPoints) ASSERT_EQ(p.x, 7.0f);

  // A handle dragged onto its knot leaves its partner where it was.
  course = CourseOf(StraightPoints(7));
  course.selectedPoint = 2;
  // Moves handle 2 from x = 20 to x = 30, right onto knot 3. The handle then has no direction to
  // line the partner up with, and normalising a zero length would ruin the partner's position.
  courses->MoveSelectedPoint(10, 0, 0);
  EXPECT_EQ(At(course.points[4]), At(StraightPoints(7)[4]));
}

TEST(WaterCourseEditing, WidthsChangeAtKnotsAndNeverFallBelowATenth) {
  auto courses = OneCourse(StraightPoints(4));
  WaterCourse& course = courses->courses[0];
  struct Step {
    int selected;
    float delta, width;
  };
  // The steps run in order on the same course: knot 3 goes from 5 to 5.5, then stops at the floor
  // of 0.1. Point 1 is a handle and keeps its 3; with -1 there is no point, so that width is not
  // read.
  const Step steps[] = {{3, 0.5f, 5.5f}, {3, -100, 0.1f}, {1, 1, 3}, {-1, 1, 0}};
  for (const Step& s : steps) {
    course.selectedPoint = s.selected;
    courses->rebuildCount = 0;
    courses->AdjustSelectedWidth(s.delta);
    EXPECT_EQ(courses->rebuildCount, 2);
    if (s.selected >= 0) {
      EXPECT_EQ(course.points[s.selected].halfWidth, s.width) << "point " << s.selected;
    }
  }
  courses->selectedCourse = 3;  // no such course: only the rebuild is asked for
  courses->rebuildCount = 0;
  courses->AdjustSelectedWidth(1);
  courses->MoveSelectedPoint(1, 1, 1);
  EXPECT_EQ(courses->rebuildCount, 2);
}

TEST(WaterCourseEditing, MouseMotionMovesAlongTheAllowedAxes) {
  auto courses = OneCourse(StraightPoints(4));
  WaterCourse& course = courses->courses[0];
  course.selectedPoint = 1;
  // The axis switches and editWidth are set before edit mode is, so the first call shows that
  // editMode alone holds everything back.
  courses->moveX = courses->moveZ = 1;
  courses->editWidth = 1;
  courses->HandleMouse(nullptr, 4, 8, 0, 0, 0, 0, 0);
  EXPECT_EQ(At(course.points[1]), At(StraightPoints(4)[1])) << "nothing outside edit mode";
  courses->editMode = 1;
  // Motion counts a quarter of a unit per step: dx 4 adds 1 to both x and z, and dy 8 does nothing
  // while moveY is off.
  courses->HandleMouse(nullptr, 4, 8, 0, 0, 0, 0, 0);
  EXPECT_EQ(At(course.points[1]), D3DXVECTOR3(11, 1, 1)) << "x and z follow dx";
  courses->moveX = courses->moveZ = 0;
  courses->moveY = 1;
  // With only moveY on, dy -8 takes 2 off the height, from 1 to -1, and dx 4 is ignored.
  courses->HandleMouse(nullptr, 4, -8, 0, 0, 0, 0, 0);
  EXPECT_EQ(course.points[1].y, -1.0f);
  course.selectedPoint = 3;
  // The third motion value changes the width by 0.005 per step: 20 adds 0.1 to the 5 of knot 3.
  courses->HandleMouse(nullptr, 0, 0, 20, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(course.points[3].halfWidth, 5.1f);
}

// --- On the device -----------------------------------------------------------------------------

class WaterCoursesOnDevice : public EditingDeviceTest {
 protected:
  void SetUp() override {
    EditingDeviceTest::SetUp();
    courses_ = std::make_unique<WaterCourses>();
  }

  // CreateShader with an archive that holds the band shader (or not), then the courses.
  void Make(const std::vector<CourseSpec>& specs, bool withShader = true) {
    // Lives no longer than this call, so both the shader and the textures have to be fetched in
    // here; a later CreateShader finds no shader.
    sky_test::SceneArchive archive;
    if (withShader)
      archive.Add("shaders\\Ondrel.vsh", terrain_test::ReadSourceFile("media/archive453/shaders/Ondrel.vsh"));
    archive.Add("texture\\river.tga", sky_test::Tga(2, 2, [](int, int) { return 0x80ffffffu; }));
    archive.Install();
    // Has to come before the load, because it empties the course list.
    courses_->CreateShader(device_);
    ASSERT_TRUE(LoadCourses(courses_.get(), CourseFileBytes(specs)));
  }

  // The trace gives primitive type, first vertex and primitive count. Type 5 is a triangle strip,
  // used for the bands, and 3 a line strip, used for the editor's curve.
  std::vector<std::string> Draws(const std::vector<std::string>& lines) { return Only(lines, "DrawPrimitive "); }

  std::unique_ptr<WaterCourses> courses_;
};

TEST_F(WaterCoursesOnDevice, CreateShaderComesFirstAndEmptiesTheList) {
  Make({CourseSpec{StraightPoints(4)}});
  EXPECT_NE(g_waterCourseShader, 0u);
  EXPECT_EQ(courses_->samplesPerSegment, 55);
  EXPECT_GE(courses_->courses[0].texture.textureId, 0);
  courses_->editMode = 1;
  courses_->CreateShader(device_);  // a second call, after the load, drops the courses
  EXPECT_EQ(courses_->courseCount, 0);
  EXPECT_EQ(courses_->selectedCourse, -1);
  EXPECT_EQ(courses_->editMode, 0);
  EXPECT_EQ(g_waterCourseShader, 0u) << "the archive is gone";
}

TEST_F(WaterCoursesOnDevice, BandsDrawAsStripsOfTheirPairsAfterTwoRebuilds) {
  Make({CourseSpec{StraightPoints(4)}, CourseSpec{StraightPoints(2)}, CourseSpec{LoopPoints(), "river.tga", 5, 1}});
  size_t mark = TraceMark();
  courses_->Render(device_);
  EXPECT_TRUE(Draws(TraceSince(mark)).empty()) << "nothing is built before Update";
  // The load left two rebuilds pending and each Update works one off, so it takes both calls to
  // bring the count to 0.
  courses_->Update();
  courses_->Update();
  EXPECT_EQ(courses_->rebuildCount, 0);
  EXPECT_EQ(courses_->courses[0].stripPairCount, 55);
  EXPECT_EQ(courses_->courses[1].stripPairCount, 0);
  EXPECT_EQ(courses_->courses[2].stripPairCount, 109);
  mark = TraceMark();
  courses_->Update();  // nothing left to rebuild
  EXPECT_TRUE(Only(TraceSince(mark), "CreateVertexBuffer").empty());
  courses_->Render(device_);
  const std::vector<std::string> lines = TraceSince(mark);
  // A strip of p pairs has 2 * p vertices and so 2 * p - 2 triangles: 55 pairs give 108, 109 give
  // 216. The two-point course has no pairs and gets no draw call.
  EXPECT_EQ(Draws(lines), (std::vector<std::string>{"DrawPrimitive 5 0 108", "DrawPrimitive 5 0 216"}));
  EXPECT_EQ(Only(lines, "SetVertexShaderConstant").size(), 4u);
  char shader[32];
  std::snprintf(shader, sizeof shader, "SetVertexShader 0x%x", g_waterCourseShader);
  EXPECT_EQ(Only(lines, shader).size(), 2u);
  // The state left for whatever draws next: alpha test and blending off, destination blend at one,
  // lighting and depth writes on.
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"SetRenderState 15 0", "SetRenderState 27 0", "SetRenderState 20 2",
                                            "SetRenderState 137 1", "SetRenderState 14 1"}));
}

TEST_F(WaterCoursesOnDevice, WithoutTheShaderNoBandIsDrawn) {
  Make({CourseSpec{StraightPoints(4)}}, false);
  EXPECT_EQ(g_waterCourseShader, 0u);
  courses_->Update();
  const size_t mark = TraceMark();
  courses_->Render(device_);
  // The whole trace is empty, not just the draws: without the shader, Render returns before it
  // changes any device state.
  EXPECT_TRUE(TraceSince(mark).empty());
}

TEST_F(WaterCoursesOnDevice, ReloadsKeepEachCoursesBufferIds) {
  Make({CourseSpec{StraightPoints(4)}, CourseSpec{StraightPoints(7)}});
  courses_->Update();
  const BufferId strip = courses_->courses[0].stripBuffer, lines = courses_->courses[1].lineBuffer;
  // Rebuilding has to refill the buffer ids a slot already owns. Taking new ones at every load
  // would make this count grow through the three rounds below.
  const int used = g_bufferManager.vbCount;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(LoadCourses(courses_.get(), CourseFileBytes({CourseSpec{StraightPoints(7)}})));
    courses_->Update();
  }
  EXPECT_EQ(courses_->courses[0].stripBuffer, strip);
  EXPECT_EQ(g_bufferManager.vbCount, used);
  // Slot 1 has no course after the reloads: its buffer is released, while the id it was registered
  // under stays in the table.
  EXPECT_EQ(g_bufferManager.vertexBuffers[lines].buffer, nullptr) << "the unused slot's buffers are given back";
}

TEST_F(WaterCoursesOnDevice, TheEditorDrawsTheCurveAndColoursEachMarker) {
  Make({CourseSpec{StraightPoints(4)}, CourseSpec{LoopPoints(), "river.tga", 5, 1}});
  courses_->Update();
  courses_->courses[0].selectedPoint = 1;
  size_t mark = TraceMark();
  courses_->RenderWithEditor(device_);
  std::vector<std::string> lines = TraceSince(mark);
  EXPECT_EQ(Only(lines, "DrawPrimitive 3").size(), 0u) << "not in edit mode";
  EXPECT_EQ(lines.back(), "SetRenderState 14 1");

  courses_->editMode = 1;
  mark = TraceMark();
  courses_->RenderWithEditor(device_);
  lines = TraceSince(mark);
  EXPECT_EQ(Only(lines, "DrawPrimitive 3"), (std::vector<std::string>{"DrawPrimitive 3 0 57"}));
  // State 139 is the ambient colour. White comes first, then one colour per marker: green for
  // knots 0 and 3, magenta for the selected point 1, cyan for handle 2. The dark grey 0xff191919
  // at the end is the ambient light left for the rest of the scene.
  const std::vector<std::string> ambient = {"SetRenderState 139 4294967295", "SetRenderState 139 4278255360",
                                            "SetRenderState 139 4294902015", "SetRenderState 139 4278255615",
                                            "SetRenderState 139 4278255360", "SetRenderState 139 4279834905"};
  EXPECT_EQ(Only(lines, "SetRenderState 139 "), ambient);
  EXPECT_EQ(Only(lines, "LightEnable"), (std::vector<std::string>{"LightEnable 0 0", "LightEnable 0 1"}));

  courses_->selectedCourse = 1;  // a loop of seven points shows six markers
  mark = TraceMark();
  courses_->RenderWithEditor(device_);
  lines = TraceSince(mark);
  // Two segments of 58 vertices in one strip make 116 vertices and so 115 lines.
  EXPECT_EQ(Only(lines, "DrawPrimitive 3"), (std::vector<std::string>{"DrawPrimitive 3 0 115"}));
  // White, six markers and the closing grey. The seventh point lies on the first and gets no
  // marker of its own.
  EXPECT_EQ(Only(lines, "SetRenderState 139 ").size(), 8u);
}

TEST_F(WaterCoursesOnDevice, AClickSelectsTheLastPointUnderTheCursor) {
  // Points 1 and 2 in one place; the loop's closing point lies on its first.
  std::vector<WaterCoursePoint> points = StraightPoints(4);
  points[2] = points[1];
  Make({CourseSpec{points}, CourseSpec{LoopPoints(), "river.tga", 5, 1}});
  courses_->Update();
  courses_->editMode = 1;
  LookDown(device_, 0, 100, 0);
  WaterCourse& open = courses_->courses[0];
  // The camera is at height 100 and the straight points lie at y = 1, hence the distance of 99;
  // the loop lies at y = 0 and uses 100. Points 1 and 2 are both hit here, and the later one wins.
  courses_->HandleMouse(device_, 0, 0, 0, 1, 0, MouseX(10, 99), MouseY(0, 99));
  EXPECT_EQ(open.selectedPoint, 2);
  // A click that hits no point clears the selection rather than keeping the old one.
  courses_->HandleMouse(device_, 0, 0, 0, 1, 0, MouseX(40, 99), MouseY(40, 99));
  EXPECT_EQ(open.selectedPoint, -1);
  courses_->selectedCourse = 1;
  // Points 0 and 6 are both under the cursor, yet 0 is chosen: the closing point of a loop is left
  // out of picking, or the last-hit rule would select 6.
  courses_->HandleMouse(device_, 0, 0, 0, 1, 0, MouseX(0, 100), MouseY(0, 100));
  EXPECT_EQ(courses_->courses[1].selectedPoint, 0);
}

}  // namespace
}  // namespace editing_test
