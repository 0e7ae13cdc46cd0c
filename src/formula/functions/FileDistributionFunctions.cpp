// The probability distributions of spreadsheet files with their inverses,
// under their current names and the older ones with their own arguments
// (NORMDIST, TDIST with tails, BETADIST with bounds ...). Arguments outside a
// distribution's domain give #NUM!, as files' programs do.
#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/exponential.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/gamma.hpp>
#include <boost/math/distributions/hypergeometric.hpp>
#include <boost/math/distributions/lognormal.hpp>
#include <boost/math/distributions/negative_binomial.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/poisson.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/distributions/weibull.hpp>

#include "formula/functions/FileNumericSupport.h"
#include "formula/functions/Functions.h"

namespace quadrell {
namespace {

using namespace fn;
namespace bm = boost::math;

// Degrees of freedom beyond this are refused, as files' programs refuse them.
constexpr double kMaxFreedom = 1e10;
// Counts of the hypergeometric distribution: Boost takes them as unsigned
// integers and loses its precision in the highest bit.
constexpr double kMaxCount = 2147483647.0;
constexpr double kMaxExactWhole = 9007199254740992.0;

template <typename Distribution>
double Density(const Distribution& d, double x, bool cumulative) {
  return cumulative ? bm::cdf(d, x) : bm::pdf(d, x);
}

// --- Normal and log-normal

Outcome NormDist(const Numbers& n) {
  if (!(n.a[2] > 0)) return kErrorNum;
  return Density(bm::normal_distribution<double, MathPolicy>(n.a[1], n.a[2]), n.a[0], n.Flag(3));
}

Outcome NormInv(const Numbers& n) {
  if (!OpenProbability(n.a[0]) || !(n.a[2] > 0)) return kErrorNum;
  return bm::quantile(bm::normal_distribution<double, MathPolicy>(n.a[1], n.a[2]), n.a[0]);
}

Outcome NormSDist(const Numbers& n) {
  return Density(bm::normal_distribution<double, MathPolicy>(0, 1), n.a[0], n.Flag(1));
}

Outcome NormSDistLegacy(const Numbers& n) { return bm::cdf(bm::normal_distribution<double, MathPolicy>(0, 1), n.a[0]); }

Outcome NormSInv(const Numbers& n) {
  if (!OpenProbability(n.a[0])) return kErrorNum;
  return bm::quantile(bm::normal_distribution<double, MathPolicy>(0, 1), n.a[0]);
}

Outcome Phi(const Numbers& n) { return bm::pdf(bm::normal_distribution<double, MathPolicy>(0, 1), n.a[0]); }

// The probability of the standard normal between its mean and x.
Outcome Gauss(const Numbers& n) {
  double x = n.a[0];
  // erf keeps the precision near 0 that cdf(x) - 0.5 would lose.
  return 0.5 * bm::erf(x / std::sqrt(2.0), MathPolicy());
}

Outcome LognormDist(const Numbers& n) {
  if (!(n.a[0] > 0) || !(n.a[2] > 0)) return kErrorNum;
  return Density(bm::lognormal_distribution<double, MathPolicy>(n.a[1], n.a[2]), n.a[0], n.Flag(3));
}

Outcome LognormDistLegacy(const Numbers& n) {
  if (!(n.a[0] > 0) || !(n.a[2] > 0)) return kErrorNum;
  return bm::cdf(bm::lognormal_distribution<double, MathPolicy>(n.a[1], n.a[2]), n.a[0]);
}

Outcome LognormInv(const Numbers& n) {
  if (!OpenProbability(n.a[0]) || !(n.a[2] > 0)) return kErrorNum;
  return bm::quantile(bm::lognormal_distribution<double, MathPolicy>(n.a[1], n.a[2]), n.a[0]);
}

// --- Binomial, negative binomial, Poisson, hypergeometric

Outcome BinomDist(const Numbers& n) {
  double k = n.Whole(0), trials = n.Whole(1), p = n.a[2];
  if (k < 0 || k > trials || !ClosedProbability(p)) return kErrorNum;
  return Density(bm::binomial_distribution<double, MathPolicy>(trials, p), k, n.Flag(3));
}

// BINOM.DIST.RANGE(trials; p; s; [s2]): the probability of s to s2 successes (s alone without s2).
Outcome BinomDistRange(const Numbers& n) {
  double trials = n.Whole(0), p = n.a[1], low = n.Whole(2), high = n.Has(3) ? n.Whole(3) : low;
  if (trials < 0 || !ClosedProbability(p) || low < 0 || low > trials || high < low || high > trials) return kErrorNum;
  bm::binomial_distribution<double, MathPolicy> d(trials, p);
  if (low == high) return bm::pdf(d, low);
  double below = low > 0 ? bm::cdf(d, low - 1) : 0.0;
  // The upper tail keeps its precision where the sum is close to 1.
  if (below > 0.5) return bm::cdf(bm::complement(d, low - 1)) - bm::cdf(bm::complement(d, high));
  return bm::cdf(d, high) - below;
}

// The smallest number of successes whose cumulative probability reaches alpha.
Outcome BinomInv(const Numbers& n) {
  double trials = n.Whole(0), p = n.a[1], alpha = n.a[2];
  // Beyond 2^53 trials whole numbers are no longer exact and the search would not end.
  if (trials < 0 || trials > kMaxExactWhole || !ClosedProbability(p) || !ClosedProbability(alpha)) return kErrorNum;
  bm::binomial_distribution<double, MathPolicy> d(trials, p);
  double low = 0, high = trials;  // cdf(high) is 1, so the answer lies in [low, high]
  // Near 1 the cumulative probability rounds to 1 long before the last count:
  // there the upper tail is compared with 1 - alpha instead.
  bool upperTail = alpha > 0.5;
  while (low < high) {  // a bisection over whole numbers: at most 64 steps
    double mid = std::floor(low + (high - low) / 2);
    double c = upperTail ? bm::cdf(bm::complement(d, mid)) : bm::cdf(d, mid);
    if (std::isnan(c)) return kErrorNum;
    if (upperTail ? c <= 1 - alpha : c >= alpha) high = mid;
    else low = mid + 1;
  }
  return low;
}

Outcome NegbinomDist(const Numbers& n) {
  double failures = n.Whole(0), successes = n.Whole(1), p = n.a[2];
  if (failures < 0 || successes < 1 || !ClosedProbability(p)) return kErrorNum;
  bool cumulative = n.Has(3) && n.Flag(3);
  if (p == 0) return 0.0;  // success never comes
  return Density(bm::negative_binomial_distribution<double, MathPolicy>(successes, p), failures, cumulative);
}

Outcome PoissonDist(const Numbers& n) {
  double k = n.Whole(0), mean = n.a[1];
  if (k < 0 || !(mean > 0)) return kErrorNum;
  return Density(bm::poisson_distribution<double, MathPolicy>(mean), k, n.Flag(2));
}

// HYPGEOM.DIST(s; sample; successes in population; population; cumulative).
Outcome HypgeomDist(const Numbers& n) {
  double s = n.Whole(0), sample = n.Whole(1), good = n.Whole(2), population = n.Whole(3);
  if (s < 0 || sample <= 0 || good <= 0 || population <= 0 || sample > population || good > population ||
      population > kMaxCount) {
    return kErrorNum;
  }
  if (s > std::min(sample, good) || s < std::max(0.0, sample - population + good)) return kErrorNum;
  bm::hypergeometric_distribution<double, MathPolicy> d(static_cast<unsigned>(good), static_cast<unsigned>(sample),
                                                        static_cast<unsigned>(population));
  bool cumulative = n.Has(4) && n.Flag(4);
  auto k = static_cast<unsigned>(s);
  return cumulative ? bm::cdf(d, k) : bm::pdf(d, k);
}

// --- Exponential, gamma, beta, Weibull

Outcome ExponDist(const Numbers& n) {
  double x = n.a[0], lambda = n.a[1];
  if (x < 0 || !(lambda > 0)) return kErrorNum;
  return Density(bm::exponential_distribution<double, MathPolicy>(lambda), x, n.Flag(2));
}

Outcome GammaDist(const Numbers& n) {
  double x = n.a[0], shape = n.a[1], scale = n.a[2];
  if (x < 0 || !(shape > 0) || !(scale > 0)) return kErrorNum;
  // At 0 the density is 1/scale for shape 1, 0 above, unbounded below.
  if (x == 0 && !n.Flag(3)) return shape == 1 ? 1 / scale : (shape > 1 ? 0.0 : kNotANumber);
  return Density(bm::gamma_distribution<double, MathPolicy>(shape, scale), x, n.Flag(3));
}

Outcome GammaInv(const Numbers& n) {
  double p = n.a[0], shape = n.a[1], scale = n.a[2];
  if (!ClosedProbability(p) || !(shape > 0) || !(scale > 0)) return kErrorNum;
  if (p == 0) return 0.0;
  return bm::quantile(bm::gamma_distribution<double, MathPolicy>(shape, scale), p);
}

// The beta distribution on [lower, upper] (0 and 1 unless given).
Outcome BetaOn(double x, double alpha, double beta, bool cumulative, double lower, double upper) {
  if (!(alpha > 0) || !(beta > 0) || !(lower < upper) || x < lower || x > upper) return kErrorNum;
  double width = upper - lower;
  bm::beta_distribution<double, MathPolicy> d(alpha, beta);
  double y = (x - lower) / width;
  return cumulative ? bm::cdf(d, y) : bm::pdf(d, y) / width;
}

Outcome BetaDist(const Numbers& n) { return BetaOn(n.a[0], n.a[1], n.a[2], n.Flag(3), n.Or(4, 0), n.Or(5, 1)); }

Outcome BetaDistLegacy(const Numbers& n) { return BetaOn(n.a[0], n.a[1], n.a[2], true, n.Or(3, 0), n.Or(4, 1)); }

Outcome BetaInv(const Numbers& n) {
  double p = n.a[0], alpha = n.a[1], beta = n.a[2], lower = n.Or(3, 0), upper = n.Or(4, 1);
  if (!ClosedProbability(p) || !(alpha > 0) || !(beta > 0) || !(lower < upper)) return kErrorNum;
  return lower + (upper - lower) * bm::quantile(bm::beta_distribution<double, MathPolicy>(alpha, beta), p);
}

Outcome WeibullDist(const Numbers& n) {
  double x = n.a[0], shape = n.a[1], scale = n.a[2];
  if (x < 0 || !(shape > 0) || !(scale > 0)) return kErrorNum;
  return Density(bm::weibull_distribution<double, MathPolicy>(shape, scale), x, n.Flag(3));
}

// --- Chi-squared, Student's t, F

bool FreedomFits(double df) { return df >= 1 && df <= kMaxFreedom; }

Outcome ChisqDist(const Numbers& n) {
  double x = n.a[0], df = n.Whole(1);
  if (x < 0 || !FreedomFits(df)) return kErrorNum;
  bm::chi_squared_distribution<double, MathPolicy> d(df);
  if (!n.Flag(2) && x == 0) return df == 2 ? 0.5 : (df > 2 ? 0.0 : kNotANumber);
  return Density(d, x, n.Flag(2));
}

Outcome ChisqDistRt(const Numbers& n) {
  double x = n.a[0], df = n.Whole(1);
  if (x < 0 || !FreedomFits(df)) return kErrorNum;
  return bm::cdf(bm::complement(bm::chi_squared_distribution<double, MathPolicy>(df), x));
}

Outcome ChisqInv(const Numbers& n) {
  double p = n.a[0], df = n.Whole(1);
  if (!ClosedProbability(p) || !FreedomFits(df)) return kErrorNum;
  return bm::quantile(bm::chi_squared_distribution<double, MathPolicy>(df), p);
}

Outcome ChisqInvRt(const Numbers& n) {
  double p = n.a[0], df = n.Whole(1);
  if (!ClosedProbability(p) || !FreedomFits(df)) return kErrorNum;
  return bm::quantile(bm::complement(bm::chi_squared_distribution<double, MathPolicy>(df), p));
}

Outcome TDist(const Numbers& n) {
  double x = n.a[0], df = n.Whole(1);
  if (!FreedomFits(df)) return kErrorNum;
  return Density(bm::students_t_distribution<double, MathPolicy>(df), x, n.Flag(2));
}

Outcome TDistRt(const Numbers& n) {
  double x = n.a[0], df = n.Whole(1);
  if (!FreedomFits(df)) return kErrorNum;
  return bm::cdf(bm::complement(bm::students_t_distribution<double, MathPolicy>(df), x));
}

Outcome TDist2T(const Numbers& n) {
  double x = n.a[0], df = n.Whole(1);
  if (x < 0 || !FreedomFits(df)) return kErrorNum;
  return 2 * bm::cdf(bm::complement(bm::students_t_distribution<double, MathPolicy>(df), x));
}

// TDIST(x; df; tails): the upper tail, or both tails, of x >= 0 with whole degrees of freedom.
Outcome TDistLegacy(const Numbers& n) {
  double x = n.a[0], df = n.Whole(1), tails = n.Whole(2);
  if (x < 0 || !FreedomFits(df) || (tails != 1 && tails != 2)) return kErrorNum;
  return tails * bm::cdf(bm::complement(bm::students_t_distribution<double, MathPolicy>(df), x));
}

Outcome TInv(const Numbers& n) {
  double p = n.a[0], df = n.Whole(1);
  if (!OpenProbability(p) || !FreedomFits(df)) return kErrorNum;
  return bm::quantile(bm::students_t_distribution<double, MathPolicy>(df), p);
}

// The t that both tails together exceed with probability p.
Outcome TInv2T(const Numbers& n) {
  double p = n.a[0], df = n.Whole(1);
  if (!(p > 0 && p <= 1) || !FreedomFits(df)) return kErrorNum;
  return bm::quantile(bm::complement(bm::students_t_distribution<double, MathPolicy>(df), p / 2));
}

bool FreedomsFit(double d1, double d2) { return FreedomFits(d1) && FreedomFits(d2); }

Outcome FDist(const Numbers& n) {
  double x = n.a[0], d1 = n.Whole(1), d2 = n.Whole(2);
  if (x < 0 || !FreedomsFit(d1, d2)) return kErrorNum;
  bool cumulative = n.Flag(3);
  if (!cumulative && x == 0) return d1 == 2 ? 1.0 : (d1 > 2 ? 0.0 : kNotANumber);
  return Density(bm::fisher_f_distribution<double, MathPolicy>(d1, d2), x, cumulative);
}

Outcome FDistRt(const Numbers& n) {
  double x = n.a[0], d1 = n.Whole(1), d2 = n.Whole(2);
  if (x < 0 || !FreedomsFit(d1, d2)) return kErrorNum;
  return bm::cdf(bm::complement(bm::fisher_f_distribution<double, MathPolicy>(d1, d2), x));
}

Outcome FInv(const Numbers& n) {
  double p = n.a[0], d1 = n.Whole(1), d2 = n.Whole(2);
  if (!ClosedProbability(p) || !FreedomsFit(d1, d2)) return kErrorNum;
  return bm::quantile(bm::fisher_f_distribution<double, MathPolicy>(d1, d2), p);
}

Outcome FInvRt(const Numbers& n) {
  double p = n.a[0], d1 = n.Whole(1), d2 = n.Whole(2);
  if (!ClosedProbability(p) || !FreedomsFit(d1, d2)) return kErrorNum;
  return bm::quantile(bm::complement(bm::fisher_f_distribution<double, MathPolicy>(d1, d2), p));
}

// --- Confidence intervals

Outcome ConfidenceNorm(const Numbers& n) {
  double alpha = n.a[0], sd = n.a[1], size = n.Whole(2);
  if (!OpenProbability(alpha) || !(sd > 0) || size < 1) return kErrorNum;
  double z = bm::quantile(bm::complement(bm::normal_distribution<double, MathPolicy>(0, 1), alpha / 2));
  return z * sd / std::sqrt(size);
}

Outcome ConfidenceT(const Numbers& n) {
  double alpha = n.a[0], sd = n.a[1], size = n.Whole(2);
  if (!OpenProbability(alpha) || !(sd > 0) || size < 1) return kErrorNum;
  if (size == 1) return kErrorDiv0;
  double t = bm::quantile(bm::complement(bm::students_t_distribution<double, MathPolicy>(size - 1), alpha / 2));
  return t * sd / std::sqrt(size);
}

const FunctionDefinition kFunctions[] = {
    {u"NORM.DIST", u"NORM.VERT", "eeee", OfNumbers<NormDist>},
    {u"NORM.INV", u"NORM.INV", "eee", OfNumbers<NormInv>},
    {u"NORM.S.DIST", u"NORM.S.VERT", "ee", OfNumbers<NormSDist>},
    {u"NORM.S.INV", u"NORM.S.INV", "e", OfNumbers<NormSInv>},
    {u"PHI", u"PHI", "e", OfNumbers<Phi>},
    {u"GAUSS", u"GAUSS", "e", OfNumbers<Gauss>},
    {u"LOGNORM.DIST", u"LOGNORM.VERT", "eeee", OfNumbers<LognormDist>},
    {u"LOGNORM.INV", u"LOGNORM.INV", "eee", OfNumbers<LognormInv>},
    {u"BINOM.DIST", u"BINOM.VERT", "eeee", OfNumbers<BinomDist>},
    {u"BINOM.DIST.RANGE", u"BINOM.VERT.BEREICH", "eeeo", OfNumbers<BinomDistRange>},
    {u"BINOM.INV", u"BINOM.INV", "eee", OfNumbers<BinomInv>},
    {u"NEGBINOM.DIST", u"NEGBINOM.VERT", "eeee", OfNumbers<NegbinomDist>},
    {u"POISSON.DIST", u"POISSON.VERT", "eee", OfNumbers<PoissonDist>},
    {u"EXPON.DIST", u"EXPON.VERT", "eee", OfNumbers<ExponDist>},
    {u"GAMMA.DIST", u"GAMMA.VERT", "eeee", OfNumbers<GammaDist>},
    {u"GAMMA.INV", u"GAMMA.INV", "eee", OfNumbers<GammaInv>},
    {u"BETA.DIST", u"BETA.VERT", "eeeeoo", OfNumbers<BetaDist>},
    {u"BETA.INV", u"BETA.INV", "eeeoo", OfNumbers<BetaInv>},
    {u"CHISQ.DIST", u"CHIQU.VERT", "eee", OfNumbers<ChisqDist>},
    {u"CHISQ.DIST.RT", u"CHIQU.VERT.RE", "ee", OfNumbers<ChisqDistRt>},
    {u"CHISQ.INV", u"CHIQU.INV", "ee", OfNumbers<ChisqInv>},
    {u"CHISQ.INV.RT", u"CHIQU.INV.RE", "ee", OfNumbers<ChisqInvRt>},
    {u"T.DIST", u"T.VERT", "eee", OfNumbers<TDist>},
    {u"T.DIST.2T", u"T.VERT.2S", "ee", OfNumbers<TDist2T>},
    {u"T.DIST.RT", u"T.VERT.RE", "ee", OfNumbers<TDistRt>},
    {u"T.INV", u"T.INV", "ee", OfNumbers<TInv>},
    {u"T.INV.2T", u"T.INV.2S", "ee", OfNumbers<TInv2T>},
    {u"F.DIST", u"F.VERT", "eeee", OfNumbers<FDist>},
    {u"F.DIST.RT", u"F.VERT.RE", "eee", OfNumbers<FDistRt>},
    {u"F.INV", u"F.INV", "eee", OfNumbers<FInv>},
    {u"F.INV.RT", u"F.INV.RE", "eee", OfNumbers<FInvRt>},
    {u"WEIBULL.DIST", u"WEIBULL.VERT", "eeee", OfNumbers<WeibullDist>},
    {u"HYPGEOM.DIST", u"HYPGEOM.VERT", "eeeee", OfNumbers<HypgeomDist>},
    {u"CONFIDENCE.NORM", u"KONFIDENZ.NORM", "eee", OfNumbers<ConfidenceNorm>},
    {u"CONFIDENCE.T", u"KONFIDENZ.T", "eee", OfNumbers<ConfidenceT>},
    // The older names, some with arguments of their own.
    {u"NORMDIST", u"NORMVERT", "eeee", OfNumbers<NormDist>},
    {u"NORMINV", u"NORMINV", "eee", OfNumbers<NormInv>},
    {u"NORMSDIST", u"STANDNORMVERT", "e", OfNumbers<NormSDistLegacy>},
    {u"NORMSINV", u"STANDNORMINV", "e", OfNumbers<NormSInv>},
    {u"LOGNORMDIST", u"LOGNORMVERT", "eee", OfNumbers<LognormDistLegacy>},
    {u"LOGINV", u"LOGINV", "eee", OfNumbers<LognormInv>},
    {u"BINOMDIST", u"BINOMVERT", "eeee", OfNumbers<BinomDist>},
    {u"CRITBINOM", u"KRITBINOM", "eee", OfNumbers<BinomInv>},
    {u"NEGBINOMDIST", u"NEGBINOMVERT", "eee", OfNumbers<NegbinomDist>},
    {u"POISSON", u"POISSON", "eee", OfNumbers<PoissonDist>},
    {u"EXPONDIST", u"EXPONVERT", "eee", OfNumbers<ExponDist>},
    {u"GAMMADIST", u"GAMMAVERT", "eeee", OfNumbers<GammaDist>},
    {u"GAMMAINV", u"GAMMAINV", "eee", OfNumbers<GammaInv>},
    {u"BETADIST", u"BETAVERT", "eeeoo", OfNumbers<BetaDistLegacy>},
    {u"BETAINV", u"BETAINV", "eeeoo", OfNumbers<BetaInv>},
    {u"CHIDIST", u"CHIVERT", "ee", OfNumbers<ChisqDistRt>},
    {u"CHIINV", u"CHIINV", "ee", OfNumbers<ChisqInvRt>},
    {u"TDIST", u"TVERT", "eee", OfNumbers<TDistLegacy>},
    {u"TINV", u"TINV", "ee", OfNumbers<TInv2T>},
    {u"FDIST", u"FVERT", "eee", OfNumbers<FDistRt>},
    {u"FINV", u"FINV", "eee", OfNumbers<FInvRt>},
    {u"WEIBULL", u"WEIBULL", "eeee", OfNumbers<WeibullDist>},
    {u"HYPGEOMDIST", u"HYPGEOMVERT", "eeee", OfNumbers<HypgeomDist>},
    {u"CONFIDENCE", u"KONFIDENZ", "eee", OfNumbers<ConfidenceNorm>},
};

}  // namespace

std::span<const FunctionDefinition> FileDistributionFunctions() { return kFunctions; }

bool IsDistributionOfNumbers(std::u16string_view english) {
  for (const FunctionDefinition& d : kFunctions) {
    if (d.english == english) return true;
  }
  return false;
}

}  // namespace quadrell
