// Engineering functions of files computed from a workbook: CONVERT between
// units (prefixes, binary prefixes, temperatures, unknown or mismatched units
// #N/A), GESTEP, DELTA, the conversions from octal, and complex numbers
// written as text with their "i" or "j" kept.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

// A1 3+4i, A2 (empty), A3 1-j, A4 2.
const std::string kInputs =
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>3+4i</t></is></c></row>"
    "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>1-j</t></is></c></row>"
    "<row r=\"4\"><c r=\"A4\"><v>2</v></c></row>";

TEST(FileConformanceEngineering, ConvertBetweenUnits) {
  CheckFileCases(
      {
          {"CONVERT(1,&quot;mi&quot;,&quot;km&quot;)", "n:1.609344"},
          {"CONVERT(2.5,&quot;ft&quot;,&quot;m&quot;)", "n:0.762"},
          {"CONVERT(1,&quot;yd&quot;,&quot;ft&quot;)", "n:3"},
          {"CONVERT(1,&quot;in&quot;,&quot;cm&quot;)", "n:2.54"},
          {"CONVERT(1,&quot;ang&quot;,&quot;nm&quot;)", "n:0.1"},
          {"CONVERT(1,&quot;Pica&quot;,&quot;in&quot;)", "n:0.0138888888888889"},
          {"CONVERT(1,&quot;kn&quot;,&quot;m/h&quot;)", "n:1852"},
          {"CONVERT(100,&quot;km/h&quot;,&quot;m/s&quot;)", "n:27.7777777777778"},
          {"CONVERT(1,&quot;mph&quot;,&quot;m/s&quot;)", "n:0.44704"},
          {"CONVERT(1,&quot;kg&quot;,&quot;g&quot;)", "n:1000"},
          {"CONVERT(1,&quot;lbm&quot;,&quot;kg&quot;)", "n:0.45359237"},
          {"CONVERT(1,&quot;ton&quot;,&quot;kg&quot;)", "n:907.18474"},
          {"CONVERT(1,&quot;yr&quot;,&quot;day&quot;)", "n:365.25"},
          {"CONVERT(90,&quot;mn&quot;,&quot;hr&quot;)", "n:1.5"},
          {"CONVERT(1,&quot;ms&quot;,&quot;sec&quot;)", "n:0.001"},
          {"CONVERT(1,&quot;kWh&quot;,&quot;J&quot;)", "n:3600000"},
          {"CONVERT(1,&quot;T&quot;,&quot;ga&quot;)", "n:10000"},
          {"CONVERT(68,&quot;F&quot;,&quot;C&quot;)", "n:20"},
          {"CONVERT(100,&quot;C&quot;,&quot;K&quot;)", "n:373.15"},
          {"CONVERT(0,&quot;cel&quot;,&quot;fah&quot;)", "n:32"},
          {"CONVERT(300,&quot;K&quot;,&quot;Rank&quot;)", "n:540"},
          {"CONVERT(10,&quot;Reau&quot;,&quot;C&quot;)", "n:12.5"},
          {"CONVERT(1,&quot;gal&quot;,&quot;l&quot;)", "n:3.785411784"},
          {"CONVERT(1,&quot;uk_gal&quot;,&quot;l&quot;)", "n:4.54609"},
          {"CONVERT(1,&quot;cup&quot;,&quot;tsp&quot;)", "n:48"},
          {"CONVERT(1,&quot;barrel&quot;,&quot;gal&quot;)", "n:42"},
          {"CONVERT(1,&quot;ml&quot;,&quot;l&quot;)", "n:0.001"},
          // A prefix of a square or cube counts squared or cubed.
          {"CONVERT(1,&quot;cm3&quot;,&quot;l&quot;)", "n:0.001"},
          {"CONVERT(1,&quot;km2&quot;,&quot;m2&quot;)", "n:1000000"},
          {"CONVERT(1,&quot;mi2&quot;,&quot;km2&quot;)", "n:2.589988110336"},
          {"CONVERT(1,&quot;ft^2&quot;,&quot;in^2&quot;)", "n:144"},
          {"CONVERT(1,&quot;ft3&quot;,&quot;l&quot;)", "n:28.316846592"},
          {"CONVERT(1,&quot;ha&quot;,&quot;m2&quot;)", "n:10000"},
          {"CONVERT(1,&quot;byte&quot;,&quot;bit&quot;)", "n:8"},
          {"CONVERT(1,&quot;kibyte&quot;,&quot;byte&quot;)", "n:1024"},
          {"CONVERT(1,&quot;Mibit&quot;,&quot;kbit&quot;)", "n:1048.576"},
          {"CONVERT(1,&quot;Gbyte&quot;,&quot;Mbyte&quot;)", "n:1000"},
          {"CONVERT(1,&quot;dam&quot;,&quot;m&quot;)", "n:10"},
          {"CONVERT(1,&quot;m&quot;,&quot;g&quot;)", "e:#N/A"},
          {"CONVERT(1,&quot;xyz&quot;,&quot;m&quot;)", "e:#N/A"},
          {"CONVERT(1,&quot;kft&quot;,&quot;m&quot;)", "e:#N/A"},  // the foot takes no prefix
          {"CONVERT(1,&quot;KM&quot;,&quot;m&quot;)", "e:#N/A"},  // names are case-sensitive
          {"CONVERT(1,5,&quot;m&quot;)", "e:#N/A"},
          {"CONVERT(&quot;a&quot;,&quot;m&quot;,&quot;km&quot;)", "e:#VALUE!"},
          {"CONVERT(NA(),&quot;m&quot;,&quot;km&quot;)", "e:#N/A"},
          {"SUMPRODUCT(CONVERT(A4,&quot;m&quot;,{&quot;cm&quot;,&quot;mm&quot;}))", "n:2200"},
      },
      kInputs);
}

TEST(FileConformanceEngineering, StepsDeltasAndBases) {
  CheckFileCases(
      {
          {"GESTEP(5,4)", "n:1"},
          {"GESTEP(-1)", "n:0"},
          {"GESTEP(0)", "n:1"},
          {"GESTEP(&quot;a&quot;)", "e:#VALUE!"},
          {"GESTEP(NA())", "e:#N/A"},
          {"DELTA(5,5)", "n:1"},
          {"DELTA(0.5)", "n:0"},
          {"DELTA(&quot;a&quot;,1)", "e:#VALUE!"},
          {"DELTA(TRUE,1)", "n:1"},
          {"OCT2BIN(3)", "s:11"},
          {"OCT2BIN(3,3)", "s:011"},
          {"OCT2BIN(7777777000)", "s:1000000000"},
          {"OCT2BIN(1000)", "e:#NUM!"},  // 512 does not fit ten binary digits
          {"OCT2BIN(&quot;8&quot;)", "e:#NUM!"},
          {"OCT2BIN(3,0)", "e:#NUM!"},
          {"OCT2DEC(54)", "n:44"},
          {"OCT2DEC(7777777533)", "n:-165"},
          {"OCT2DEC(&quot;&quot;)", "n:0"},
          {"OCT2DEC(TRUE)", "e:#VALUE!"},
          {"OCT2HEX(100,4)", "s:0040"},
          {"OCT2HEX(7777777533)", "s:FFFFFFFF5B"},
          {"OCT2HEX(12345678901)", "e:#NUM!"},
          {"OCT2HEX(-1)", "e:#NUM!"},
          // The conversions between the other bases, at the edges of their ten digits.
          {"DEC2BIN(-512)", "s:1000000000"},
          {"DEC2BIN(511,10)", "s:0111111111"},
          {"DEC2BIN(9,4.9)", "s:1001"},
          {"DEC2BIN(9,&quot;a&quot;)", "e:#VALUE!"},
          {"DEC2BIN(9,11)", "e:#NUM!"},
          {"DEC2BIN(&quot; 5&quot;)", "s:101"},
          {"DEC2OCT(-536870912)", "s:4000000000"},
          {"DEC2HEX(-549755813888)", "s:8000000000"},
          {"DEC2HEX(549755813888)", "e:#NUM!"},
          {"HEX2DEC(&quot;fffffffff&quot;)", "n:68719476735"},
          {"HEX2OCT(&quot;FFE0000000&quot;)", "s:4000000000"},
          {"HEX2OCT(&quot;1FFFFFFF&quot;)", "s:3777777777"},
          {"HEX2BIN(&quot;FFFFFFFE00&quot;,3)", "s:1000000000"},  // places are ignored for a negative number
          {"BIN2OCT(&quot;1000000000&quot;)", "s:7777777000"},
          {"BIN2HEX(&quot;1000000000&quot;)", "s:FFFFFFFE00"},
          {"BIN2DEC(12)", "e:#NUM!"},
          {"BIN2DEC(1.5)", "e:#NUM!"},
          {"BIN2DEC(NA())", "e:#N/A"},
          {"BIN2DEC(&quot;&quot;)", "n:0"},
          {"HEX2DEC(&quot;&quot;)", "n:0"},
          {"DEC2HEX(&quot;a&quot;)", "e:#VALUE!"},
      },
      kInputs);
}

TEST(FileConformanceEngineering, ComplexNumbersAsText) {
  CheckFileCases(
      {
          {"IMABS(A1)", "n:5"},
          {"IMABS(&quot;i&quot;)", "n:1"},
          {"IMABS(&quot;&quot;)", "e:#NUM!"},
          {"IMABS(&quot;3+4&quot;)", "e:#NUM!"},
          {"IMAGINARY(&quot;-i&quot;)", "n:-1"},
          {"IMAGINARY(&quot;5j&quot;)", "n:5"},
          {"IMAGINARY(&quot;+i&quot;)", "n:1"},
          {"IMAGINARY(4.5)", "n:0"},
          {"IMAGINARY(&quot;1e2+2e-1i&quot;)", "n:0.2"},
          {"IMAGINARY(&quot;3+I&quot;)", "e:#NUM!"},
          {"IMREAL(NA())", "e:#N/A"},
          {"IMREAL(TRUE)", "e:#VALUE!"},
          {"IMARGUMENT(&quot;1+i&quot;)", "n:0.785398163397448"},
          {"IMARGUMENT(&quot;-1&quot;)", "n:3.14159265358979"},
          {"IMARGUMENT(0)", "e:#DIV/0!"},
          {"IMCONJUGATE(&quot;3+4j&quot;)", "s:3-4j"},
          {"IMCONJUGATE(&quot;-i&quot;)", "s:i"},
          {"IMCOS(&quot;1+i&quot;)", "s:0.833730025131149-0.988897705762865i"},
          {"_xlfn.IMCOSH(&quot;1+i&quot;)", "s:0.833730025131149+0.988897705762865i"},
          {"_xlfn.IMCOT(&quot;1+i&quot;)", "s:0.217621561854403-0.868014142895925i"},
          {"_xlfn.IMCOT(&quot;0&quot;)", "e:#NUM!"},
          {"_xlfn.IMCSC(&quot;1+i&quot;)", "s:0.621518017170428-0.303931001628426i"},
          {"_xlfn.IMCSCH(&quot;1+i&quot;)", "s:0.303931001628426-0.621518017170428i"},
          {"IMDIV(&quot;-238+240i&quot;,&quot;10+24i&quot;)", "s:5+12i"},
          {"IMEXP(&quot;1+i&quot;)", "s:1.46869393991589+2.28735528717884i"},
          {"IMEXP(&quot;1000&quot;)", "e:#NUM!"},
          {"IMLN(&quot;3+4i&quot;)", "s:1.6094379124341+0.927295218001612i"},
          {"IMLN(&quot;-1&quot;)", "s:3.14159265358979i"},
          {"IMLN(&quot;0&quot;)", "e:#NUM!"},
          {"IMLOG10(&quot;3+4i&quot;)", "s:0.698970004336019+0.402719196273373i"},
          {"IMLOG2(&quot;3+4i&quot;)", "s:2.32192809488736+1.33780421245098i"},
          {"IMPOWER(&quot;2+3i&quot;,3)", "s:-46+9i"},
          {"IMPOWER(&quot;1+i&quot;,2)", "s:2i"},
          {"IMPOWER(&quot;2j&quot;,2)", "s:-4"},
          {"IMPOWER(&quot;1+i&quot;,0.5)", "s:1.09868411346781+0.455089860562227i"},
          {"IMPOWER(&quot;4&quot;,0.5)", "s:2"},
          {"IMPOWER(&quot;0&quot;,-1)", "e:#NUM!"},
          {"IMPRODUCT(&quot;3+4i&quot;,&quot;5-3i&quot;)", "s:27+11i"},
          {"IMPRODUCT(&quot;1+2i&quot;,30)", "s:30+60i"},
          {"IMPRODUCT(&quot;i&quot;,&quot;i&quot;,&quot;i&quot;)", "s:-i"},
          {"IMPRODUCT(&quot;1e20i&quot;,&quot;1e20i&quot;)", "s:-1E+40"},
          {"_xlfn.IMSEC(&quot;4+3i&quot;)", "s:-0.065294027857947-0.0752249603027732i"},
          {"_xlfn.IMSECH(&quot;4+3i&quot;)", "s:-0.0362534969158689-0.00516434460775318i"},
          {"IMSIN(&quot;4+3i&quot;)", "s:-7.61923172032141-6.548120040911i"},
          {"_xlfn.IMSINH(&quot;4+3i&quot;)", "s:-27.0168132580039+3.85373803791938i"},
          {"IMSQRT(&quot;1+i&quot;)", "s:1.09868411346781+0.455089860562227i"},
          {"IMSQRT(&quot;-4&quot;)", "s:2i"},
          {"IMSQRT(&quot;0&quot;)", "s:0"},
          {"_xlfn.IMTAN(&quot;4+3i&quot;)", "s:0.00490825806749606+1.00070953606723i"},
          {"IMSUB(&quot;13+4j&quot;,&quot;5+3j&quot;)", "s:8+j"},
          {"IMSUB(1,&quot;i&quot;)", "s:1-i"},
          {"IMSUB(A1,A3)", "e:#VALUE!"},  // i and j do not mix
          {"IMSUM(&quot;3+4i&quot;,&quot;5-3i&quot;)", "s:8+i"},
          {"IMSUM(&quot;1+i&quot;,2,&quot;-3i&quot;)", "s:3-2i"},
          {"IMSUM(A1:A2,A4)", "s:5+4i"},  // an empty cell adds nothing
          {"IMSUM(&quot;a&quot;)", "e:#NUM!"},
          {"COMPLEX(3,4,&quot;j&quot;)", "s:3+4j"},
          {"COMPLEX(0,1)", "s:i"},
          {"COMPLEX(2,-1)", "s:2-i"},
          {"COMPLEX(1.5,-2.25)", "s:1.5-2.25i"},
          {"COMPLEX(1,1,&quot;k&quot;)", "e:#VALUE!"},
      },
      kInputs);
}

}  // namespace
}  // namespace quadrell::test
