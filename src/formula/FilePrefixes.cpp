#include "formula/FilePrefixes.h"

#include <unordered_set>

namespace quadrell {

namespace {

constexpr const char16_t* kNewer[] = {
    u"ACOT", u"ACOTH", u"AGGREGATE", u"ANCHORARRAY", u"ARABIC", u"ARRAYTOTEXT", u"BASE", u"BETA.DIST", u"BETA.INV",
    u"BINOM.DIST", u"BINOM.DIST.RANGE", u"BINOM.INV", u"BITAND", u"BITLSHIFT", u"BITOR", u"BITRSHIFT", u"BITXOR",
    u"BYCOL", u"BYROW", u"CEILING.MATH", u"CEILING.PRECISE", u"CHISQ.DIST", u"CHISQ.DIST.RT", u"CHISQ.INV",
    u"CHISQ.INV.RT", u"CHISQ.TEST", u"CHOOSECOLS", u"CHOOSEROWS", u"COMBINA", u"CONCAT", u"CONFIDENCE.NORM",
    u"CONFIDENCE.T", u"COT", u"COTH", u"COVARIANCE.P", u"COVARIANCE.S", u"CSC", u"CSCH", u"DAYS", u"DECIMAL", u"DROP",
    u"ECMA.CEILING", u"ERF.PRECISE", u"ERFC.PRECISE", u"EXPAND", u"EXPON.DIST", u"F.DIST", u"F.DIST.RT", u"F.INV",
    u"F.INV.RT", u"F.TEST", u"FIELDVALUE", u"FILTERXML", u"FLOOR.MATH", u"FLOOR.PRECISE", u"FORECAST.ETS",
    u"FORECAST.ETS.CONFINT", u"FORECAST.ETS.SEASONALITY", u"FORECAST.ETS.STAT", u"FORECAST.LINEAR", u"FORMULATEXT",
    u"GAMMA", u"GAMMA.DIST", u"GAMMA.INV", u"GAMMALN.PRECISE", u"GAUSS", u"HSTACK", u"HYPGEOM.DIST", u"IFNA",
    u"IFS", u"IMAGE", u"IMCOSH", u"IMCOT", u"IMCSC", u"IMCSCH", u"IMSEC", u"IMSECH", u"IMSINH", u"IMTAN",
    u"ISFORMULA", u"ISO.CEILING", u"ISOMITTED", u"ISOWEEKNUM", u"LAMBDA", u"LET", u"LOGNORM.DIST", u"LOGNORM.INV",
    u"MAKEARRAY", u"MAP", u"MAXIFS", u"MINIFS", u"MODE.MULT", u"MODE.SNGL", u"MUNIT", u"NEGBINOM.DIST",
    u"NETWORKDAYS.INTL", u"NORM.DIST", u"NORM.INV", u"NORM.S.DIST", u"NORM.S.INV", u"NUMBERVALUE", u"PDURATION",
    u"PERCENTILE.EXC", u"PERCENTILE.INC", u"PERCENTRANK.EXC", u"PERCENTRANK.INC", u"PERMUTATIONA", u"PHI",
    u"POISSON.DIST", u"QUARTILE.EXC", u"QUARTILE.INC", u"QUERYSTRING", u"RANDARRAY", u"RANK.AVG", u"RANK.EQ",
    u"REDUCE", u"REGEXEXTRACT", u"REGEXREPLACE", u"REGEXTEST", u"RRI", u"SCAN", u"SEC", u"SECH", u"SEQUENCE", u"SHEET", u"SHEETS", u"SINGLE", u"SKEW.P", u"SORTBY",
    u"STDEV.P", u"STDEV.S", u"SWITCH", u"T.DIST", u"T.DIST.2T", u"T.DIST.RT", u"T.INV", u"T.INV.2T", u"T.TEST",
    u"TAKE", u"TEXTAFTER", u"TEXTBEFORE", u"TEXTJOIN", u"TEXTSPLIT", u"TOCOL", u"TOROW", u"UNICHAR", u"UNICODE",
    u"UNIQUE", u"VALUETOTEXT", u"VAR.P", u"VAR.S", u"VSTACK", u"WEBSERVICE", u"WEIBULL.DIST", u"WORKDAY.INTL",
    u"WRAPCOLS", u"WRAPROWS", u"XLOOKUP", u"XMATCH", u"XOR", u"Z.TEST",
};

// Array functions that also carry the worksheet prefix.
constexpr const char16_t* kWorksheet[] = {u"SORT", u"FILTER"};

}  // namespace

std::u16string_view FilePrefix(std::u16string_view name) {
  static const auto* newer = new std::unordered_set<std::u16string_view>(std::begin(kNewer), std::end(kNewer));
  for (std::u16string_view w : kWorksheet) {
    if (name == w) return u"_xlfn._xlws.";
  }
  return newer->count(name) ? u"_xlfn." : u"";
}

}  // namespace quadrell
