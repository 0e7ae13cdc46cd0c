// quadrell-convert on XLSX and PDF files, run as a user would.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "TestSupport.h"
#include "loadsave/Container.h"
#include "platform/Files.h"

namespace quadrell {
namespace {

using Result = test::CommandResult;

// Runs the converter through a shell with stderr merged into stdout, so that output holds every
// message the tests search for.
Result Convert(const std::string& arguments) {
  return test::RunCommand(std::string(QUADRELL_CONVERT) + " " + arguments + " 2>&1");
}

// Single quotes keep the shell from splitting a path that has spaces in it.
std::string Quote(const std::string& path) { return "'" + path + "'"; }
// Builds a quoted path to a file in the test data folder.
std::string Data(const std::string& name) { return Quote(std::string(QUADRELL_TEST_DATA) + "/" + name); }

TEST(ConvertFiles, XlsxToCsvXlsxAndPdf) {
  test::TempFolder folder;
  Result csv = Convert(Data("peer_openpyxl.xlsx") + " " + Quote(folder.File("out.csv")));
  EXPECT_EQ(csv.status, 0) << csv.output;
  std::string text = ReadWholeFile(folder.File("out.csv")).value_or("");
  // rfind with a start of 0 only tests for a prefix. The first row must begin with these three
  // fields, written with ';' between fields and a decimal comma.
  EXPECT_EQ(text.rfind("42;3,25;text from openpyxl;", 0), 0u) << text;
  EXPECT_NE(text.find("1.2.2020"), std::string::npos);

  // Through our own XLSX and back: the same CSV.
  ASSERT_EQ(Convert(Data("peer_openpyxl.xlsx") + " " + Quote(folder.File("again.xlsx"))).status, 0);
  // The XLSX written by the converter is read back in and converted to CSV a second time.
  ASSERT_EQ(Convert(Quote(folder.File("again.xlsx")) + " " + Quote(folder.File("again.csv"))).status, 0);
  // The round trip through the converter's own XLSX must give the same CSV, byte for byte.
  EXPECT_EQ(ReadWholeFile(folder.File("again.csv")).value_or("-"), text);

  // The second sheet as PDF.
  Result pdf = Convert("--sheet 2 " + Data("peer_openpyxl.xlsx") + " " + Quote(folder.File("second.PDF")));
  EXPECT_EQ(pdf.status, 0) << pdf.output;
  std::string file = ReadWholeFile(folder.File("second.PDF")).value_or("");
  // The file must begin with the PDF header, and only the second sheet's text may appear in it as
  // a parenthesised string.
  EXPECT_EQ(file.rfind("%PDF-1.4", 0), 0u);
  EXPECT_NE(file.find("(on the second sheet)"), std::string::npos);
  EXPECT_EQ(file.find("(text from openpyxl)"), std::string::npos);
}

TEST(ConvertFiles, WhatIsNoWorkbookFailsAndLeavesTheOutput) {
  test::TempFolder folder;
  // A plain text file and a package holding only a word-processing part both carry the .xlsx
  // extension, and neither one is a workbook.
  ASSERT_TRUE(WriteFileAtomically(folder.File("text.xlsx"), "just text\n"));
  PackageWriter writer;
  ASSERT_TRUE(writer.AddMember("word/document.xml", "<w:document/>"));
  ASSERT_TRUE(writer.WriteFile(folder.File("document.xlsx")));
  ASSERT_TRUE(WriteFileAtomically(folder.File("old.csv"), "old contents"));
  for (const char* input : {"text.xlsx", "document.xlsx"}) {
    Result r = Convert(Quote(folder.File(input)) + " " + Quote(folder.File("old.csv")));
    // A file that cannot be opened gives status 1 and leaves the existing output with its old
    // contents.
    EXPECT_EQ(r.status, 1) << input;
    EXPECT_NE(r.output.find("Cannot open the file."), std::string::npos) << r.output;
    EXPECT_EQ(ReadWholeFile(folder.File("old.csv")).value_or(""), "old contents");
  }
  Result missing = Convert(Quote(folder.File("missing.xlsx")) + " " + Quote(folder.File("x.csv")));
  EXPECT_EQ(missing.status, 1);
  // The message for a missing input names that file.
  EXPECT_NE(missing.output.find("missing.xlsx"), std::string::npos);
  // PDF is written only.
  ASSERT_TRUE(WriteFileAtomically(folder.File("in.pdf"), "%PDF-1.4\n"));
  // PDF is accepted only as an output; as an input it fails.
  EXPECT_EQ(Convert(Quote(folder.File("in.pdf")) + " " + Quote(folder.File("x.csv"))).status, 1);
  // A PDF that cannot be written reports the export's message.
  Result unwritable = Convert(Data("peer_openpyxl.xlsx") + " " + Quote(folder.File("no/folder/out.pdf")));
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.output.find("Beim Speichern ist ein Fehler aufgetreten."), std::string::npos) << unwritable.output;
}

// What a damaged package still holds is written when asked for; the status and
// one line say what was left out.
TEST(ConvertFiles, ADamagedWorkbookIsWrittenAsReadAndTheLossReported) {
  test::TempFolder folder;
  PackageWriter writer;
  // The package has no xl/_rels/workbook.xml.rels, and the sheet's relations part below has no
  // closing tag. Both of them show up in the loss report.
  std::string workbook = "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"Kept\" r:id=\"rId1\"/></sheets></workbook>";
  ASSERT_TRUE(writer.AddMember("xl/workbook.xml", workbook));
  ASSERT_TRUE(writer.AddMember("xl/worksheets/sheet1.xml",
                               "<worksheet xmlns:r=\"urn:r\"><sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c>"
                               "<c r=\"B1\" t=\"s\"><v>0</v></c></row></sheetData><drawing r:id=\"rId1\"/></worksheet>"));
  ASSERT_TRUE(writer.AddMember("xl/worksheets/_rels/sheet1.xml.rels",
                               "<Relationships><Relationship Id=\"rId1\" Target=\"../drawings/drawing1.xml\"/>"));
  // Shared string 0 supplies the text of B1.
  ASSERT_TRUE(writer.AddMember("xl/sharedStrings.xml", "<sst><si><t>text</t></si></sst>"));
  ASSERT_TRUE(writer.WriteFile(folder.File("damaged.xlsx")));
  // Without --keep-partial nothing is written.
  Result refused = Convert(Quote(folder.File("damaged.xlsx")) + " " + Quote(folder.File("out.csv")));
  EXPECT_EQ(refused.status, 1);
  EXPECT_FALSE(ReadWholeFile(folder.File("out.csv")).has_value());
  // With --keep-partial, the converter writes what it read and marks the loss with status 3.
  Result r = Convert("--keep-partial " + Quote(folder.File("damaged.xlsx")) + " " + Quote(folder.File("out.csv")));
  EXPECT_EQ(r.status, 3);
  // The report is exactly one line: its only newline is its last character.
  EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
  EXPECT_NE(r.output.find("damaged.xlsx: The file is damaged or incomplete"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("xl/worksheets/_rels/sheet1.xml.rels"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("xl/_rels/workbook.xml.rels"), std::string::npos) << r.output;
  // The values that were read survive: 7, and shared string 0, in one CRLF-terminated row.
  EXPECT_EQ(ReadWholeFile(folder.File("out.csv")).value_or(""), "7;text\r\n");
}

}  // namespace
}  // namespace quadrell
