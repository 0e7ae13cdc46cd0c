// Logical and information functions of files, LET and LAMBDA with the
// functions that call one, and arguments left empty between separators.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

// A1 1, A2 "abc", A3 TRUE, A4 empty, A5 =1/0, A6 4, A7 the text "5", A8 =A6*2.
const char* kInputs =
    "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>abc</t></is></c></row>"
    "<row r=\"3\"><c r=\"A3\" t=\"b\"><v>1</v></c></row>"
    "<row r=\"5\"><c r=\"A5\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
    "<row r=\"6\"><c r=\"A6\"><v>4</v></c></row>"
    "<row r=\"7\"><c r=\"A7\" t=\"inlineStr\"><is><t>5</t></is></c></row>"
    "<row r=\"8\"><c r=\"A8\"><f>A6*2</f><v>8</v></c></row>";

FileBook TwoSheets(const std::string& names = "") {
  FileBook book;
  book.sheets = {{"Sheet1", kInputs}, {"Sheet2", "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"}};
  book.afterSheets = names;
  return book;
}

TEST(FileConformanceLogical, Conditions) {
  CheckFileCases(TwoSheets(), {
      {"IF(A1&gt;0,\"yes\")", "s:yes"},
      {"IF(A1&gt;5,\"yes\")", "b:FALSE"},  // no else: FALSE
      {"IF(A1,,1)", "n:0"},               // an empty branch is 0
      {"IF(FALSE,1,)", "n:0"},
      {"IF(\"TRUE\",1,2)", "n:1"},
      {"IF(\"x\",1,2)", "e:#VALUE!"},
      {"IF(A2,1,2)", "e:#VALUE!"},
      {"IF(A5,1,2)", "e:#DIV/0!"},
      {"IF(A4,1,2)", "n:2"},
      {"_xlfn.IFS(A1&gt;2,\"a\",A1&gt;0,\"b\")", "s:b"},
      {"_xlfn.IFS(A1&gt;2,\"a\")", "e:#N/A"},
      {"_xlfn.IFS(A5,\"a\",TRUE,\"b\")", "e:#DIV/0!"},
      {"_xlfn.IFS(\"x\",1,TRUE,2)", "e:#VALUE!"},
      {"_xlfn.SWITCH(A1,1,\"one\",2,\"two\")", "s:one"},
      {"_xlfn.SWITCH(3,1,\"one\",2,\"two\")", "e:#N/A"},
      {"_xlfn.SWITCH(3,1,\"one\",\"other\")", "s:other"},
      {"_xlfn.SWITCH(\"B\",\"a\",1,\"b\",2)", "n:2"},
      {"_xlfn.SWITCH(1,\"1\",\"text\",1,\"num\")", "s:num"},  // no number equals a text
      {"_xlfn.SWITCH(A5,1,2)", "e:#DIV/0!"},
      {"_xlfn.SWITCH(A4,0,\"zero\",\"other\")", "s:zero"},
      {"_xlfn.XOR(TRUE,FALSE)", "b:TRUE"},
      {"_xlfn.XOR(TRUE,TRUE)", "b:FALSE"},
      {"_xlfn.XOR(1,1,1)", "b:TRUE"},
      {"_xlfn.XOR(A1:A3)", "b:FALSE"},  // the text in the range is skipped
      {"_xlfn.XOR(\"x\",TRUE)", "e:#VALUE!"},
      {"_xlfn.XOR(A2)", "e:#VALUE!"},
      {"_xlfn.XOR(A5,TRUE)", "e:#DIV/0!"},
      {"OR(0,\"x\")", "e:#VALUE!"},
      {"AND(TRUE,\"x\")", "e:#VALUE!"},
      {"AND(A1:A3)", "b:TRUE"},
      {"OR(A2,A4)", "e:#VALUE!"},
      {"NOT(A2)", "e:#VALUE!"},
      {"NOT(\"TRUE\")", "b:FALSE"},
      {"NOT(A4)", "b:TRUE"},
      {"NOT(A5)", "e:#DIV/0!"},
      {"_xlfn.IFNA(NA(),\"n\")", "s:n"},
      {"_xlfn.IFNA(A5,\"n\")", "e:#DIV/0!"},
  });
}

TEST(FileConformanceLogical, InformationFunctions) {
  CheckFileCases(TwoSheets(), {
      {"ISLOGICAL(A3)", "b:TRUE"},
      {"ISLOGICAL(A1)", "b:FALSE"},
      {"ISNONTEXT(A2)", "b:FALSE"},
      {"ISNONTEXT(A4)", "b:TRUE"},
      {"ISNONTEXT(A5)", "b:TRUE"},
      {"ISEVEN(A6)", "b:TRUE"},
      {"ISEVEN(-1.5)", "b:FALSE"},
      {"ISODD(3.9)", "b:TRUE"},
      {"ISODD(A4)", "b:FALSE"},
      {"ISEVEN(\"x\")", "e:#VALUE!"},
      {"ISEVEN(A5)", "e:#DIV/0!"},
      {"ISREF(A1)", "b:TRUE"},
      {"ISREF(A1:B2)", "b:TRUE"},
      {"ISREF(1)", "b:FALSE"},
      {"ISREF(OFFSET(A1,1,0))", "b:TRUE"},
      {"ISREF(#REF!)", "b:FALSE"},
      {"_xlfn.ISFORMULA(A8)", "b:TRUE"},
      {"_xlfn.ISFORMULA(A6)", "b:FALSE"},
      {"_xlfn.ISFORMULA(A4)", "b:FALSE"},
      {"ERROR.TYPE(A5)", "n:2"},
      {"ERROR.TYPE(NA())", "n:7"},
      {"ERROR.TYPE(1)", "e:#N/A"},
      {"ISERR(A5)", "b:TRUE"},
      {"ISERR(NA())", "b:FALSE"},
      {"TYPE(A1)", "n:1"},
      {"TYPE(A2)", "n:2"},
      {"TYPE(A3)", "n:4"},
      {"TYPE(A5)", "n:16"},
      {"TYPE(A4)", "n:1"},
      {"TYPE({1,2})", "n:64"},
      {"N(A3)", "n:1"},
      {"N(A2)", "n:0"},
      {"N(A5)", "e:#DIV/0!"},
      {"CELL(\"address\",B7)", "s:$B$7"},
      {"CELL(\"col\",C9)", "n:3"},
      {"CELL(\"row\",C9)", "n:9"},
      {"CELL(\"contents\",A6)", "n:4"},
      {"CELL(\"type\",A2)", "s:l"},
      {"CELL(\"type\",A4)", "s:b"},
      {"CELL(\"type\",A1)", "s:v"},
      {"CELL(\"bogus\",A1)", "e:#VALUE!"},
      {"CELL(\"row\")", "n:42"},  // the formula's own cell
      {"INFO(\"numfile\")", "n:2"},
      {"INFO(\"recalc\")", "s:Automatic"},
      {"_xlfn.SHEET()", "n:1"},
      {"_xlfn.SHEET(Sheet2!A1)", "n:2"},
      {"_xlfn.SHEET(\"Sheet2\")", "n:2"},
      {"_xlfn.SHEET(\"Nope\")", "e:#N/A"},
      {"_xlfn.SHEETS()", "n:2"},
      {"_xlfn.SHEETS(Sheet1:Sheet2!A1)", "n:2"},
      {"_xlfn.SHEETS(A1)", "n:1"},
      {"_xlfn.FORMULATEXT(A8)", "s:=A6*2"},
      {"_xlfn.FORMULATEXT(A6)", "e:#N/A"},
      {"_xlfn.FORMULATEXT(1)", "e:#VALUE!"},
      {"N(DATE(2020,1,1))", "n:43831"},  // a date is its serial
  });
}

// Double and Factorial are names bound to LAMBDAs, Factorial calling itself.
const char* kLambdaNames =
    "<definedNames>"
    "<definedName name=\"Double\">_xlfn.LAMBDA(_xlpm.x,_xlpm.x*2)</definedName>"
    "<definedName name=\"Factorial\">_xlfn.LAMBDA(_xlpm.n,IF(_xlpm.n&lt;=1,1,_xlpm.n*Factorial(_xlpm.n-1)))</definedName>"
    "<definedName name=\"Fib\">_xlfn.LAMBDA(_xlpm.n,IF(_xlpm.n&lt;2,_xlpm.n,Fib(_xlpm.n-1)+Fib(_xlpm.n-2)))</definedName>"
    "<definedName name=\"Add\">_xlfn.LAMBDA(_xlpm.a,[_xlpm.b],IF(_xlfn.ISOMITTED(_xlpm.b),_xlpm.a,_xlpm.a+_xlpm.b))</definedName>"
    "<definedName name=\"Adder\">_xlfn.LAMBDA(_xlpm.a,_xlfn.LAMBDA(_xlpm.b,_xlpm.a+_xlpm.b))</definedName>"
    "</definedNames>";

TEST(FileConformanceLogical, LetAndLambda) {
  CheckFileCases(TwoSheets(kLambdaNames), {
      {"_xlfn.LET(_xlpm.x,2,_xlpm.y,_xlpm.x*3,_xlpm.x+_xlpm.y)", "n:8"},
      {"_xlfn.LET(_xlpm.r,A1:A3,COUNT(_xlpm.r))", "n:1"},  // a bound range is read as cells: no boolean counts
      {"_xlfn.LET(_xlpm.r,A6:A8,ROWS(_xlpm.r)*ISREF(_xlpm.r))", "n:3"},
      {"_xlfn.LET(_xlpm.x,A5,IFERROR(_xlpm.x,\"err\"))", "s:err"},
      {"_xlfn.LET(_xlpm.x,1,_xlfn.LET(_xlpm.x,_xlpm.x+1,_xlpm.x*10))", "n:20"},  // the inner name hides the outer
      {"_xlfn.LAMBDA(_xlpm.x,_xlpm.x+1)(2)", "n:3"},
      {"_xlfn.LET(_xlpm.f,_xlfn.LAMBDA(_xlpm.a,_xlpm.b,_xlpm.a*_xlpm.b),_xlpm.f(3,4))", "n:12"},
      {"_xlfn.LET(_xlpm.k,10,_xlpm.f,_xlfn.LAMBDA(_xlpm.v,_xlpm.v+_xlpm.k),_xlpm.f(1))", "n:11"},
      {"_xlfn.LAMBDA(_xlpm.x,_xlpm.x)", "e:#CALC!"},  // a function is no value
      {"_xlfn.LAMBDA(_xlpm.x,_xlpm.x)(1,2)", "e:#VALUE!"},
      {"_xlfn.LAMBDA(_xlpm.x,_xlpm.y,_xlpm.y)(1)", "e:#VALUE!"},
      {"Double(21)", "n:42"},
      {"Factorial(5)", "n:120"},
      {"Fib(12)", "n:144"},
      {"Factorial(100000)", "e:#NUM!"},  // too deep: an error, not a crash
      {"Add(2)", "n:2"},
      {"Add(2,3)", "n:5"},
      {"Adder(1)(2)", "n:3"},
      {"SUM(_xlfn.MAP(A6:A8,_xlfn.LAMBDA(_xlpm.v,_xlpm.v*2)))", "n:34"},  // the text "5" counts as 5
      {"SUM(_xlfn.MAP({1,2},{10,20},_xlfn.LAMBDA(_xlpm.a,_xlpm.b,_xlpm.a*_xlpm.b)))", "n:50"},
      {"_xlfn.REDUCE(0,A6:A8,_xlfn.LAMBDA(_xlpm.a,_xlpm.v,_xlpm.a+_xlpm.v))", "n:17"},
      {"_xlfn.REDUCE(,{1,2,3},_xlfn.LAMBDA(_xlpm.a,_xlpm.v,_xlpm.a+_xlpm.v))", "n:6"},
      {"_xlfn.REDUCE(1,{1,2,3},Double)", "e:#VALUE!"},  // a function of one parameter
      {"INDEX(_xlfn.SCAN(0,{1,2,3},_xlfn.LAMBDA(_xlpm.a,_xlpm.v,_xlpm.a+_xlpm.v)),1,3)", "n:6"},
      {"INDEX(_xlfn.SCAN(\"\",{\"a\",\"b\"},_xlfn.LAMBDA(_xlpm.a,_xlpm.v,_xlpm.a&amp;_xlpm.v)),1,2)", "s:ab"},
      {"SUM(_xlfn.MAKEARRAY(2,3,_xlfn.LAMBDA(_xlpm.r,_xlpm.c,_xlpm.r*_xlpm.c)))", "n:18"},
      {"_xlfn.MAKEARRAY(0,1,_xlfn.LAMBDA(_xlpm.r,_xlpm.c,1))", "e:#VALUE!"},
      {"_xlfn.MAKEARRAY(100000,100000,_xlfn.LAMBDA(_xlpm.r,_xlpm.c,1))", "e:#NUM!"},
      {"SUM(_xlfn.BYROW({1,2;3,4},_xlfn.LAMBDA(_xlpm.row,MAX(_xlpm.row))))", "n:6"},
      {"SUM(_xlfn.BYCOL({1,2;3,4},_xlfn.LAMBDA(_xlpm.col,SUM(_xlpm.col))))", "n:10"},
      {"INDEX(_xlfn.MAP({1,2},_xlfn.LAMBDA(_xlpm.v,{1,2})),1,1)", "e:#CALC!"},  // no arrays inside arrays
      {"_xlfn.MAP({1,2},5)", "e:#VALUE!"},
      // A function that calls itself without end stops at the depth allowed.
      {"_xlfn.LAMBDA(_xlpm.f,_xlpm.f(_xlpm.f))(_xlfn.LAMBDA(_xlpm.f,_xlpm.f(_xlpm.f)))", "e:#NUM!"},
      {"_xlfn.LAMBDA(_xlpm.x,_xlpm.x)(_xlfn.LAMBDA(_xlpm.y,_xlpm.y))", "e:#CALC!"},
      {"_xlpm.x+1", "e:#NAME?"},  // a parameter outside its LAMBDA is no name
  });
}

TEST(FileConformanceLogical, OmittedArguments) {
  CheckFileCases(TwoSheets(), {
      {"OFFSET(A1,1,,2)", "e:#VALUE!"},  // two cells beside the formula's row
      {"ROWS(OFFSET(A1,,,3))", "n:3"},
      {"COLUMNS(OFFSET(A1,,,,2))", "n:2"},
      {"VLOOKUP(4,A6:A8,1,)", "n:4"},    // empty: FALSE, an exact match
      {"ROUND(2.5,)", "n:3"},
      {"CONCATENATE(\"a\",,\"b\")", "s:ab"},
      {"IF(,1,2)", "n:2"},
  });
}

}  // namespace
}  // namespace quadrell::test
