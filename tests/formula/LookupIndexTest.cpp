// The shared lookup index must find exactly what a scan finds, and must follow
// changes to the cells of the range it indexes.
#include <random>
#include <string>
#include <vector>

#include "formula/FormulaTestSupport.h"
#include "formula/functions/LookupIndex.h"

namespace quadrell {
namespace {

using test::FormulaFixture;
using test::Narrow;

std::string Describe(const Value* v) { return std::to_string(static_cast<int>(v->Kind())) + ":" + Narrow(v->Text()); }

// Random lines of duplicates, near-equal numbers, texts in both cases,
// booleans, blanks, errors and hyperlinks, sorted and not: every key the
// index answers gives the scan's position for every match type.
TEST(LookupIndexTest, FindsWhatAScanFinds) {
  std::mt19937 random(7);
  const std::vector<const Value*> pool = {
      NewNumber(1), NewNumber(2), NewNumber(2 + 2e-16), NewNumber(3), NewNumber(-1), NewNumber(0), NewNumber(1e300),
      NewText(u"apple"), NewText(u"Apple"), NewText(u"banana"), NewText(u"b"), NewText(u""), NewText(u"\u00c4pfel"),
      BooleanValue(true), BooleanValue(false), EmptyValue(), NewError(u"#N/A"), NewHyperlink(u"apple", u"x:y")};
  std::vector<const Value*> keys = pool;
  for (const char16_t* k : {u"APPLE", u"a", u"c", u"\u00e4pfel", u"zz"}) keys.push_back(NewText(k));
  for (double x : {2.5, 0.5, -5.0, 4.0, 2.0000000000000004}) keys.push_back(NewNumber(x));
  for (int round = 0; round < 60; ++round) {
    std::vector<const Value*> line(static_cast<size_t>(20 + random() % 60));
    for (const Value*& v : line) v = pool[random() % (round % 3 == 0 ? 7 : pool.size())];
    if (round % 4 == 1) {
      std::stable_sort(line.begin(), line.end(), [](const Value* a, const Value* b) {
        return a->IsNumeric() && b->IsNumeric() && a->Number() < b->Number();
      });
    }
    fn::LookupIndex index(line);
    for (const Value* key : keys) {
      for (int type : {0, 1, -1}) {
        std::optional<int64_t> found = index.Find(key, type);
        if (!found) continue;
        EXPECT_EQ(*found, fn::ScanPosition(key, line, type)) << "key " << Describe(key) << " type " << type
                                                               << " round " << round;
      }
    }
  }
}

// Many formulas looking into one range share its index; a changed key cell
// must be seen by every one of them at once.
TEST_F(FormulaFixture, SharedLookupIndexFollowsChanges) {
  for (int r = 1; r <= 40; ++r) Type(r, 0, Utf8ToUtf16(std::to_string(r * 10)));
  for (int r = 1; r <= 30; ++r) {
    Type(r, 2, u"=MATCH(" + Utf8ToUtf16(std::to_string(r * 10)) + u",$A$1:$A$40,0)");
  }
  Type(31, 2, u"=MATCH(999,$A$1:$A$40,0)");
  Type(32, 2, u"=MATCH(\"k\",$A$1:$A$40,0)");
  for (int r = 1; r <= 30; ++r) ASSERT_EQ(Narrow(At(r, 2)->GetText()), std::to_string(r)) << r;
  EXPECT_EQ(Narrow(At(31, 2)->GetText()), "#N/A");
  Type(5, 0, u"999");
  Type(20, 0, u"K");
  EXPECT_EQ(Narrow(At(5, 2)->GetText()), "#N/A");
  EXPECT_EQ(Narrow(At(31, 2)->GetText()), "5");
  EXPECT_EQ(Narrow(At(32, 2)->GetText()), "20");
  EXPECT_EQ(Narrow(At(6, 2)->GetText()), "6");
  Type(3, 0, u"200");  // a duplicate above the first one
  EXPECT_EQ(Narrow(At(20, 2)->GetText()), "3");
}

}  // namespace
}  // namespace quadrell
