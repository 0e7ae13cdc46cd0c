// A typed formula that computes as in other spreadsheet programs is written
// with the file's names and read back to the same value.
#include <gtest/gtest.h>

#include "FileConformance.h"

namespace quadrell {
namespace {

TEST(TypedFormulaSaveTest, FileMeaningFormulasAreWrittenWithTheFileNames) {
  auto book = std::make_unique<Workbook>(u"w", nullptr);
  Sheet* s = book->GetSheet(0);
  s->GetCellDirect(1, 0)->SetInput(u"a", u"en");
  s->GetCellDirect(1, 1)->SetInput(u"1", u"en");
  s->GetCellDirect(2, 0)->SetInput(u"b", u"en");
  s->GetCellDirect(2, 1)->SetInput(u"2", u"en");
  s->GetCellDirect(1, 2)->SetInput(u"=SVERWEIS(\"b\";A1:B2;2;FALSCH)*1,5", u"de");
  s->GetCellDirect(2, 2)->SetInput(u"=VLOOKUP(\"a\",A1:B2,2,FALSE)", u"en");
  EXPECT_EQ(s->GetCellText(1, 2), u"3");
  EXPECT_EQ(s->GetCellText(2, 2), u"1");

  std::string saved, reason, sheetXml;
  ASSERT_TRUE(SaveXlsxToMemory(*book, saved, &reason)) << reason;
  auto reader = PackageReader::OpenMemory(saved);
  ASSERT_TRUE(reader);
  while (reader->Next()) {
    if (reader->Name() == "xl/worksheets/sheet1.xml") {
      ASSERT_TRUE(reader->Read(sheetXml));
    }
  }
  test::SavedCell first = test::FindSavedCell(sheetXml, "C1");
  EXPECT_EQ(test::XmlUnescaped(first.formula), "VLOOKUP(\"b\",A1:B2,2,FALSE)*1.5");
  EXPECT_EQ(first.value, "3");
  EXPECT_EQ(test::XmlUnescaped(test::FindSavedCell(sheetXml, "C2").formula), "VLOOKUP(\"a\",A1:B2,2,FALSE)");

  auto again = LoadXlsxFromMemory(saved, nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetSheet(0)->GetCellText(1, 2), u"3");
  EXPECT_EQ(again->GetSheet(0)->GetCellText(2, 2), u"1");
}

}  // namespace
}  // namespace quadrell
