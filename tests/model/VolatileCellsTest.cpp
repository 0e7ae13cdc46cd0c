// Formulas that call RAND, NOW and their kin compute again after every change
// and when asked before a save, and the cells that read them follow.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "platform/Deferred.h"

namespace quadrell::test {
namespace {

struct VolatileCellsTest : ::testing::Test, ModelFixture {
  double NumberAt(int32_t row, int32_t column) { return At(row, column)->GetValue()->Number(); }
};

TEST_F(VolatileCellsTest, AChangeElsewhereDrawsAgainOnceTheEventIsDone) {
  At(1, 0)->SetInput(u"=RAND()");
  At(1, 1)->SetInput(u"=A1*2");
  double first = NumberAt(1, 0);
  EXPECT_DOUBLE_EQ(NumberAt(1, 1), first * 2);
  At(5, 5)->SetInput(u"7");  // a cell nothing reads
  EXPECT_DOUBLE_EQ(NumberAt(1, 0), first) << "drawn again only after the event";
  RunQueuedCalls();
  EXPECT_NE(NumberAt(1, 0), first);
  EXPECT_DOUBLE_EQ(NumberAt(1, 1), NumberAt(1, 0) * 2) << "a reader follows";
  // The draw itself is no change that asks for another one.
  double second = NumberAt(1, 0);
  RunQueuedCalls();
  EXPECT_DOUBLE_EQ(NumberAt(1, 0), second);
}

TEST_F(VolatileCellsTest, OnlyFormulasCallingThemAreListedAndLeaveWhenReplaced) {
  VolatileCells& cells = workbook.GetVolatileCells();
  At(1, 0)->SetInput(u"=SUM(1,RANDBETWEEN(1,1000000))");
  At(2, 0)->SetInput(u"=SUM(1,2)");
  At(3, 0)->SetInput(u"=IF(1,NOW(),0)");
  EXPECT_TRUE(cells.Holds(At(1, 0)));
  EXPECT_FALSE(cells.Holds(At(2, 0)));
  EXPECT_TRUE(cells.Holds(At(3, 0)));
  At(1, 0)->SetInput(u"5");
  At(3, 0)->SetInput(u"=1+1");
  EXPECT_TRUE(cells.Empty());
  At(5, 5)->SetInput(u"1");
  RunQueuedCalls();
  EXPECT_DOUBLE_EQ(NumberAt(1, 0), 5);
}

TEST_F(VolatileCellsTest, RecalculateBeforeSavingDrawsAgain) {
  At(1, 0)->SetInput(u"=RAND()");
  double first = NumberAt(1, 0);
  workbook.GetVolatileCells().Recalculate();
  EXPECT_NE(NumberAt(1, 0), first);
}

}  // namespace
}  // namespace quadrell::test
