// The database functions of files: a list with labels, a field by label or
// number, and criteria ranges whose rows are alternatives and whose columns
// must all hold.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

std::string Text(const std::string& name, const std::string& text) {
  return "<c r=\"" + name + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}
std::string Num(const std::string& name, const std::string& number) {
  return "<c r=\"" + name + "\"><v>" + number + "</v></c>";
}

// The list A1:C5: Name, Age, Score; Davolio 30 10, Dav 40 20, Smith 50 "x",
// smith 20 TRUE. Criteria ranges beside it, two rows each: E Name "Dav"; F
// name "Smith"; G Age ">25"; H Bogus 5; I Age (nothing); L:M Name "Smith" or
// Age "<25"; N:O Age ">=30" and "<50"; P Name "S*h"; Q Name "<>Smith"; R Age 40.
std::string Inputs() {
  return "<row r=\"1\">" + Text("A1", "Name") + Text("B1", "Age") + Text("C1", "Score") + Text("E1", "Name") +
         Text("F1", "name") + Text("G1", "Age") + Text("H1", "Bogus") + Text("I1", "Age") + Text("L1", "Name") +
         Text("M1", "Age") + Text("N1", "Age") + Text("O1", "Age") + Text("P1", "Name") + Text("Q1", "Name") +
         Text("R1", "Age") + "</row>" +
         "<row r=\"2\">" + Text("A2", "Davolio") + Num("B2", "30") + Num("C2", "10") + Text("E2", "Dav") +
         Text("F2", "Smith") + Text("G2", "&gt;25") + Num("H2", "5") + Text("L2", "Smith") + Text("N2", "&gt;=30") +
         Text("O2", "&lt;50") + Text("P2", "S*h") + Text("Q2", "&lt;&gt;Smith") + Num("R2", "40") + "</row>" +
         "<row r=\"3\">" + Text("A3", "Dav") + Num("B3", "40") + Num("C3", "20") + Text("M3", "&lt;25") + "</row>" +
         "<row r=\"4\">" + Text("A4", "Smith") + Num("B4", "50") + Text("C4", "x") + "</row>" +
         "<row r=\"5\">" + Text("A5", "smith") + Num("B5", "20") + "<c r=\"C5\" t=\"b\"><v>1</v></c></row>";
}

TEST(FileDatabaseConformance, CriteriaAndFields) {
  CheckFileCases(
      {
          // A text criterion selects the texts that begin with it (Gnumeric
          // and the format's programs; LibreOffice matches whole cells).
          {"DSUM(A1:C5,&quot;Age&quot;,E1:E2)", "n:70"},
          {"DSUM(A1:C5,2,F1:F2)", "n:70"},  // labels and texts without regard to case
          {"DSUM(A1:C5,&quot;age&quot;,G1:G2)", "n:120"},
          {"DSUM(A1:C5,1.9,G1:G2)", "n:0"},  // the field is cut to 1: names add nothing
          {"DSUM(A1:C5,4,G1:G2)", "e:#VALUE!"},
          {"DSUM(A1:C5,&quot;Age&quot;,I1:I2)", "n:140"},  // an empty condition row takes every record
          {"DSUM(A1:C5,&quot;Age&quot;,L1:M3)", "n:70"},   // rows are alternatives
          {"DSUM(A1:C5,&quot;Age&quot;,N1:O2)", "n:70"},   // columns must all hold
          {"DSUM(A1:C5,&quot;Age&quot;,P1:P2)", "n:70"},
          {"DSUM(A1:C5,&quot;Age&quot;,Q1:Q2)", "n:70"},
          {"DSUM(A1:C5,&quot;Age&quot;,E1:G2)", "n:0"},
          {"DSUM(A1:C5,#N/A,I1:I2)", "e:#N/A"},
          {"DCOUNT(A1:C5,&quot;Score&quot;,G1:G2)", "n:2"},
          {"DCOUNTA(A1:C5,&quot;Score&quot;,G1:G2)", "n:3"},
          {"DCOUNT(A1:C5,&quot;Name&quot;,I1:I2)", "n:0"},
          {"DCOUNTA(A1:C5,&quot;Score&quot;,I1:I2)", "n:4"},
          // Whole columns: the empty rows below a criteria label select every record.
          {"DSUM(A1:C5,&quot;Age&quot;,I:I)", "n:140"},
          {"DSUM(A:C,&quot;Age&quot;,G1:G2)", "n:120"},
          {"DCOUNTA(A:C,&quot;Name&quot;,Q1:Q2)", "n:2"},
      },
      Inputs());
}

TEST(FileDatabaseConformance, Aggregates) {
  CheckFileCases(
      {
          {"DAVERAGE(A1:C5,&quot;Score&quot;,I1:I2)", "n:15"},  // numbers only (Gnumeric and the format)
          {"DAVERAGE(A1:C5,&quot;Age&quot;,R1:R2)", "n:40"},
          {"DMAX(A1:C5,&quot;Score&quot;,I1:I2)", "n:20"},
          {"DMIN(A1:C5,&quot;Age&quot;,I1:I2)", "n:20"},
          {"DPRODUCT(A1:C5,&quot;Age&quot;,F1:F2)", "n:1000"},
          {"DSTDEV(A1:C5,&quot;Age&quot;,I1:I2)", "n:12.9099444873581"},
          {"DSTDEVP(A1:C5,&quot;Age&quot;,N1:O2)", "n:5"},
          {"DVAR(A1:C5,&quot;Age&quot;,N1:O2)", "n:50"},
          {"DVARP(A1:C5,&quot;Age&quot;,I1:I2)", "n:125"},
          {"DGET(A1:C5,&quot;Name&quot;,R1:R2)", "s:Dav"},
          {"DGET(A1:C5,&quot;Score&quot;,R1:R2)", "n:20"},
          {"DGET(A1:C5,&quot;Age&quot;,F1:F2)", "e:#NUM!"},  // two records match
      },
      Inputs());
}

}  // namespace
}  // namespace quadrell::test
