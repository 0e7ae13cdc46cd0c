// Distributions, their inverses, tests of samples and the special functions,
// computed from a file and written back as the file named them. Expected
// values are those LibreOffice and Gnumeric give; where they part, the
// function's documented domain decides (#NUM! outside it).
#include "FileConformance.h"

namespace quadrell::test {
namespace {

// A1:A6 3 4 5 8 9 1; B1:B6 5 6 7 9 12 2; C1:C6 probabilities summing to 1;
// D1:E3 observed counts, F1:G3 expected counts; H1 the text x, H2 TRUE; J empty.
std::string Inputs() {
  const double a[] = {3, 4, 5, 8, 9, 1}, b[] = {5, 6, 7, 9, 12, 2}, c[] = {0.1, 0.2, 0.3, 0.15, 0.15, 0.1};
  const double d[3][2] = {{58, 35}, {11, 25}, {10, 23}}, f[3][2] = {{45.35, 47.65}, {17.56, 18.44}, {16.09, 16.91}};
  auto number = [](const std::string& cell, double x) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return "<c r=\"" + cell + "\"><v>" + buffer + "</v></c>";
  };
  std::string rows;
  for (int r = 0; r < 6; ++r) {
    std::string n = std::to_string(r + 1);
    rows += "<row r=\"" + n + "\">" + number("A" + n, a[r]) + number("B" + n, b[r]) + number("C" + n, c[r]);
    if (r < 3) {
      rows += number("D" + n, d[r][0]) + number("E" + n, d[r][1]) + number("F" + n, f[r][0]) + number("G" + n, f[r][1]);
    }
    if (r == 0) rows += "<c r=\"H1\" t=\"inlineStr\"><is><t>x</t></is></c>";
    if (r == 1) rows += "<c r=\"H2\" t=\"b\"><v>1</v></c>";
    rows += "</row>";
  }
  return rows;
}

TEST(FileDistributionConformance, NormalAndLogNormal) {
  CheckFileCases(
      {
          {"_xlfn.NORM.DIST(1.5,1,2,TRUE)", "n:0.5987063256829237"},
          {"_xlfn.NORM.DIST(1.5,1,2,FALSE)", "n:0.1933340584014246"},
          {"_xlfn.NORM.DIST(1,0,0,TRUE)", "e:#NUM!"},
          {"_xlfn.NORM.INV(0.9,10,2)", "n:12.563103131089202"},
          {"_xlfn.NORM.INV(0,10,2)", "e:#NUM!"},
          {"_xlfn.NORM.INV(1,10,2)", "e:#NUM!"},
          {"_xlfn.NORM.S.DIST(-1.2,TRUE)", "n:0.115069670221708"},
          {"_xlfn.NORM.S.DIST(-1.2,FALSE)", "n:0.194186054983213"},
          {"_xlfn.NORM.S.INV(0.025)", "n:-1.959963984540054"},
          {"_xlfn.NORM.S.INV(0.0000001)", "n:-5.199337582192817"},
          {"_xlfn.PHI(0.75)", "n:0.301137432154804"},
          {"_xlfn.GAUSS(1.5)", "n:0.433192798731142"},
          {"_xlfn.GAUSS(0.0000001)", "n:3.989422804014327E-08"},
          {"_xlfn.LOGNORM.DIST(4,3.5,1.2,TRUE)", "n:0.03908355570680047"},
          {"_xlfn.LOGNORM.DIST(4,3.5,1.2,FALSE)", "n:0.017617596681819225"},
          // x must be positive as the function is documented; LibreOffice and Gnumeric give 0.
          {"_xlfn.LOGNORM.DIST(0,3.5,1.2,TRUE)", "e:#NUM!"},
          {"_xlfn.LOGNORM.INV(0.039084,3.5,1.2)", "n:4.000025218680636"},
          {"_xlfn.LOGNORM.INV(1,3.5,1.2)", "e:#NUM!"},
          {"NORMDIST(42,40,1.5,TRUE)", "n:0.9087887802741321"},
          {"NORMINV(0.908789,40,1.5)", "n:42.00000200956616"},
          {"NORMSDIST(1.333333)", "n:0.9087887256040951"},
          {"NORMSINV(0.908789)", "n:1.3333346730441076"},
          {"LOGNORMDIST(4,3.5,1.2)", "n:0.03908355570680047"},
          {"LOGINV(0.039084,3.5,1.2)", "n:4.000025218680636"},
      },
      Inputs());
}

// Counts are truncated to whole numbers; outside their range the result is #NUM!.
TEST(FileDistributionConformance, DiscreteDistributions) {
  CheckFileCases(
      {
          {"_xlfn.BINOM.DIST(6,10,0.5,FALSE)", "n:0.205078125"},
          {"_xlfn.BINOM.DIST(6.9,10.2,0.5,TRUE)", "n:0.828125"},
          {"_xlfn.BINOM.DIST(11,10,0.5,TRUE)", "e:#NUM!"},
          {"_xlfn.BINOM.DIST(3,10,1.5,TRUE)", "e:#NUM!"},
          {"_xlfn.BINOM.DIST(0,10,0,FALSE)", "n:1"},
          {"_xlfn.BINOM.DIST.RANGE(60,0.75,48)", "n:0.0839749674290475"},
          {"_xlfn.BINOM.DIST.RANGE(60,0.75,45,50)", "n:0.5236297934718872"},
          {"_xlfn.BINOM.DIST.RANGE(60,0.75,0,60)", "n:1"},
          {"_xlfn.BINOM.DIST.RANGE(60,0.75,50,45)", "e:#NUM!"},
          {"_xlfn.BINOM.DIST.RANGE(60,0.75,61)", "e:#NUM!"},
          {"_xlfn.BINOM.INV(6,0.5,0.75)", "n:4"},
          {"_xlfn.BINOM.INV(100,0.3,0)", "n:0"},
          {"_xlfn.BINOM.INV(100,0.3,1)", "n:100"},
          {"_xlfn.BINOM.INV(100,0.3,1.1)", "e:#NUM!"},
          {"_xlfn.BINOM.INV(1000000000,0.3,0.5)", "n:300000000"},
          {"_xlfn.NEGBINOM.DIST(10,5,0.25,FALSE)", "n:0.05504866037517786"},
          {"_xlfn.NEGBINOM.DIST(10,5,0.25,TRUE)", "n:0.3135140584781766"},
          {"_xlfn.NEGBINOM.DIST(10,0,0.25,TRUE)", "e:#NUM!"},
          {"_xlfn.NEGBINOM.DIST(10,5,0,FALSE)", "n:0"},
          {"_xlfn.NEGBINOM.DIST(0,5,1,FALSE)", "n:1"},
          {"_xlfn.POISSON.DIST(2,5,FALSE)", "n:0.08422433748856833"},
          {"_xlfn.POISSON.DIST(2.9,5,TRUE)", "n:0.12465201948308115"},
          {"_xlfn.POISSON.DIST(2,0,FALSE)", "e:#NUM!"},
          {"_xlfn.POISSON.DIST(-1,5,TRUE)", "e:#NUM!"},
          {"_xlfn.HYPGEOM.DIST(1,4,8,20,TRUE)", "n:0.46542827657378744"},
          {"_xlfn.HYPGEOM.DIST(1.9,4.5,8,20,FALSE)", "n:0.3632610939112487"},
          // Fewer successes than the population forces: #NUM! as the function is
          // documented, where LibreOffice and Gnumeric give 0.
          {"_xlfn.HYPGEOM.DIST(0,4,18,20,FALSE)", "e:#NUM!"},
          {"_xlfn.HYPGEOM.DIST(5,4,8,20,FALSE)", "e:#NUM!"},
          {"_xlfn.HYPGEOM.DIST(1,4,8,3,FALSE)", "e:#NUM!"},
          // A population of two thousand million, and one beyond the counts computed exactly.
          {"_xlfn.HYPGEOM.DIST(5,10,2000000000,2147483647,TRUE)", "n:0.0002870511191262795"},
          {"_xlfn.HYPGEOM.DIST(5,10,4000000000,4294967295,TRUE)", "e:#NUM!"},
          {"_xlfn.BINOM.INV(2^60,0.5,0.5)", "e:#NUM!"},
          {"BINOMDIST(6,10,0.5,FALSE)", "n:0.205078125"},
          {"CRITBINOM(6,0.5,0.75)", "n:4"},
          {"NEGBINOMDIST(10,5,0.25)", "n:0.05504866037517786"},
          {"POISSON(2,5,TRUE)", "n:0.12465201948308115"},
          {"HYPGEOMDIST(1,4,8,20)", "n:0.3632610939112487"},
      },
      Inputs());
}

TEST(FileDistributionConformance, ExponentialGammaBetaWeibull) {
  CheckFileCases(
      {
          {"_xlfn.EXPON.DIST(0.2,10,TRUE)", "n:0.8646647167633873"},
          {"_xlfn.EXPON.DIST(0.2,10,FALSE)", "n:1.353352832366127"},
          {"_xlfn.EXPON.DIST(0.2,0,FALSE)", "e:#NUM!"},
          {"_xlfn.GAMMA.DIST(10.00001131,9,2,TRUE)", "n:0.06809400386978733"},
          {"_xlfn.GAMMA.DIST(10.00001131,9,2,FALSE)", "n:0.032639130418294"},
          {"_xlfn.GAMMA.DIST(0,1,2,FALSE)", "n:0.5"},
          {"_xlfn.GAMMA.DIST(0,3,2,FALSE)", "n:0"},
          {"_xlfn.GAMMA.DIST(-1,3,2,TRUE)", "e:#NUM!"},
          {"_xlfn.GAMMA.INV(0.068094,9,2)", "n:10.000011191437178"},
          {"_xlfn.GAMMA.INV(0,9,2)", "n:0"},
          {"_xlfn.GAMMA.INV(1,9,2)", "e:#NUM!"},
          {"_xlfn.BETA.DIST(2,8,10,TRUE,1,3)", "n:0.6854705810546875"},
          {"_xlfn.BETA.DIST(2,8,10,FALSE,1,3)", "n:1.4837646484375002"},
          {"_xlfn.BETA.DIST(0.4,2,3,TRUE)", "n:0.5248"},
          {"_xlfn.BETA.DIST(0.4,2,3,FALSE,0)", "n:1.728"},
          {"_xlfn.BETA.DIST(4,8,10,TRUE,1,3)", "e:#NUM!"},
          {"_xlfn.BETA.DIST(2,8,10,TRUE,3,3)", "e:#NUM!"},
          {"_xlfn.BETA.DIST(0,0.5,3,FALSE)", "e:#NUM!"},
          {"_xlfn.BETA.INV(0.685470581,8,10,1,3)", "n:1.9999999999631428"},
          {"_xlfn.BETA.INV(0,8,10)", "n:0"},
          {"_xlfn.BETA.INV(1,8,10)", "n:1"},
          {"_xlfn.BETA.INV(0.5,8,10,3,1)", "e:#NUM!"},
          {"_xlfn.WEIBULL.DIST(105,20,100,TRUE)", "n:0.9295813900692768"},
          {"_xlfn.WEIBULL.DIST(105,20,100,FALSE)", "n:0.03558886402450438"},
          {"_xlfn.WEIBULL.DIST(0,1,100,FALSE)", "n:0.01"},
          {"_xlfn.WEIBULL.DIST(0,0.5,100,FALSE)", "e:#NUM!"},
          {"_xlfn.WEIBULL.DIST(-1,20,100,TRUE)", "e:#NUM!"},
          {"EXPONDIST(0.2,10,TRUE)", "n:0.8646647167633873"},
          {"GAMMADIST(10.00001131,9,2,FALSE)", "n:0.032639130418294"},
          {"GAMMAINV(0.068094,9,2)", "n:10.000011191437178"},
          {"BETADIST(2,8,10,1,3)", "n:0.6854705810546875"},
          {"BETADIST(0.4,2,3)", "n:0.5248"},
          {"BETAINV(0.2,4,5)", "n:0.30322584466408187"},
          {"WEIBULL(105,20,100,TRUE)", "n:0.9295813900692768"},
      },
      Inputs());
}

// Degrees of freedom are truncated to whole numbers.
TEST(FileDistributionConformance, ChiSquaredStudentAndF) {
  CheckFileCases(
      {
          {"_xlfn.CHISQ.DIST(0.5,1,TRUE)", "n:0.5204998778130465"},
          {"_xlfn.CHISQ.DIST(2,3.9,FALSE)", "n:0.20755374871029736"},
          {"_xlfn.CHISQ.DIST(0,2,FALSE)", "n:0.5"},
          {"_xlfn.CHISQ.DIST(0,1,FALSE)", "e:#NUM!"},
          {"_xlfn.CHISQ.DIST(2,0.5,TRUE)", "e:#NUM!"},
          {"_xlfn.CHISQ.DIST.RT(18.307,10)", "n:0.050000589091398095"},
          {"_xlfn.CHISQ.DIST.RT(-1,10)", "e:#NUM!"},
          {"_xlfn.CHISQ.INV(0.93,1)", "n:3.2830202867595357"},
          {"_xlfn.CHISQ.INV(0,1)", "n:0"},
          {"_xlfn.CHISQ.INV(1,1)", "e:#NUM!"},
          {"_xlfn.CHISQ.INV.RT(0.050001,10)", "n:18.306973456961057"},
          {"_xlfn.CHISQ.INV.RT(0,10)", "e:#NUM!"},
          {"_xlfn.CHISQ.INV.RT(1,10)", "n:0"},
          {"_xlfn.T.DIST(60,1,TRUE)", "n:0.994695326367377"},
          {"_xlfn.T.DIST(8,3,FALSE)", "n:0.000736906520946927"},
          {"_xlfn.T.DIST(-1.5,2.5,TRUE)", "n:0.136196562445501"},
          {"_xlfn.T.DIST(1,0.5,TRUE)", "e:#NUM!"},
          {"_xlfn.T.DIST.2T(1.959999998,60)", "n:0.0546449299759211"},
          {"_xlfn.T.DIST.2T(-1,60)", "e:#NUM!"},
          {"_xlfn.T.DIST.RT(1.959999998,60)", "n:0.0273224649879605"},
          {"_xlfn.T.DIST.RT(-1,2.5)", "n:0.788675134594813"},
          {"_xlfn.T.INV(0.75,2.5)", "n:0.816496580927726"},
          {"_xlfn.T.INV(0,2)", "e:#NUM!"},
          {"_xlfn.T.INV(1,2)", "e:#NUM!"},
          {"_xlfn.T.INV.2T(0.546449,60)", "n:0.606533075825755"},
          {"_xlfn.T.INV.2T(1,60)", "n:0"},
          {"_xlfn.T.INV.2T(0,60)", "e:#NUM!"},
          {"_xlfn.F.DIST(15.2069,6,4,TRUE)", "n:0.9900000430027627"},
          {"_xlfn.F.DIST(15.2069,6.9,4.5,FALSE)", "n:0.0012237917087831731"},
          {"_xlfn.F.DIST(0,2,4,FALSE)", "n:1"},
          {"_xlfn.F.DIST(0,1,4,FALSE)", "e:#NUM!"},
          {"_xlfn.F.DIST(1,0,4,FALSE)", "e:#NUM!"},
          {"_xlfn.F.DIST.RT(15.2069,6,4)", "n:0.009999956997237311"},
          {"_xlfn.F.INV(0.01,6,4)", "n:0.10930991412457854"},
          {"_xlfn.F.INV(1,6,4)", "e:#NUM!"},
          {"_xlfn.F.INV.RT(0.01,6,4)", "n:15.20686486115753"},
          {"_xlfn.F.INV.RT(0,6,4)", "e:#NUM!"},
          {"_xlfn.F.INV.RT(1,6,4)", "n:0"},
          {"CHIDIST(18.307,10.7)", "n:0.050000589091398095"},
          {"CHIINV(0.050001,10)", "n:18.306973456961057"},
          {"TDIST(1.959999998,60,2)", "n:0.05464492997592093"},
          {"TDIST(1.959999998,60.9,1)", "n:0.027322464987960465"},
          {"TDIST(1,60,1.5)", "n:0.160663251646624"},
          {"TDIST(-1,60,1)", "e:#NUM!"},
          {"TDIST(1,60,3)", "e:#NUM!"},
          {"TINV(0.546449,60.9)", "n:0.606533075825754"},
          {"FDIST(15.2069,6,4)", "n:0.009999956997237311"},
          {"FINV(0.01,6,4)", "n:15.20686486115753"},
      },
      Inputs());
}

// Samples give their numbers: texts, booleans and empty cells in them are skipped.
TEST(FileDistributionConformance, TestsOfSamples) {
  CheckFileCases(
      {
          {"_xlfn.CHISQ.TEST(D1:E3,F1:G3)", "n:0.0003081920170083089"},
          {"_xlfn.CHISQ.TEST(D1:D3,F1:F3)", "n:0.015888560447087367"},
          {"_xlfn.CHISQ.TEST(D1:E3,F1:F3)", "e:#N/A"},
          {"_xlfn.CHISQ.TEST(D1,F1)", "e:#NUM!"},
          {"_xlfn.CHISQ.TEST(D1:E3,F1:G3*0)", "e:#DIV/0!"},
          {"CHITEST(D1:E3,F1:G3)", "n:0.0003081920170083089"},
          {"_xlfn.T.TEST(A1:A6,B1:B6,2,1)", "n:0.0018942471146003936"},
          {"_xlfn.T.TEST(A1:A6,B1:B6,1,1)", "n:0.0009471235573001968"},
          {"_xlfn.T.TEST(A1:A6,B1:B6,2,2)", "n:0.3498538391370006"},
          {"_xlfn.T.TEST(A1:A6,B1:B6,2,3)", "n:0.3501912803880517"},
          {"_xlfn.T.TEST(A1:A6,B1:B5,2,3)", "n:0.14512859754073085"},
          {"_xlfn.T.TEST(A1:A6,B1:B6,2.7,2.2)", "n:0.3498538391370006"},
          {"_xlfn.T.TEST(A1:A6,B1:B5,2,1)", "e:#N/A"},
          {"_xlfn.T.TEST(A1:A6,B1:B6,3,1)", "e:#NUM!"},
          {"_xlfn.T.TEST(A1:A6,B1:B6,2,4)", "e:#NUM!"},
          {"_xlfn.T.TEST(A1,B1,2,2)", "e:#DIV/0!"},
          {"_xlfn.T.TEST(A1:A6,H1:H2,2,2)", "e:#DIV/0!"},
          {"TTEST(A1:A6,B1:B6,2,1)", "n:0.0018942471146003936"},
          {"_xlfn.F.TEST(A1:A6,B1:B6)", "n:0.7937329113967215"},
          {"_xlfn.F.TEST(A1:A6,B1)", "e:#DIV/0!"},
          {"FTEST(A1:A5,B2:B6)", "n:0.5054951526939111"},
          {"_xlfn.Z.TEST(A1:A6,4)", "n:0.20966825979188647"},
          {"_xlfn.Z.TEST(A1:A6,6,2)", "n:0.8896643190400766"},
          {"_xlfn.Z.TEST(A1:A6,6,0)", "e:#DIV/0!"},
          {"_xlfn.Z.TEST(A1,6)", "e:#DIV/0!"},
          {"ZTEST(A1:A6,4)", "n:0.20966825979188647"},
          {"PROB(A1:A6,C1:C6,3)", "n:0.1"},
          {"PROB(A1:A6,C1:C6,3,8)", "n:0.75"},
          {"PROB(A1:A6,C1:C5,3,8)", "e:#N/A"},
          {"PROB(A1:A6,C1:C6*2,3,8)", "e:#NUM!"},
          {"PROB(A1:A6,C1:C6-0.1,3,8)", "e:#NUM!"},
      },
      Inputs());
}

TEST(FileDistributionConformance, ConfidenceAndSpecialFunctions) {
  CheckFileCases(
      {
          {"_xlfn.CONFIDENCE.NORM(0.05,2.5,50)", "n:0.692951912174839"},
          {"_xlfn.CONFIDENCE.NORM(0.05,2.5,0.5)", "e:#NUM!"},
          {"_xlfn.CONFIDENCE.NORM(1,2.5,50)", "e:#NUM!"},
          {"_xlfn.CONFIDENCE.NORM(0.05,0,50)", "e:#NUM!"},
          {"_xlfn.CONFIDENCE.T(0.05,1,50)", "n:0.28419685549573"},
          {"_xlfn.CONFIDENCE.T(0.05,1,1.5)", "e:#DIV/0!"},
          {"_xlfn.CONFIDENCE.T(0.05,1,2.5)", "n:8.98464353209375"},
          {"CONFIDENCE(0.05,2.5,50)", "n:0.692951912174839"},
          {"FISHER(0.75)", "n:0.9729550745276566"},
          {"FISHER(1)", "e:#NUM!"},
          {"FISHERINV(0.972955)", "n:0.7499999673941484"},
          {"GAMMALN(4.5)", "n:2.4537365708424423"},
          {"_xlfn.GAMMALN.PRECISE(4.5)", "n:2.4537365708424423"},
          {"GAMMALN(0)", "e:#NUM!"},
          {"_xlfn.GAMMA(2.5)", "n:1.329340388179137"},
          {"_xlfn.GAMMA(-3.75)", "n:0.2678661288614166"},
          {"_xlfn.GAMMA(0)", "e:#NUM!"},
          {"_xlfn.GAMMA(-2)", "e:#NUM!"},
          {"_xlfn.GAMMA(171)", "n:7.257415615307999E+306"},
          {"_xlfn.GAMMA(172)", "e:#NUM!"},
          {"ERF(0.745)", "n:0.7079289200957377"},
          {"ERF(1,2)", "n:0.15262147206923787"},
          {"ERF(2,1)", "n:-0.15262147206923787"},
          {"ERF(-1)", "n:-0.8427007929497149"},
          {"_xlfn.ERF.PRECISE(-1.5)", "n:-0.9661051464753108"},
          {"ERFC(-1)", "n:1.8427007929497148"},
          {"_xlfn.ERFC.PRECISE(1)", "n:0.15729920705028513"},
          {"BESSELI(1.5,1)", "n:0.9816664285779075"},
          {"BESSELI(-1.5,1)", "n:-0.9816664285779075"},
          {"BESSELI(-1.5,2)", "n:0.33783461833568074"},
          {"BESSELI(1.5,1.9)", "n:0.9816664285779075"},
          {"BESSELI(10,5)", "n:777.18828640326"},
          {"BESSELI(1.5,-1)", "e:#NUM!"},
          {"BESSELJ(1.9,2)", "n:0.32992572769238726"},
          {"BESSELJ(-1.9,1)", "n:-0.5811570727134341"},
          {"BESSELJ(0,0)", "n:1"},
          {"BESSELJ(30,3)", "n:0.129211228759725"},
          {"BESSELK(1.5,1)", "n:0.2773878004568438"},
          {"BESSELK(10,5)", "n:5.754184998531228E-05"},
          {"BESSELK(0,1)", "e:#NUM!"},
          {"BESSELY(2.5,1)", "n:0.1459181379667858"},
          {"BESSELY(2.5,0)", "n:0.4980703596152319"},
          {"BESSELY(30,3)", "n:-0.06803569025319872"},
          {"BESSELY(0,1)", "e:#NUM!"},
      },
      Inputs());
}

// Errors in arguments are the result, texts must hold numbers, booleans are
// 1 and 0, empty cells 0.
TEST(FileDistributionConformance, ArgumentsAsFilesReadThem) {
  CheckFileCases(
      {
          {"_xlfn.NORM.DIST(H1,0,1,TRUE)", "e:#VALUE!"},
          {"_xlfn.NORM.DIST(&quot;2&quot;,0,1,TRUE)", "n:0.9772498680518208"},
          {"_xlfn.NORM.DIST(1/0,0,1,TRUE)", "e:#DIV/0!"},
          {"_xlfn.NORM.DIST(H2,0,1,TRUE)", "n:0.8413447460685429"},
          {"_xlfn.NORM.DIST(J1,0,1,TRUE)", "n:0.5"},
          {"_xlfn.BETA.INV(0.5,8,NA())", "e:#N/A"},
          {"BESSELJ(&quot;x&quot;,1)", "e:#VALUE!"},
          {"ERF(H1)", "e:#VALUE!"},
          {"_xlfn.T.TEST(A1:A6,B1:B6,2,NA())", "e:#N/A"},
          {"_xlfn.Z.TEST(A1:A6,H1)", "e:#VALUE!"},
          // Given arrays where a number is wanted, they compute position by position.
          {"SUMPRODUCT(_xlfn.NORM.S.DIST(A1:A3,TRUE))", "n:2.99861814407497"},
      },
      Inputs());
}

}  // namespace
}  // namespace quadrell::test
