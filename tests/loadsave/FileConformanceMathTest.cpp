// The math and trigonometry functions of files, computed from a file with the
// meaning the file gives them and written back as read. Expectations are
// those of LibreOffice and Gnumeric where they agree with the format's
// definitions; where they part, the comment says which reading is kept.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

// A1:A3 0.5, -3, 2.5; B1:B3 "text", TRUE, #N/A; C1:C4 4, 6, 3, 1; D1:D4 2, 3, 5, "x".
const std::string kInputs =
    "<row r=\"1\"><c r=\"A1\"><v>0.5</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>text</t></is></c><c r=\"C1\"><v>4</v></c><c r=\"D1\"><v>2</v></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>-3</v></c><c r=\"B2\" t=\"b\"><v>1</v></c><c r=\"C2\"><v>6</v></c><c r=\"D2\"><v>3</v></c></row>"
    "<row r=\"3\"><c r=\"A3\"><v>2.5</v></c><c r=\"B3\" t=\"e\"><v>#N/A</v></c><c r=\"C3\"><v>3</v></c><c r=\"D3\"><v>5</v></c></row>"
    "<row r=\"4\"><c r=\"C4\"><v>1</v></c><c r=\"D4\" t=\"inlineStr\"><is><t>x</t></is></c></row>";

TEST(FileConformanceMath, Trigonometry) {
  CheckFileCases(
      {
          {"SIN(1)", "n:0.841470984807897"},
          {"SIN(-PI()/6)", "n:-0.5"},
          {"SIN(TRUE)", "n:0.841470984807897"},
          {"SIN(&quot;0.5&quot;)", "n:0.479425538604203"},
          {"SIN(&quot;x&quot;)", "e:#VALUE!"},
          {"SIN(#N/A)", "e:#N/A"},
          {"SIN(A1)", "n:0.479425538604203"},
          {"COS(A4)", "n:1"},  // an empty cell is 0
          {"TAN(0.5)", "n:0.546302489843791"},
          {"ASIN(0.5)", "n:0.523598775598299"},
          {"ASIN(1.5)", "e:#NUM!"},
          {"ACOS(-1)", "n:3.14159265358979"},
          {"ACOS(2)", "e:#NUM!"},
          {"ATAN(1)", "n:0.785398163397448"},
          {"ATAN2(-1,0)", "n:3.14159265358979"},
          {"ATAN2(0,-1)", "n:-1.5707963267949"},
          {"ATAN2(0,0)", "e:#DIV/0!"},  // Gnumeric; LibreOffice gives 0
          {"ATAN2(#DIV/0!,1)", "e:#DIV/0!"},
          {"SINH(1)", "n:1.1752011936438"},
          {"SINH(1000)", "e:#NUM!"},
          {"COSH(-2)", "n:3.76219569108363"},
          {"TANH(0.5)", "n:0.46211715726001"},
          {"ASINH(-2)", "n:-1.44363547517881"},
          {"ACOSH(1)", "n:0"},
          {"ACOSH(0.5)", "e:#NUM!"},
          {"ATANH(0.5)", "n:0.549306144334055"},
          {"ATANH(1)", "e:#NUM!"},
          {"_xlfn.COT(1)", "n:0.642092615934331"},
          {"_xlfn.COTH(2)", "n:1.03731472072755"},
          {"_xlfn.ACOT(-1)", "n:2.35619449019235"},  // from 0 to pi, as LibreOffice
          {"_xlfn.ACOTH(3)", "n:0.346573590279973"},
          {"_xlfn.ACOTH(0.5)", "e:#NUM!"},
          {"_xlfn.SEC(1)", "n:1.85081571768093"},
          {"_xlfn.SECH(1000)", "n:0"},
          {"_xlfn.CSC(1)", "n:1.18839510577812"},
          {"_xlfn.CSCH(1)", "n:0.850918128239322"},
          {"DEGREES(PI())", "n:180"},
          {"DEGREES(&quot;1&quot;)", "n:57.2957795130823"},
          {"RADIANS(270)", "n:4.71238898038469"},
          {"RADIANS(B1)", "e:#VALUE!"},  // a text in a cell holds no number
      },
      kInputs);
}

// The poles of the reciprocal functions: the format's definitions divide by
// zero there (LibreOffice and Gnumeric give #NUM!).
TEST(FileConformanceMath, ReciprocalPolesDivideByZero) {
  CheckFileCases({
      {"_xlfn.COT(0)", "e:#DIV/0!"},
      {"_xlfn.COTH(0)", "e:#DIV/0!"},
      {"_xlfn.CSC(0)", "e:#DIV/0!"},
      {"_xlfn.CSCH(0)", "e:#DIV/0!"},
  });
}

TEST(FileConformanceMath, WholeNumbers) {
  CheckFileCases(
      {
          {"FACT(5.9)", "n:120"},
          {"FACT(0)", "n:1"},
          {"FACT(-1)", "e:#NUM!"},
          {"FACT(171)", "e:#NUM!"},
          {"FACT(&quot;3&quot;)", "n:6"},
          {"FACTDOUBLE(7)", "n:105"},
          {"FACTDOUBLE(6)", "n:48"},
          {"FACTDOUBLE(-1)", "e:#NUM!"},
          {"COMBIN(10.7,3.2)", "n:120"},
          {"COMBIN(3,4)", "e:#NUM!"},
          {"COMBIN(-1,0)", "e:#NUM!"},
          {"COMBIN(60,30)", "n:118264581564861424"},
          {"_xlfn.COMBINA(4,3)", "n:20"},
          {"_xlfn.COMBINA(5,0)", "n:1"},
          {"_xlfn.COMBINA(0,1)", "e:#NUM!"},
          {"_xlfn.COMBINA(-1,2)", "e:#NUM!"},
          {"PERMUT(100,3)", "n:970200"},
          {"PERMUT(3,4)", "e:#NUM!"},
          {"PERMUT(0,0)", "n:1"},
          {"_xlfn.PERMUTATIONA(3,2)", "n:9"},
          {"_xlfn.PERMUTATIONA(2,-1)", "e:#NUM!"},
          {"MULTINOMIAL(2,3,4)", "n:1260"},
          {"MULTINOMIAL(C1:C4)", "n:840840"},
          {"MULTINOMIAL(1.5,2)", "n:3"},
          {"MULTINOMIAL(-1,2)", "e:#NUM!"},
          {"GCD(24,36)", "n:12"},
          {"GCD(5,0)", "n:5"},
          {"GCD(7.9,21)", "n:7"},
          {"GCD(C1:C3)", "n:1"},
          {"GCD(-2,4)", "e:#NUM!"},
          {"LCM(4,6)", "n:12"},
          {"LCM(C1:C4,5)", "n:60"},
          {"LCM(-1,2)", "e:#NUM!"},
          {"QUOTIENT(-7,2)", "n:-3"},
          {"QUOTIENT(7,0)", "e:#DIV/0!"},  // Gnumeric
          {"QUOTIENT(&quot;x&quot;,1)", "e:#VALUE!"},
          {"EVEN(1.5)", "n:2"},
          {"EVEN(3)", "n:4"},
          {"EVEN(-1)", "n:-2"},
          {"EVEN(0)", "n:0"},
          {"EVEN(B3)", "e:#N/A"},
          {"_xlfn.BASE(7,2)", "s:111"},
          {"_xlfn.BASE(100,16,4)", "s:0064"},
          {"_xlfn.BASE(255,36)", "s:73"},
          {"_xlfn.BASE(5.9,2)", "s:101"},
          {"_xlfn.BASE(0,2)", "s:0"},
          {"_xlfn.BASE(-1,2)", "e:#NUM!"},
          {"_xlfn.BASE(5,1)", "e:#NUM!"},
          {"_xlfn.BASE(5,37)", "e:#NUM!"},
          {"_xlfn.DECIMAL(&quot;FF&quot;,16)", "n:255"},
          {"_xlfn.DECIMAL(&quot;zz&quot;,36)", "n:1295"},
          {"_xlfn.DECIMAL(111,2)", "n:7"},
          {"_xlfn.DECIMAL(&quot;&quot;,10)", "n:0"},
          {"_xlfn.DECIMAL(&quot;12&quot;,2)", "e:#NUM!"},
          {"_xlfn.DECIMAL(&quot;10&quot;,37)", "e:#NUM!"},
      },
      kInputs);
}

TEST(FileConformanceMath, RootsLogarithmsAndPowers) {
  CheckFileCases(
      {
          {"SQRT(16)", "n:4"},
          {"SQRT(-1)", "e:#NUM!"},
          {"SQRT(&quot;x&quot;)", "e:#VALUE!"},
          {"SQRT(#N/A)", "e:#N/A"},
          {"SQRTPI(2)", "n:2.506628274631"},
          {"SQRTPI(-1)", "e:#NUM!"},
          {"SIGN(-0.1)", "n:-1"},
          {"SIGN(0)", "n:0"},
          {"SIGN(&quot;x&quot;)", "e:#VALUE!"},
          {"SIGN(&quot;-3&quot;)", "n:-1"},
          {"EXP(1)", "n:2.71828182845905"},
          {"EXP(1000)", "e:#NUM!"},
          {"LN(0)", "e:#NUM!"},
          {"LN(EXP(2))", "n:2"},
          {"LOG(8,2)", "n:3"},
          {"LOG(100)", "n:2"},
          {"LOG(10,0)", "e:#NUM!"},
          {"LOG(-1)", "e:#NUM!"},
          {"LOG10(0.001)", "n:-3"},
          {"LOG10(0)", "e:#NUM!"},
          {"MOD(-3,2)", "n:1"},
          {"MOD(3,-2)", "n:-1"},
          {"MOD(5,0)", "e:#DIV/0!"},
          {"POWER(2,10)", "n:1024"},
          {"POWER(0,0)", "e:#NUM!"},  // Gnumeric; LibreOffice gives 1
          {"POWER(-8,1/3)", "e:#NUM!"},  // Gnumeric: no real root through a fraction
          {"POWER(&quot;x&quot;,2)", "e:#VALUE!"},
          {"PRODUCT(C1:C4)", "n:72"},
          {"PRODUCT(A1:B3)", "e:#N/A"},
          {"PI()", "n:3.14159265358979"},
      },
      kInputs);
}

TEST(FileConformanceMath, RoundingToDigitsAndMultiples) {
  CheckFileCases(
      {
          {"ROUND(-2.5,0)", "n:-3"},
          {"ROUND(2.675,2)", "n:2.68"},
          {"ROUND(1.005,2)", "n:1.01"},
          {"ROUND(1234.5678,-2)", "n:1200"},
          {"ROUND(1.5,400)", "n:1.5"},
          {"ROUND(&quot;x&quot;,1)", "e:#VALUE!"},
          {"ROUNDUP(-3.2,0)", "n:-4"},
          {"ROUNDUP(31415.92654,-2)", "n:31500"},
          {"ROUNDUP(0.1+0.2,1)", "n:0.3"},
          {"ROUNDDOWN(-3.9,0)", "n:-3"},
          {"ROUNDDOWN(3.14159,3)", "n:3.141"},
          {"TRUNC(-8.9)", "n:-8"},
          {"TRUNC(1234,-2)", "n:1200"},
          {"FLOOR(-2.5,-2)", "n:-2"},
          {"FLOOR(2.5,-2)", "e:#NUM!"},
          {"FLOOR(0.3,0.1)", "n:0.3"},
          {"FLOOR(5,0)", "e:#DIV/0!"},  // Gnumeric
          {"FLOOR(0,0)", "n:0"},
          {"FLOOR(&quot;x&quot;,1)", "e:#VALUE!"},
          {"CEILING(-2.5,-2)", "n:-4"},
          {"CEILING(2.5,-2)", "e:#NUM!"},
          {"CEILING(0.7,0.1)", "n:0.7"},
          {"CEILING(5,0)", "n:0"},
          {"_xlfn.FLOOR.MATH(24.3,5)", "n:20"},
          {"_xlfn.FLOOR.MATH(6.7)", "n:6"},
          {"_xlfn.FLOOR.MATH(-8.1,2)", "n:-10"},
          {"_xlfn.FLOOR.MATH(-5.5,2,-1)", "n:-4"},
          {"_xlfn.FLOOR.MATH(-5.5,-2)", "n:-6"},
          {"_xlfn.FLOOR.MATH(5,0)", "n:0"},
          {"_xlfn.CEILING.MATH(24.3,5)", "n:25"},
          {"_xlfn.CEILING.MATH(-8.1,2)", "n:-8"},
          {"_xlfn.CEILING.MATH(-5.5,2,-1)", "n:-6"},
          {"_xlfn.CEILING.MATH(0.3,0.1)", "n:0.3"},
          {"_xlfn.FLOOR.PRECISE(-3.2,-1)", "n:-4"},
          {"_xlfn.FLOOR.PRECISE(3.2)", "n:3"},
          {"_xlfn.FLOOR.PRECISE(3.2,0)", "n:0"},
          {"_xlfn.CEILING.PRECISE(-4.3,-2)", "n:-4"},
          {"_xlfn.CEILING.PRECISE(4.3,-2)", "n:6"},
          // ISO.CEILING rounds as CEILING.PRECISE.
          {"_xlfn.ISO.CEILING(-4.6,2)", "n:-4"},
          {"_xlfn.ISO.CEILING(4.1)", "n:5"},
          {"_xlfn.ISO.CEILING(&quot;x&quot;)", "e:#VALUE!"},
          // ECMA.CEILING rounds as CEILING (neither program knows the name).
          {"_xlfn.ECMA.CEILING(4.1,2)", "n:6"},
          {"_xlfn.ECMA.CEILING(-2.5,2)", "n:-2"},
          {"MROUND(1.3,0.2)", "n:1.4"},  // LibreOffice: 6.5 steps round up
          {"MROUND(5,0)", "n:0"},
      },
      kInputs);
}

TEST(FileConformanceMath, SumsOfSquaresAndSeries) {
  CheckFileCases(
      {
          {"SUMSQ(3,4)", "n:25"},
          {"SUMSQ(C1:D4)", "n:100"},  // the text in D4 is left out
          {"SUMSQ(A1:B3)", "e:#N/A"},
          // Typed booleans and number texts count, as the format defines
          // (LibreOffice: #VALUE!, Gnumeric: 0).
          {"SUMSQ(&quot;2&quot;,TRUE)", "n:5"},
          {"SUMX2MY2(C1:C3,D1:D3)", "n:23"},
          {"SUMX2PY2(C1:C4,D1:D4)", "n:99"},
          {"SUMXMY2({2,3,9},{6,5,11})", "n:24"},
          {"SUMX2MY2(A1:A3,B1:B3)", "e:#N/A"},
          {"SERIESSUM(2,1,2,{1,2,3})", "n:114"},
          {"SERIESSUM(0.5,0,1,C1:C3)", "n:7.75"},
          {"SERIESSUM(2,1,2,D1:D4)", "e:#VALUE!"},  // Gnumeric
      },
      kInputs);
}

FileBook TotalsBook();

// SUM passes an error of any value on and leaves booleans and texts in cells
// out; typed booleans and number texts count (LibreOffice refuses the text,
// Gnumeric the boolean). A whole column reads its filled cells.
TEST(FileConformanceMath, SumAsFilesMeanIt) {
  CheckFileCases(TotalsBook(), {
                                   {"SUM(Hand!A1:A4)", "e:#N/A"},
                                   {"SUM(Hand!A:A)", "e:#N/A"},
                                   {"SUM(Hand!A1:A3,TRUE,&quot;2&quot;)", "n:9"},
                                   {"SUM(&quot;x&quot;)", "e:#VALUE!"},
                                   {"SUM(Data!C2,Data!C6,Data!C7)", "n:3"},
                                   {"SUM(Data!C2:C7)", "e:#DIV/0!"},
                                   {"SUM(Data!A:A)", "n:115"},
                                   {"SUM({1,&quot;2&quot;,TRUE})", "n:1"},
                               });
}

// Formulas summing one range share its sum until a value in it changes.
TEST(FileConformanceMath, SharedSumsFollowChanges) {
  std::vector<FileCase> cases = {{"SUM(Hand!A1:A3)", "n:6"}, {"SUM(Hand!A1:A3)", "n:6"}, {"SUM(Hand!A1:A3)*2", "n:12"}};
  CheckFileCases(TotalsBook(), cases);
  auto workbook = LoadXlsxFromMemory(FileCasePackage(TotalsBook(), cases), nullptr);
  ASSERT_TRUE(workbook);
  Sheet* hand = workbook->GetSheet(2);
  Sheet* sheet = workbook->GetSheet(0);
  hand->GetCellDirect(1, 0)->SetInput(u"10");
  for (int32_t r = 1; r <= 2; ++r) EXPECT_EQ(FileValueText(sheet->GetCellDirect(r, 25)->GetValue()), "n:15");
  EXPECT_EQ(FileValueText(sheet->GetCellDirect(3, 25)->GetValue()), "n:30");
  hand->GetCellDirect(3, 0)->SetInput(u"=NA()");
  for (int32_t r = 1; r <= 3; ++r) EXPECT_EQ(FileValueText(sheet->GetCellDirect(r, 25)->GetValue()), "e:#N/A");
}

// Functions of one number given a range inside SUMPRODUCT compute each
// position with the file's meaning: the square root of -3 is an error.
TEST(FileConformanceMath, PositionByPositionInArrays) {
  CheckFileCases(
      {
          {"SUMPRODUCT(SQRT(C1:C4))", "n:7.18154055035206"},
          {"SUMPRODUCT(--ISERROR(SQRT(A1:A3)))", "n:1"},
          {"SUMPRODUCT(ROUND(SIN(C1:C3),2))", "n:-0.9"},
          {"SUMPRODUCT(_xlfn.FLOOR.MATH(A1:A3))", "n:-1"},
      },
      kInputs);
}

// Mismatched sizes: #N/A for arrays of different counts (both programs give
// #VALUE! for this shape; the format's definition asks #N/A).
TEST(FileConformanceMath, PairedSumsOfDifferentSizes) {
  CheckFileCases({{"SUMXMY2(C1:C3,D1:D2)", "e:#N/A"}}, kInputs);
}

TEST(FileConformanceMath, Matrices) {
  CheckFileCases(
      {
          {"INDEX(_xlfn.MUNIT(3),2,2)", "n:1"},
          {"INDEX(_xlfn.MUNIT(3),1,2)", "n:0"},
          {"MDETERM({1,3,8,5;1,3,6,1;1,1,1,0;7,3,10,2})", "n:88"},
          {"MDETERM({3,6;1,1})", "n:-3"},
          {"MDETERM(C1:D2)", "n:0"},
          {"MDETERM(C1:D4)", "e:#VALUE!"},
          {"MDETERM(A1:B2)", "e:#VALUE!"},  // a text: LibreOffice
          {"MDETERM({1,2,3})", "e:#VALUE!"},
          {"INDEX(MINVERSE({4,-1;2,0}),1,2)", "n:0.5"},
          {"INDEX(MINVERSE({4,-1;2,0}),2,1)", "n:-1"},
          {"INDEX(MINVERSE({1,2,1;3,4,-1;0,2,0}),3,3)", "n:-0.25"},
          {"MINVERSE({1,2;2,4})", "e:#NUM!"},
          {"MINVERSE({1,2,3})", "e:#VALUE!"},
          {"INDEX(MMULT({1,2;3,4},{5;6}),2,1)", "n:39"},
          {"MMULT({1,2},{3,4})", "e:#VALUE!"},
          {"MMULT(C1:D2,D1:D2)", "n:14"},
          {"MMULT(C1:D2,C3:D4)", "e:#VALUE!"},  // the text in D4: LibreOffice
          {"MMULT(A1:B2,C1:D2)", "e:#VALUE!"},
          {"SUM(_xlfn.SEQUENCE(4))", "n:10"},
          {"INDEX(_xlfn.SEQUENCE(3,4,10,5),3,2)", "n:55"},
          {"INDEX(_xlfn.SEQUENCE(2,2,0,-1.5),2,2)", "n:-4.5"},
          {"INDEX(_xlfn.SEQUENCE(5,3),5,3)", "n:15"},
          {"INDEX(_xlfn.SEQUENCE(5,3),6,1)", "e:#REF!"},
          {"_xlfn.SEQUENCE(0)", "e:#CALC!"},
          {"_xlfn.SEQUENCE(-1)", "e:#VALUE!"},
          {"_xlfn.SEQUENCE(2,&quot;x&quot;)", "e:#VALUE!"},
          {"_xlfn.SEQUENCE(100000,100000)", "e:#NUM!"},  // refused, not allocated
          {"INDEX(_xlfn.RANDARRAY(4,2),4,2)&lt;1", "b:TRUE"},
          {"SUM(_xlfn.RANDARRAY(3,3,5,5))", "n:45"},
          {"_xlfn.RANDARRAY(2,2,5,1)", "e:#VALUE!"},
          {"_xlfn.RANDARRAY(2,2,1.5,3,TRUE)", "e:#VALUE!"},
          {"_xlfn.RANDARRAY(0)", "e:#CALC!"},
          {"SUMPRODUCT((_xlfn.RANDARRAY(50,1,1,3,TRUE)&gt;=1)*(_xlfn.RANDARRAY(50,1,1,3,TRUE)&lt;=3))", "n:50"},
          {"SUMPRODUCT(MOD(_xlfn.RANDARRAY(50,1,1,3,TRUE),1))", "n:0"},  // whole numbers only
          {"AND(RAND()&gt;=0,RAND()&lt;1)", "b:TRUE"},
          {"RANDBETWEEN(4,4)", "n:4"},
          {"RANDBETWEEN(1.5,2.5)", "n:2"},  // Gnumeric: whole numbers from 2 to 2
          {"RANDBETWEEN(5,1)", "e:#NUM!"},
      },
      kInputs);
}

// Data!A1:C7 under a filter on B1:B7 that shows "y": row 4 is filtered out,
// row 3 is hidden by hand inside the filter's area. A6 is a SUBTOTAL itself.
// Data!A: v, 10, 20, 30, 40, =SUBTOTAL(9,A2:A3), 5
// Data!C: -, 1, #DIV/0!, 3, "t", TRUE, 2
FileBook TotalsBook() {
  auto text = [](const char* cell, const char* t) {
    return std::string("<c r=\"") + cell + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
  };
  auto number = [](const char* cell, const char* v) { return std::string("<c r=\"") + cell + "\"><v>" + v + "</v></c>"; };
  std::string rows =
      "<row r=\"1\">" + text("A1", "v") + text("B1", "k") + "</row>"
      "<row r=\"2\">" + number("A2", "10") + text("B2", "y") + number("C2", "1") + "</row>"
      "<row r=\"3\" hidden=\"1\">" + number("A3", "20") + text("B3", "y") + "<c r=\"C3\" t=\"e\"><v>#DIV/0!</v></c></row>"
      "<row r=\"4\" hidden=\"1\">" + number("A4", "30") + text("B4", "n") + number("C4", "3") + "</row>"
      "<row r=\"5\">" + number("A5", "40") + text("B5", "y") + text("C5", "t") + "</row>"
      "<row r=\"6\"><c r=\"A6\"><f>SUBTOTAL(9,A2:A3)</f></c>" + text("B6", "y") + "<c r=\"C6\" t=\"b\"><v>1</v></c></row>"
      "<row r=\"7\">" + number("A7", "5") + text("B7", "y") + number("C7", "2") + "</row>";
  // Hand!A1:A4: 1, 2 in a row hidden by hand (no filter on this sheet), 3, #N/A.
  std::string hand =
      "<row r=\"1\">" + number("A1", "1") + "</row><row r=\"2\" hidden=\"1\">" + number("A2", "2") +
      "</row><row r=\"3\">" + number("A3", "3") + "</row><row r=\"4\"><c r=\"A4\" t=\"e\"><v>#N/A</v></c></row>";
  FileBook book;
  book.sheets = {{"Sheet1", ""}, {"Data", rows}, {"Hand", hand}};
  book.sheetExtra = {"", "<autoFilter ref=\"B1:B7\"><filterColumn colId=\"0\"><filters><filter val=\"y\"/></filters>"
                         "</filterColumn></autoFilter>"};
  return book;
}

TEST(FileConformanceMath, SubtotalLeavesOutFilteredRowsAndNestedTotals) {
  // Values of LibreOffice, except where it counts the boolean C6 as 1: the
  // format's SUM, COUNT and their kin leave booleans in cells out.
  CheckFileCases(TotalsBook(),
                 {
                     {"SUBTOTAL(9,Data!A2:A7)", "n:55"},
                     {"SUBTOTAL(109,Data!A2:A7)", "n:55"},
                     {"SUBTOTAL(1,Data!A2:A7)", "n:18.3333333333333"},
                     {"SUBTOTAL(2,Data!A1:A7)", "n:3"},
                     {"SUBTOTAL(3,Data!A1:A7)", "n:4"},
                     {"SUBTOTAL(4,Data!A2:A7)", "n:40"},
                     {"SUBTOTAL(5,Data!A2:A7)", "n:5"},
                     {"SUBTOTAL(6,Data!A2:A7)", "n:2000"},
                     {"SUBTOTAL(7,Data!A2:A7)", "n:18.9296944860009"},
                     {"SUBTOTAL(8,Data!A2:A7)", "n:15.4560308258262"},
                     {"SUBTOTAL(10,Data!A2:A7)", "n:358.333333333333"},
                     {"SUBTOTAL(111,Data!A2:A7)", "n:238.888888888889"},
                     {"SUBTOTAL(9,Data!A2:A3,Data!A5)", "n:50"},
                     {"SUBTOTAL(9,Data!C2:C7)", "n:3"},  // the error lies in a hidden row
                     {"SUBTOTAL(2,Data!C2:C7)", "n:2"},
                     {"SUBTOTAL(3,Data!C2:C7)", "n:4"},
                     {"SUBTOTAL(1,Data!B2:B7)", "e:#DIV/0!"},
                     {"SUBTOTAL(12,Data!A2:A7)", "e:#VALUE!"},
                     {"SUBTOTAL(&quot;x&quot;,Data!A2:A7)", "e:#VALUE!"},
                 });
}

TEST(FileConformanceMath, RowsHiddenByHandCountUnlessAskedOtherwise) {
  CheckFileCases(TotalsBook(), {
                                   {"SUBTOTAL(9,Hand!A1:A3)", "n:6"},
                                   {"SUBTOTAL(109,Hand!A1:A3)", "n:4"},
                                   {"SUBTOTAL(102,Hand!A1:A3)", "n:2"},
                                   {"SUBTOTAL(9,Hand!A1:A4)", "e:#N/A"},
                                   {"_xlfn.AGGREGATE(9,4,Hand!A1:A3)", "n:6"},
                                   {"_xlfn.AGGREGATE(9,5,Hand!A1:A3)", "n:4"},
                                   {"_xlfn.AGGREGATE(9,7,Hand!A1:A4)", "n:4"},
                               });
}

TEST(FileConformanceMath, AggregateOptionsAndArrayForms) {
  CheckFileCases(TotalsBook(),
                 {
                     {"_xlfn.AGGREGATE(9,0,Data!A2:A7)", "n:105"},  // nested left out, hidden rows in
                     {"_xlfn.AGGREGATE(9,4,Data!A2:A7)", "n:115"},  // nothing left out
                     {"_xlfn.AGGREGATE(9,5,Data!A2:A7)", "n:65"},   // hidden rows left out
                     {"_xlfn.AGGREGATE(9,1,Data!A2:A7)", "n:55"},
                     {"_xlfn.AGGREGATE(9,6,Data!C2:C7)", "n:6"},
                     {"_xlfn.AGGREGATE(9,4,Data!C2:C7)", "e:#DIV/0!"},
                     {"_xlfn.AGGREGATE(9,3,Data!C2:C7)", "n:3"},
                     {"_xlfn.AGGREGATE(4,6,Data!C2:C7)", "n:3"},
                     {"_xlfn.AGGREGATE(1,4,Data!A2:A7)", "n:19.1666666666667"},
                     {"_xlfn.AGGREGATE(3,4,Data!C2:C7)", "n:6"},
                     {"_xlfn.AGGREGATE(3,6,Data!C2:C7)", "n:5"},
                     {"_xlfn.AGGREGATE(6,4,Data!A2:A7)", "n:12000000"},
                     {"_xlfn.AGGREGATE(7,4,Data!A2:A7)", "n:13.5708019905482"},
                     {"_xlfn.AGGREGATE(8,4,Data!A2:A7)", "n:12.3883906227654"},
                     {"_xlfn.AGGREGATE(11,4,Data!A2:A7)", "n:153.472222222222"},
                     {"_xlfn.AGGREGATE(12,4,Data!A2:A7)", "n:15"},
                     {"_xlfn.AGGREGATE(12,5,Data!A2:A7)", "n:10"},
                     {"_xlfn.AGGREGATE(13,4,Data!A2:A7)", "n:10"},
                     {"_xlfn.AGGREGATE(13,4,{1,2,2,3,3})", "n:2"},
                     {"_xlfn.AGGREGATE(9,0,Data!A2:A7,Data!C7)", "n:107"},
                     {"_xlfn.AGGREGATE(14,4,Data!A2:A7,2)", "n:30"},
                     {"_xlfn.AGGREGATE(15,5,Data!A2:A7,1)", "n:5"},
                     {"_xlfn.AGGREGATE(14,6,Data!C2:C7,1)", "n:3"},
                     {"_xlfn.AGGREGATE(14,6,Data!A2:A7/(Data!A2:A7&gt;15),1)", "n:40"},
                     {"_xlfn.AGGREGATE(15,6,Data!A2:A7/(Data!A2:A7&gt;15),1)", "n:20"},
                     {"_xlfn.AGGREGATE(16,4,Data!A2:A7,0.25)", "n:10"},
                     {"_xlfn.AGGREGATE(17,4,Data!A2:A7,3)", "n:27.5"},
                     {"_xlfn.AGGREGATE(18,4,Data!A2:A7,0.25)", "n:8.75"},
                     {"_xlfn.AGGREGATE(19,4,Data!A2:A7,1)", "n:8.75"},
                     {"_xlfn.AGGREGATE(18,4,Data!A2:A7,0.1)", "e:#NUM!"},
                     {"_xlfn.AGGREGATE(16,4,Data!A2:A7,1.5)", "e:#NUM!"},
                     {"_xlfn.AGGREGATE(14,4,Data!A2:A7)", "e:#VALUE!"},  // k is missing
                     {"_xlfn.AGGREGATE(20,4,Data!A2:A7)", "e:#VALUE!"},
                     {"_xlfn.AGGREGATE(9,8,Data!A2:A7)", "e:#VALUE!"},
                 });
}

}  // namespace
}  // namespace quadrell::test
