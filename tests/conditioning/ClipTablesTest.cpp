/*
 * Compares the clip tables with breakpoints written out here, so that an altered entry shows up as
 * a failure naming its index. Each table is flattened by tableCase into a TableCase, which pairs
 * pointers to the real entries with the expected count, offset and scale. The parameterised test
 * then runs once per case. It checks the three header values first, then either walks the
 * breakpoint list, testing the listed entries closely and those between them against a straight
 * line, or hands over to an exponential rule when there is no list.
 */
#include "dsp/ClipTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Lists of these must have strictly rising indexes, start at 0 and end at the table's last entry;
// the test uses the indexes directly to read the table.
struct Point {
  int index;
  double magnitude;
};

// Breakpoints of each curve (entry index, magnitude to six decimals).
const std::vector<Point> tavik = {
    {0, 0},         {1, 0.003518},  {30, 0.207537}, {56, 0.390339}, {63, 0.439125}, {67, 0.466415},
    {70, 0.486192}, {72, 0.498822}, {74, 0.510828}, {75, 0.516549}, {76, 0.522058}, {77, 0.527341},
    {78, 0.532388}, {79, 0.537193}, {80, 0.541754}, {81, 0.546073}, {82, 0.550155}, {83, 0.554009},
    {84, 0.557644}, {86, 0.564306}, {88, 0.570240}, {90, 0.575543}, {92, 0.580305}, {94, 0.584605},
    {97, 0.590328}, {99, 0.593737}};

// The one list here that does not start at zero magnitude. Points are dense from 59 to 76, where
// the slope drops quickly, and sparse on the nearly straight stretch from 0 to 34.
const std::vector<Point> borgul = {
    {0, 0.005482},  {34, 0.378255}, {50, 0.553584}, {54, 0.597132}, {57, 0.629255}, {59, 0.650016},
    {60, 0.660052}, {61, 0.669767}, {62, 0.679087}, {63, 0.687938}, {64, 0.696258}, {65, 0.704006},
    {66, 0.711163}, {67, 0.717735}, {68, 0.723745}, {69, 0.729233}, {70, 0.734243}, {71, 0.738822},
    {72, 0.743017}, {73, 0.746871}, {74, 0.750423}, {75, 0.753707}, {76, 0.756754}, {78, 0.762237},
    {80, 0.767048}, {82, 0.771315}, {85, 0.776907}, {88, 0.781741}, {91, 0.785984}, {95, 0.790927},
    {99, 0.795235}};

// The slope falls and then rises again: about 0.0297 for the first step, 0.0013 per entry between
// 46 and 66, and 0.0091 for the last. Both ends therefore need a point at nearly every entry.
const std::vector<Point> halverdun = {
    {0, 0},         {1, 0.029660},  {2, 0.059867},  {4, 0.121308},  {5, 0.151467},  {6, 0.179391},
    {7, 0.203113},  {8, 0.221812},  {9, 0.236185},  {10, 0.247394}, {11, 0.256393}, {12, 0.263833},
    {13, 0.270143}, {14, 0.275609}, {15, 0.280428}, {16, 0.284736}, {17, 0.288636}, {18, 0.292201},
    {19, 0.295487}, {21, 0.301392}, {23, 0.306605}, {25, 0.311295}, {28, 0.317593}, {31, 0.323232},
    {35, 0.330021}, {40, 0.337696}, {46, 0.346154}, {66, 0.372684}, {72, 0.381241}, {76, 0.387437},
    {80, 0.394245}, {83, 0.399929}, {86, 0.406323}, {88, 0.411131}, {90, 0.416541}, {91, 0.419538},
    {92, 0.422782}, {93, 0.426325}, {94, 0.430239}, {95, 0.434625}, {96, 0.439631}, {97, 0.445487},
    {98, 0.452580}, {99, 0.461636}};

// Not monotonic: the magnitude peaks at entry 79 with 0.651980 and sinks slowly to 0.641992 at
// entry 199.
const std::vector<Point> mosselNegative = {
    {0, 0},         {1, 0.002003},  {2, 0.007755},   {3, 0.016513},  {4, 0.027675},  {5, 0.040752},
    {6, 0.055345},  {7, 0.071125},  {8, 0.087820},   {9, 0.105202},  {10, 0.123076}, {12, 0.159642},
    {14, 0.196363}, {15, 0.214464}, {16, 0.232231},  {17, 0.249546}, {18, 0.266295}, {19, 0.282366},
    {20, 0.297663}, {21, 0.312111}, {22, 0.325666},  {23, 0.338328}, {24, 0.350147}, {25, 0.361214},
    {26, 0.371655}, {27, 0.381601}, {28, 0.391179},  {30, 0.409629}, {33, 0.436446}, {37, 0.471565},
    {41, 0.506051}, {44, 0.531277}, {47, 0.555753},  {49, 0.571577}, {51, 0.586964}, {53, 0.601883},
    {55, 0.616301}, {56, 0.623274}, {57, 0.629936},  {58, 0.635863}, {59, 0.640434}, {60, 0.643550},
    {61, 0.645637}, {62, 0.647090}, {63, 0.648148},  {65, 0.649567}, {68, 0.650771}, {72, 0.651561},
    {79, 0.651980}, {91, 0.651634}, {117, 0.649651}, {199, 0.641992}};

// Rises to 0.748632 at entry 34, dips to 0.726377 at 39, climbs to 0.844872 at 89 and then sinks.
// The dip is part of the expected curve, so do not smooth it out.
const std::vector<Point> mosselPositive = {
    {0, 0},         {1, 0.002005},  {2, 0.007773},  {3, 0.016587},   {4, 0.027887},  {5, 0.041237},
    {6, 0.056299},  {7, 0.072812},  {8, 0.090573},  {9, 0.109426},   {10, 0.129249}, {11, 0.149948},
    {12, 0.171449}, {13, 0.193695}, {14, 0.216638}, {15, 0.240243},  {16, 0.264477}, {17, 0.289314},
    {18, 0.314732}, {19, 0.340709}, {20, 0.367224}, {21, 0.394255},  {22, 0.421782}, {23, 0.449779},
    {24, 0.478219}, {25, 0.507072}, {26, 0.536299}, {27, 0.565854},  {29, 0.625706}, {31, 0.685915},
    {32, 0.715755}, {33, 0.743117}, {34, 0.748632}, {35, 0.739205},  {36, 0.733322}, {37, 0.729085},
    {38, 0.727007}, {39, 0.726377}, {40, 0.727184}, {41, 0.729061},  {42, 0.731890}, {43, 0.735443},
    {44, 0.739595}, {45, 0.744192}, {46, 0.749129}, {48, 0.759610},  {52, 0.780966}, {54, 0.791019},
    {55, 0.795770}, {56, 0.800305}, {57, 0.804609}, {58, 0.808669},  {59, 0.812475}, {60, 0.816022},
    {61, 0.819308}, {62, 0.822333}, {63, 0.825100}, {64, 0.827617},  {65, 0.829891}, {66, 0.831933},
    {67, 0.833756}, {69, 0.836798}, {71, 0.839138}, {73, 0.840900},  {76, 0.842711}, {79, 0.843808},
    {83, 0.844568}, {89, 0.844872}, {99, 0.844427}, {123, 0.842087}, {199, 0.833333}};

// Jumps from 0 to its largest value in a single step and decays from there. Entries 0 and 1 are
// both listed, so no straight line is drawn across the jump.
const std::vector<Point> krevoNegative = {
    {0, 0},          {1, 0.364705},   {2, 0.359419},   {3, 0.354580},   {4, 0.350226},
    {5, 0.346273},   {6, 0.342643},   {7, 0.339270},   {9, 0.333095},   {11, 0.327453},
    {14, 0.319616},  {18, 0.309864},  {23, 0.298342},  {29, 0.285185},  {36, 0.270589},
    {43, 0.256729},  {50, 0.243560},  {57, 0.231047},  {65, 0.217507},  {73, 0.204735},
    {81, 0.192687},  {89, 0.181321},  {98, 0.169303},  {107, 0.158049}, {116, 0.147511},
    {126, 0.136585}, {136, 0.126429}, {146, 0.116987}, {157, 0.107368}, {168, 0.098491},
    {180, 0.089588}, {192, 0.081432}, {199, 0.076994}};

// Carries no table size in its type, so tables of 100 and 200 entries can share one suite. The
// entries and breakpoints are borrowed, and must outlive the tests.
struct TableCase {
  std::string name;
  const float* entries;
  int count;
  float offset;
  float scale;
  const std::vector<Point>* breakpoints;  // null: the KREVO positive rule applies
  int expectedCount;
  float expectedOffset;  // nearest floats to the decimal values
  float expectedScale;
};

// GoogleTest finds this overload by argument type and prints the name in place of the struct's raw
// bytes.
void PrintTo(const TableCase& c, std::ostream* os) {
  *os << c.name;
}

template <int N>
TableCase tableCase(std::string name, const ClipTable<N>& table, const std::vector<Point>* points,
                    int count, float offset, float scale) {
  // Positional, in the order the fields are declared. Offset and scale are both float, so swapping
  // them, or reordering the fields, would still compile and compare the wrong values.
  return {std::move(name),
          table.entries.data(),
          table.count,
          table.offset,
          table.scale,
          points,
          count,
          offset,
          scale};
}

class EveryTable : public testing::TestWithParam<TableCase> {};

// The last argument turns each case's name into the test's suffix; GoogleTest requires these names
// to be unique and made of characters valid in an identifier.
INSTANTIATE_TEST_SUITE_P(
    ClipTables, EveryTable,
    testing::Values(
        tableCase("Tavik", kTavikTable, &tavik, 100, 0.0f, 54.379f),
        tableCase("Borgul", kBorgulTable, &borgul, 100, 0.005f, 101.97f),
        tableCase("Halverdun", kHalverdunTable, &halverdun, 100, 0.0f, 101.97f),
        tableCase("MosselNegative", kMosselNegativeTable, &mosselNegative, 200, 0.0f, 142.143f),
        tableCase("MosselPositive", kMosselPositiveTable, &mosselPositive, 200, 0.0f, 142.143f),
        tableCase("KrevoNegative", kKrevoNegativeTable, &krevoNegative, 200, 0.0f, 142.143f),
        tableCase("KrevoPositive", kKrevoPositiveTable, nullptr, 200, 0.0f, 142.143f)),
    [](const testing::TestParamInfo<TableCase>& param) { return param.param.name; });

// Entry 0 is 0; entry k >= 1 is 0.03810688 * 0.99281914^k rounded to float.
void expectKrevoPositiveRule(const TableCase& c) {
  EXPECT_EQ(c.entries[0], 0.0f);
  // Starts at 1 because the formula would give 0.03810688 at k = 0, not the 0 that the table holds
  // there.
  for (int k = 1; k < c.count; ++k) {
    const float expected =
        static_cast<float>(0.03810688 * std::pow(0.99281914, static_cast<double>(k)));
    EXPECT_FLOAT_EQ(c.entries[k], expected) << "entry " << k;
  }
  // Fixed values for both ends, independent of the formula: 0.03810688 * 0.99281914 is 0.037833.
  // They also catch a mistyped constant in the rule above.
  EXPECT_NEAR(c.entries[1], 0.037833, 1e-6);
  EXPECT_NEAR(c.entries[199], 0.009082, 1e-6);
}

TEST_P(EveryTable, EntriesFollowTheBreakpoints) {
  const TableCase& c = GetParam();
  EXPECT_EQ(c.count, c.expectedCount);
  EXPECT_EQ(c.offset, c.expectedOffset);
  EXPECT_EQ(c.scale, c.expectedScale);
  if (c.breakpoints == nullptr) {
    expectKrevoPositiveRule(c);
    return;
  }
  const std::vector<Point>& points = *c.breakpoints;
  ASSERT_EQ(points.front().index, 0);
  // Fatal, unlike the checks before it: a list reaching past the table would make the loop read
  // out of bounds, and one stopping short would leave the tail untested.
  ASSERT_EQ(points.back().index, c.count - 1);
  for (std::size_t b = 0; b + 1 < points.size(); ++b) {
    const Point from = points[b];
    const Point to = points[b + 1];
    EXPECT_NEAR(c.entries[from.index], from.magnitude, 1e-6) << "entry " << from.index;
    // Visits only entries strictly between two points, so neighbours such as 74 and 75 give no
    // iterations.
    for (int k = from.index + 1; k < to.index; ++k) {
      // Linear interpolation in double. For Tavik entry 2, between points 1 and 30, it gives
      // 0.003518 + 0.204019 * 1 / 29 = 0.010553.
      const double line = from.magnitude + (to.magnitude - from.magnitude) * (k - from.index) /
                                               (to.index - from.index);
      // Looser than the 1e-6 used at the points themselves, because the line only approximates the
      // curve between them.
      EXPECT_NEAR(c.entries[k], line, 1e-4) << "entry " << k;
    }
  }
  // The loop tests the start of each segment, which leaves out the final point.
  EXPECT_NEAR(c.entries[c.count - 1], points.back().magnitude, 1e-6) << "last entry";
}

}  // namespace
