// Statistics of files' formulas: which values of references and of typed
// arguments count, spreads and shapes, ranks and percentiles, and the
// least-squares family with its spilled arrays. Expected values come from
// LibreOffice and Gnumeric where they agree with the format's definitions.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

std::string Cell(const std::string& name, const std::string& value) {
  if (value.empty()) return "";
  if (value[0] == '\'') return "<c r=\"" + name + "\" t=\"inlineStr\"><is><t>" + value.substr(1) + "</t></is></c>";
  if (value == "TRUE") return "<c r=\"" + name + "\" t=\"b\"><v>1</v></c>";
  if (value[0] == '=') return "<c r=\"" + name + "\"><f>" + value.substr(1) + "</f></c>";
  return "<c r=\"" + name + "\"><v>" + value + "</v></c>";
}

// A1:A8 2 4 4 4 5 5 7 9; B1:B8 x TRUE (empty) 3 "5" 1 (empty) 10; C1:C6 1..6;
// D1:D6 2.1 3.9 6.2 7.8 10.1 12.2; F1:F6 a b a c a b; G1 #DIV/0!;
// I1:J6 two variables (1..6 and 3 1 4 1 5 9); K1:K6 twice I.
std::string Inputs() {
  const char* a[] = {"2", "4", "4", "4", "5", "5", "7", "9"};
  const char* b[] = {"'x", "TRUE", "", "3", "'5", "1", "", "10"};
  const char* d[] = {"2.1", "3.9", "6.2", "7.8", "10.1", "12.2"};
  const char* f[] = {"'a", "'b", "'a", "'c", "'a", "'b"};
  const char* j[] = {"3", "1", "4", "1", "5", "9"};
  std::string rows;
  for (int r = 1; r <= 8; ++r) {
    std::string n = std::to_string(r);
    std::string cells = Cell("A" + n, a[r - 1]) + Cell("B" + n, b[r - 1]);
    if (r <= 6) {
      cells += Cell("C" + n, n) + Cell("D" + n, d[r - 1]) + Cell("F" + n, f[r - 1]);
      if (r == 1) cells += Cell("G1", "=1/0");
      cells += Cell("I" + n, n) + Cell("J" + n, j[r - 1]) + Cell("K" + n, std::to_string(2 * r));
    }
    rows += "<row r=\"" + n + "\">" + cells + "</row>";
  }
  return rows;
}

// References give numbers only (the A-functions booleans and texts as well);
// typed arguments count as the numbers they stand for.
TEST(FileStatisticsConformance, WhatCounts) {
  CheckFileCases(
      {
          {"AVERAGEA(B1:B8)", "n:2.5"},
          {"MINA(B1:B8)", "n:0"},
          {"MAXA(B1:B8)", "n:10"},
          {"MAXA(-1,FALSE)", "n:0"},
          // Typed texts that hold numbers count (the format's definition;
          // LibreOffice and Gnumeric take them as 0).
          {"AVERAGEA(1,TRUE,&quot;3&quot;)", "n:1.66666666666667"},
          {"AVERAGEA(B3)", "e:#DIV/0!"},
          {"AVERAGEA(A1:A8,G1)", "e:#DIV/0!"},
          {"STDEVA(B1:B8)", "n:3.83405790253616"},
          {"STDEVPA(B1:B8)", "n:3.5"},
          {"VARA(B1:B8)", "n:14.7"},
          {"VARPA(B1:B8)", "n:12.25"},
          {"VARP(B1:B8)", "n:14.8888888888889"},  // 3, 1 and 10 only
          {"MEDIAN(A1:A8,B1:B8)", "n:4"},
          {"_xlfn.VAR.S(5)", "e:#DIV/0!"},
          {"_xlfn.STDEV.P(G1,1)", "e:#DIV/0!"},
          {"_xlfn.MAXIFS(A1:A6,F1:F6,&quot;a&quot;)", "n:5"},
          {"_xlfn.MINIFS(A1:A6,F1:F6,&quot;a&quot;,C1:C6,&quot;&gt;1&quot;)", "n:4"},
          {"_xlfn.MINIFS(D1:D6,C1:C6,&quot;&gt;=3&quot;)", "n:6.2"},
          {"_xlfn.MAXIFS(A1:A6,F1:F6,&quot;z&quot;)", "n:0"},
          {"_xlfn.MAXIFS(A1:A6,F1:F5,&quot;a&quot;)", "e:#VALUE!"},
          {"AVERAGEIFS(D1:D6,F1:F6,&quot;a&quot;,C1:C6,&quot;&lt;5&quot;)", "n:4.15"},
          {"AVERAGEIFS(A1:A8,B1:B8,&quot;&lt;&gt;x&quot;)", "n:5.42857142857143"},  // empty cells differ from x
          {"AVERAGEIFS(D1:D6,F1:F6,&quot;z&quot;)", "e:#DIV/0!"},
          {"AVERAGEIFS(D1:D6,F1:F5,&quot;a&quot;)", "e:#VALUE!"},
          {"STANDARDIZE(&quot;x&quot;,1,1)", "e:#VALUE!"},
          // Dates count as the file's day numbers.
          {"MAXA(DATE(2024,1,15),1)", "n:45306"},
          {"_xlfn.PERCENTILE.INC(DATE(1900,1,1),0)", "n:1"},
          {"_xlfn.PERCENTRANK.INC(DATE(2024,1,15)+{0,1,2},DATE(2024,1,16))", "n:0.5"},
          {"FORECAST(DATE(2024,1,17),{1,2},DATE(2024,1,15)+{0,1})", "n:3"},
          {"RANK(DATE(2024,1,16),DATE(2024,1,15)+{0,1,2})", "n:2"},
      },
      Inputs());
}

TEST(FileStatisticsConformance, MeansSpreadsAndShapes) {
  CheckFileCases(
      {
          {"GEOMEAN(A1:A8)", "n:4.60321559604674"},
          {"GEOMEAN(1,-1)", "e:#NUM!"},
          {"HARMEAN(A1:A8)", "n:4.20175072947061"},
          {"HARMEAN(B1)", "e:#NUM!"},
          {"TRIMMEAN(A1:A8,0.25)", "n:4.83333333333333"},
          {"TRIMMEAN(A1:A8,0.2)", "n:5"},  // 1.6 points round down to none
          {"TRIMMEAN(A1:A8,1)", "e:#NUM!"},
          {"_xlfn.STDEV.S(A1:A8)", "n:2.1380899352994"},
          {"_xlfn.STDEV.P(A1:A8)", "n:2"},
          {"STDEVP(A1:A8)", "n:2"},
          {"_xlfn.VAR.S(A1:A8)", "n:4.57142857142857"},
          {"_xlfn.VAR.P(A1:A8)", "n:4"},
          {"DEVSQ(A1:A8)", "n:32"},
          {"AVEDEV(A1:A8)", "n:1.5"},
          {"KURT(A1:A8)", "n:0.940625"},
          {"KURT(1,2,3)", "e:#DIV/0!"},
          {"SKEW(A1:A8)", "n:0.8184875533568"},
          {"_xlfn.SKEW.P(A1:A8)", "n:0.65625"},
          {"SKEW(1,1,1)", "e:#DIV/0!"},
          {"STANDARDIZE(42,40,1.5)", "n:1.33333333333333"},
          {"STANDARDIZE(1,2,0)", "e:#NUM!"},
          {"MODE(A1:A8)", "n:4"},
          {"_xlfn.MODE.SNGL(A1:A3,A5:A6)", "n:4"},
          {"MODE(C1:C6)", "e:#N/A"},
          {"INDEX(_xlfn.MODE.MULT(1,2,2,3,3,4),2,1)", "n:3"},
          {"COUNT(_xlfn.MODE.MULT(1,2,2,3,3,4))", "n:2"},
      },
      Inputs());
}

TEST(FileStatisticsConformance, RanksPercentilesAndFrequencies) {
  CheckFileCases(
      {
          {"_xlfn.RANK.EQ(4,A1:A8)", "n:5"},
          {"_xlfn.RANK.AVG(4,A1:A8)", "n:6"},
          {"_xlfn.RANK.AVG(5,A1:A8,1)", "n:5.5"},
          {"RANK(9,A1:A8)", "n:1"},
          {"PERCENTILE(A1:A8,0.3)", "n:4"},
          {"_xlfn.PERCENTILE.INC(A1:A8,1)", "n:9"},
          {"_xlfn.PERCENTILE.INC(A1:A8,1.5)", "e:#NUM!"},
          {"_xlfn.PERCENTILE.EXC(A1:A8,0.3)", "n:4"},
          {"_xlfn.PERCENTILE.EXC(A1:A8,0.1)", "e:#NUM!"},
          {"_xlfn.PERCENTILE.EXC(A1:A8,0)", "e:#NUM!"},
          {"QUARTILE(A1:A8,1)", "n:4"},
          {"_xlfn.QUARTILE.INC(A1:A8,3.7)", "n:5.5"},
          {"_xlfn.QUARTILE.INC(A1:A8,5)", "e:#NUM!"},
          {"_xlfn.QUARTILE.EXC(A1:A8,1)", "n:4"},
          {"_xlfn.QUARTILE.EXC(A1:A8,0)", "e:#NUM!"},
          // Ranks in percent are cut to their digits, not rounded (Gnumeric
          // and the format; LibreOffice rounds).
          {"PERCENTRANK(A1:A8,4)", "n:0.142"},
          {"_xlfn.PERCENTRANK.INC(A1:A8,6)", "n:0.785"},
          {"_xlfn.PERCENTRANK.INC(A1:A8,6,5)", "n:0.78571"},
          {"_xlfn.PERCENTRANK.INC(A1:A8,10)", "e:#N/A"},
          {"_xlfn.PERCENTRANK.INC(A1:A8,4,0)", "e:#NUM!"},
          {"_xlfn.PERCENTRANK.EXC(A1:A8,4)", "n:0.222"},
          {"_xlfn.PERCENTRANK.EXC(A1:A8,8,2)", "n:0.83"},
          {"INDEX(FREQUENCY(A1:A8,{4;6}),1,1)", "n:4"},
          {"INDEX(FREQUENCY(A1:A8,{4;6}),3,1)", "n:2"},
          // Bins out of order count in their own order (LibreOffice and the format).
          {"INDEX(FREQUENCY(A1:A8,{6;4}),1,1)", "n:2"},
          {"COUNT(FREQUENCY(A1:A8,C1:C3))", "n:4"},
          {"LARGE(A1:A8,2)", "n:7"},
          {"SMALL(B1:B8,1)", "n:1"},
      },
      Inputs());
}

TEST(FileStatisticsConformance, PairsOfArrays) {
  CheckFileCases(
      {
          {"CORREL(C1:C6,D1:D6)", "n:0.999104932480818"},
          {"PEARSON(D1:D6,C1:C6)", "n:0.999104932480818"},
          {"CORREL(C1:C3,{1;1;1})", "e:#DIV/0!"},
          {"CORREL({1,2,3,4},{2,&quot;a&quot;,5,9})", "n:0.96312313730186"},  // the pair with a text is left out
          {"COVAR(C1:C6,D1:D6)", "n:5.89166666666667"},
          {"_xlfn.COVARIANCE.P(C1:C6,D1:D6)", "n:5.89166666666667"},
          {"_xlfn.COVARIANCE.S(C1:C6,D1:D6)", "n:7.07"},
          {"_xlfn.COVARIANCE.S({1,2,3},{1,4,9})", "n:4"},
          {"SLOPE(D1:D6,C1:C6)", "n:2.02"},
          {"SLOPE({1,2,3},{2,2,2})", "e:#DIV/0!"},
          {"INTERCEPT(D1:D6,C1:C6)", "n:-0.02"},
          {"INTERCEPT({3,5,7},{1,2,3})", "n:1"},
          {"RSQ(D1:D6,C1:C6)", "n:0.9982106661075"},
          {"RSQ({1,2,3},{1,3,2})", "n:0.25"},
          {"STEYX(D1:D6,C1:C6)", "n:0.178885438199983"},
          {"FORECAST(7,D1:D6,C1:C6)", "n:14.12"},
          {"_xlfn.FORECAST.LINEAR(0,D1:D6,C1:C6)", "n:-0.02"},
          {"FORECAST(&quot;x&quot;,D1:D6,C1:C6)", "e:#VALUE!"},
      },
      Inputs());
}

// LINEST and its kin spill their arrays; INDEX reads single places of them.
TEST(FileStatisticsConformance, LeastSquares) {
  CheckFileCases(
      {
          {"LINEST(D1:D6,C1:C6)", "n:2.02"},
          {"INDEX(LINEST(D1:D6,C1:C6),1,2)", "n:-0.02"},
          {"INDEX(LINEST(D1:D6),1,1)", "n:2.02"},
          {"INDEX(LINEST(D1:D6,C1:C6,FALSE),1,1)", "n:2.01538461538462"},
          {"INDEX(LINEST(D1:D6,C1:C6,FALSE),1,2)", "n:0"},
          {"INDEX(LINEST(D1:D6,C1:C6,TRUE,TRUE),2,1)", "n:0.0427617987059879"},
          {"INDEX(LINEST(D1:D6,C1:C6,TRUE,TRUE),2,2)", "n:0.166533279957291"},
          {"INDEX(LINEST(D1:D6,C1:C6,TRUE,TRUE),3,1)", "n:0.9982106661075"},
          {"INDEX(LINEST(D1:D6,C1:C6,TRUE,TRUE),3,2)", "n:0.178885438199983"},
          {"INDEX(LINEST(D1:D6,C1:C6,TRUE,TRUE),4,1)", "n:2231.46875"},
          {"INDEX(LINEST(D1:D6,C1:C6,TRUE,TRUE),4,2)", "n:4"},
          {"INDEX(LINEST(D1:D6,C1:C6,TRUE,TRUE),5,1)", "n:71.407"},
          {"INDEX(LINEST(D1:D6,C1:C6,TRUE,TRUE),5,2)", "n:0.128"},
          {"INDEX(LINEST(D1:D6,C1:C6,FALSE,TRUE),2,2)", "e:#N/A"},
          {"INDEX(LINEST({1,2,4,8},{1,2,3,4}),1,1)", "n:2.3"},
          {"INDEX(LINEST(D1:D6,C1:C5),1,1)", "e:#REF!"},
          {"INDEX(LINEST(D1:D6,I1:J6),1,1)", "n:0.0675185490519374"},
          {"INDEX(LINEST(D1:D6,I1:J6),1,2)", "n:1.94476504534213"},
          {"INDEX(LINEST(D1:D6,I1:J6),1,3)", "n:-0.015498763396538"},
          {"INDEX(LINEST(D1:D6,I1:J6,TRUE,TRUE),2,1)", "n:0.0180852522411214"},
          {"INDEX(LINEST(D1:D6,I1:J6,TRUE,TRUE),2,2)", "n:0.0289471666152109"},
          {"INDEX(LINEST(D1:D6,I1:J6,TRUE,TRUE),2,3)", "n:0.0809374574040469"},
          {"INDEX(LINEST(D1:D6,I1:J6,TRUE,TRUE),3,2)", "n:0.0869311288300069"},
          {"INDEX(LINEST(D1:D6,I1:J6,TRUE,TRUE),4,1)", "n:4731.51572727273"},
          {"INDEX(LINEST(D1:D6,I1:J6,TRUE,TRUE),4,2)", "n:3"},
          {"INDEX(LINEST(D1:D6,I1:J6,TRUE,TRUE),5,1)", "n:71.512328936521"},
          {"INDEX(LINEST(D1:D6,I1:J6,TRUE,TRUE),3,3)", "e:#N/A"},
          {"INDEX(LINEST(D1:D6,I1:J6,FALSE,TRUE),1,3)", "n:0"},
          {"INDEX(LINEST(D1:D6,I1:J6,FALSE,TRUE),2,1)", "n:0.0157559678730399"},
          {"INDEX(LINEST(D1:D6,I1:J6,FALSE,TRUE),3,1)", "n:0.999937935985715"},
          {"INDEX(LINEST(D1:D6,I1:J6,FALSE,TRUE),4,2)", "n:4"},
          {"INDEX(LINEST(D1:D6,I1:J6,FALSE,TRUE),5,1)", "n:369.727051830718"},
          // K is twice I: it adds nothing, gets 0 and leaves the degrees of
          // freedom as without it (Gnumeric and the format's programs).
          {"INDEX(LINEST(D1:D6,I1:K6),1,1)", "n:0"},
          {"INDEX(LINEST(D1:D6,I1:K6),1,3)", "n:1.94476504534213"},
          {"INDEX(LINEST(D1:D6,I1:K6,TRUE,TRUE),4,2)", "n:3"},
          {"INDEX(LINEST(TRANSPOSE(D1:D6),TRANSPOSE(I1:J6)),1,1)", "n:0.0675185490519374"},
          {"INDEX(LOGEST(D1:D6,C1:C6),1,1)", "n:1.4042149645506"},
          {"INDEX(LOGEST(D1:D6,C1:C6),1,2)", "n:1.84242991736589"},
          {"INDEX(LOGEST(D1:D6,C1:C6,TRUE,TRUE),3,1)", "n:0.945911322832189"},
          {"INDEX(LOGEST(D1:D6,C1:C6,FALSE),1,1)", "n:1.61687955144583"},
          {"INDEX(LOGEST(D1:D6,I1:J6),1,1)", "n:0.958135820189605"},
          {"INDEX(LOGEST({1,-2,3}),1,1)", "e:#NUM!"},
          {"INDEX(TREND(D1:D6,C1:C6),6,1)", "n:12.1"},
          {"INDEX(TREND(D1:D6,C1:C6,{7;8}),2,1)", "n:16.14"},
          {"INDEX(TREND(D1:D6,C1:C6,8,FALSE),1,1)", "n:16.1230769230769"},
          {"INDEX(TREND(D1:D6),1,1)", "n:2"},
          {"INDEX(TREND(D1:D6,I1:J6,{7,2;8,3}),2,1)", "n:15.7451772464963"},
          {"INDEX(TREND(D1:D6,I1:J6),3,1)", "n:6.08887056883759"},
          {"INDEX(TREND({1,2,3},{1,2,3},{4,5}),1,2)", "n:5"},
          {"INDEX(GROWTH(D1:D6,C1:C6),1,1)", "n:2.58716766110091"},
          {"INDEX(GROWTH(D1:D6,C1:C6,{7;8}),2,1)", "n:27.8522158781655"},
          {"INDEX(GROWTH({2,4,8}),1,3)", "n:8"},
      },
      Inputs());
}

// Whole columns are read over their filled cells; an array of k gives an array.
TEST(FileStatisticsConformance, WholeColumnsAndArraysOfK) {
  CheckFileCases(
      {
          {"AVERAGE(A:A)", "n:5"},
          {"MEDIAN(A:A)", "n:4.5"},
          {"LARGE(A:A,1)", "n:9"},
          {"_xlfn.STDEV.S(A:A)", "n:2.1380899352994"},
          {"COUNTBLANK(B:B)", "n:1048570"},
          {"COUNTA(B:B)", "n:6"},
          {"COUNT(B:B)", "n:3"},  // 3, 1 and 10 (Gnumeric and the format)
          {"_xlfn.MAXIFS(A:A,F:F,&quot;a&quot;)", "n:5"},
          {"CORREL(C:C,D:D)", "n:0.999104932480818"},
          // Each k of the array (LibreOffice and the format).
          {"SUM(LARGE(A1:A8,{1,2}))", "n:16"},
          {"INDEX(SMALL(A1:A8,{1,2,3}),1,3)", "n:4"},
          {"LARGE(A1:A8,{1,2})", "n:9"},
          {"SMALL(A1:A8,0)", "e:#NUM!"},
          {"SUM(QUARTILE(A1:A8,{1,3}))", "n:9.5"},
          {"INDEX(PERCENTILE(A1:A8,{0.3,0.9}),1,2)", "n:7.6"},
          {"INDEX(_xlfn.QUARTILE.EXC(A1:A8,{1,4}),1,2)", "e:#NUM!"},
          // Array arguments compute position by position; a list of numbers
          // takes a plain formula's single value, and these rows lie below A1:A8.
          {"LARGE(A1:A8*2,1)", "n:18"},
          {"CORREL(C1:C6*2,D1:D6)", "n:0.999104932480818"},
          {"INDEX(FREQUENCY(A1:A8*2,{8}),1,1)", "n:4"},
          {"INDEX(LINEST(D1:D6*2,C1:C6),1,1)", "n:4.04"},
          {"INDEX(LINEST(D1:D6,C1:C6^{1,2}),1,1)", "n:0.0267857142857143"},
          {"MEDIAN(A1:A8*2)", "e:#VALUE!"},
          {"AVERAGEA(A1:A8*2)", "e:#VALUE!"},
      },
      Inputs());
}

}  // namespace
}  // namespace quadrell::test
