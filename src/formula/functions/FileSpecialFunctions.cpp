// Special functions of spreadsheet files: the error function and its
// complement, the gamma function and its logarithm, Fisher's transformation,
// and the Bessel functions of whole order.
#include <boost/math/special_functions/bessel.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include "formula/functions/FileNumericSupport.h"
#include "formula/functions/Functions.h"

namespace quadrell {
namespace {

using namespace fn;
namespace bm = boost::math;

// ERF(lower; [upper]): erf(lower), or erf(upper) - erf(lower).
Outcome Erf(const Numbers& n) {
  if (!n.Has(1)) return bm::erf(n.a[0], MathPolicy());
  return bm::erf(n.a[1], MathPolicy()) - bm::erf(n.a[0], MathPolicy());
}

Outcome ErfPrecise(const Numbers& n) { return bm::erf(n.a[0], MathPolicy()); }

Outcome Erfc(const Numbers& n) { return bm::erfc(n.a[0], MathPolicy()); }

// Zero and the negative whole numbers are poles.
Outcome Gamma(const Numbers& n) {
  double x = n.a[0];
  if (x <= 0 && x == std::floor(x)) return kErrorNum;
  return bm::tgamma(x, MathPolicy());
}

Outcome GammaLn(const Numbers& n) {
  if (!(n.a[0] > 0)) return kErrorNum;
  return bm::lgamma(n.a[0], MathPolicy());
}

Outcome Fisher(const Numbers& n) {
  double x = n.a[0];
  if (!(x > -1 && x < 1)) return kErrorNum;
  return std::atanh(x);
}

Outcome FisherInv(const Numbers& n) { return std::tanh(n.a[0]); }

// The order of a Bessel function: a whole number from 0 on.
bool BesselOrder(const Numbers& n, double& order) {
  order = n.Whole(1);
  return order >= 0 && order <= 2147483647.0;
}

Outcome BesselI(const Numbers& n) {
  double order, x = n.a[0];
  if (!BesselOrder(n, order)) return kErrorNum;
  // I of whole order n at -x is (-1)^n I(x).
  double value = bm::cyl_bessel_i(order, std::fabs(x), MathPolicy());
  return x < 0 && std::fmod(order, 2) == 1 ? -value : value;
}

Outcome BesselJ(const Numbers& n) {
  double order, x = n.a[0];
  if (!BesselOrder(n, order)) return kErrorNum;
  double value = bm::cyl_bessel_j(order, std::fabs(x), MathPolicy());
  return x < 0 && std::fmod(order, 2) == 1 ? -value : value;
}

Outcome BesselK(const Numbers& n) {
  double order, x = n.a[0];
  if (!BesselOrder(n, order) || !(x > 0)) return kErrorNum;
  return bm::cyl_bessel_k(order, x, MathPolicy());
}

Outcome BesselY(const Numbers& n) {
  double order, x = n.a[0];
  if (!BesselOrder(n, order) || !(x > 0)) return kErrorNum;
  return bm::cyl_neumann(order, x, MathPolicy());
}

const FunctionDefinition kFunctions[] = {
    {u"ERF", u"GAUSSFEHLER", "eo", OfNumbers<Erf>},
    {u"ERF.PRECISE", u"GAUSSF.GENAU", "e", OfNumbers<ErfPrecise>},
    {u"ERFC", u"GAUSSFKOMPL", "e", OfNumbers<Erfc>},
    {u"ERFC.PRECISE", u"GAUSSFKOMPL.GENAU", "e", OfNumbers<Erfc>},
    {u"GAMMA", u"GAMMA", "e", OfNumbers<Gamma>},
    {u"GAMMALN", u"GAMMALN", "e", OfNumbers<GammaLn>},
    {u"GAMMALN.PRECISE", u"GAMMALN.GENAU", "e", OfNumbers<GammaLn>},
    {u"FISHER", u"FISHER", "e", OfNumbers<Fisher>},
    {u"FISHERINV", u"FISHERINV", "e", OfNumbers<FisherInv>},
    {u"BESSELI", u"BESSELI", "ee", OfNumbers<BesselI>},
    {u"BESSELJ", u"BESSELJ", "ee", OfNumbers<BesselJ>},
    {u"BESSELK", u"BESSELK", "ee", OfNumbers<BesselK>},
    {u"BESSELY", u"BESSELY", "ee", OfNumbers<BesselY>},
};

}  // namespace

std::span<const FunctionDefinition> FileSpecialFunctions() { return kFunctions; }

bool IsSpecialFunctionOfNumbers(std::u16string_view english) {
  for (const FunctionDefinition& d : kFunctions) {
    if (d.english == english) return true;
  }
  return false;
}

}  // namespace quadrell
