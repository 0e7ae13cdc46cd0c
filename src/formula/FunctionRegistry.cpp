#include "formula/FunctionRegistry.h"

#include <algorithm>
#include <cstdlib>

#include "context/ApplicationContext.h"
#include "formula/FileFunctionNames.h"
#include "formula/FormulaNode.h"
#include "formula/functions/Functions.h"

namespace quadrell {

namespace {

// Registration order, by English name. The order decides which entry a name
// finds first and the order in which the input bar offers names.
constexpr const char16_t* kOrder[] = {
    u"ADD", u"CONCAT", u"DIVIDE", u"EQ", u"GT", u"GTE", u"LT", u"LTE", u"MINUS", u"MULTIPLY", u"NE", u"POW",
    u"UMINUS", u"UPLUS", u"UNARY_PERCENT", u"SORT", u"UNIQUE", u"DATE", u"TIME", u"DATEVALUE", u"TIMEVALUE",
    u"HOUR", u"MINUTE", u"SECOND", u"DAY", u"MONTH", u"YEAR", u"EDATE", u"WEEKDAY", u"WORKDAY", u"DAYS360",
    u"DAYS", u"WEEKNUM", u"TODAY", u"NOW", u"EOMONTH", u"NETWORKDAYS", u"SUM", u"FACTDOUBLE", u"RAND",
    u"RANDBETWEEN", u"AVG", u"COUNTIF", u"SQRTPI", u"SQRT", u"PI", u"MROUND", u"SIGN", u"ODD", u"FLOOR",
    u"CEILING", u"INT", u"COLUMNS", u"ROWS", u"COLUMN", u"ROW", u"INDIRECT", u"INDEX", u"HLOOKUP", u"VLOOKUP",
    u"HYPERLINK", u"VALUE", u"REPT", u"TRIM", u"CODE", u"FIXED", u"FIND", u"CONCATENATE", u"UPPER", u"LOWER",
    u"EXACT", u"JOIN", u"PROPER", u"LEN", u"LEFT", u"RIGHT", u"ROMAN", u"ARABIC", u"SPLIT", u"MID",
    u"SUBSTITUTE", u"CHAR", u"NOT", u"OR", u"AND", u"TRUE", u"IF", u"IFERROR", u"FALSE", u"COUNT", u"MUNIT",
    u"TRANSPOSE", u"MMULT", u"BITAND", u"BITOR", u"BITXOR", u"BITNOT", u"BITLSHIFT", u"BITRSHIFT", u"DELTA",
    u"BIN2OCT", u"HEX2DEC", u"DEC2OCT", u"DEC2BIN", u"BIN2HEX", u"BIN2DEC", u"HEX2BIN", u"DEC2HEX", u"HEX2OCT",
    u"COMPLEX", u"IMPRODUCT", u"IMDIV", u"IMSUB", u"IMSUM", u"IMCONJUGATE", u"IMAGINARY", u"IMREAL", u"IMABS",
    // What formulas of other programs use, with the meanings files give them.
    u"AVERAGE", u"MIN", u"MAX", u"MEDIAN", u"ROUND", u"ROUNDUP", u"ROUNDDOWN", u"TRUNC", u"ABS", u"MOD", u"POWER",
    u"PRODUCT", u"SUMPRODUCT", u"SUMIF", u"SUMIFS", u"COUNTA", u"COUNTBLANK", u"COUNTIFS", u"AVERAGEIF",
    u"AVERAGEIFS", u"LARGE", u"SMALL", u"RANK", u"STDEV", u"VAR", u"EXP", u"LN", u"LOG", u"LOG10", u"MATCH",
    u"CHOOSE", u"LOOKUP", u"ISBLANK", u"ISNUMBER", u"ISTEXT", u"ISERROR", u"ISNA", u"NA", u"TEXT", u"SEARCH",
    u"REPLACE", u"DATEDIF", u"N", u"COUNT.X", u"AND.X", u"OR.X", u"VLOOKUP.X", u"HLOOKUP.X", u"INDEX.X",
    u"IFNA", u"ISERR", u"ERROR.TYPE", u"UPPER.X", u"LOWER.X", u"CHAR.X", u"CODE.X", u"YEAR.X", u"MONTH.X", u"DAY.X",
    u"WEEKDAY.X", u"DATE.X", u"TIME.X",
    u"OFFSET", u"INDIRECT.X",
    // Statistics, regression and the database functions.
    u"AVERAGEA", u"MINA", u"MAXA", u"MAXIFS", u"MINIFS", u"GEOMEAN", u"HARMEAN", u"TRIMMEAN", u"MODE", u"MODE.SNGL",
    u"MODE.MULT", u"STDEV.S", u"STDEV.P", u"STDEVA", u"STDEVP", u"STDEVPA", u"VAR.S", u"VAR.P", u"VARA", u"VARP",
    u"VARPA", u"DEVSQ", u"AVEDEV", u"KURT", u"SKEW", u"SKEW.P", u"STANDARDIZE", u"RANK.EQ", u"RANK.AVG",
    u"PERCENTILE", u"PERCENTILE.INC", u"PERCENTILE.EXC", u"QUARTILE", u"QUARTILE.INC", u"QUARTILE.EXC",
    u"PERCENTRANK", u"PERCENTRANK.INC", u"PERCENTRANK.EXC", u"FREQUENCY",
    u"CORREL", u"PEARSON", u"COVAR", u"COVARIANCE.P", u"COVARIANCE.S", u"SLOPE", u"INTERCEPT", u"RSQ", u"STEYX",
    u"FORECAST", u"FORECAST.LINEAR", u"TREND", u"GROWTH", u"LINEST", u"LOGEST",
    u"DSUM", u"DAVERAGE", u"DCOUNT", u"DCOUNTA", u"DGET", u"DMAX", u"DMIN", u"DPRODUCT", u"DSTDEV", u"DSTDEVP",
    u"DVAR", u"DVARP",
    // Text functions of files.
    u"TEXTJOIN", u"TEXTBEFORE", u"TEXTAFTER", u"TEXTSPLIT", u"SEARCHB", u"FINDB", u"LEFTB", u"RIGHTB", u"MIDB",
    u"LENB", u"REPLACEB", u"CLEAN", u"UNICHAR", u"UNICODE",
    u"NUMBERVALUE", u"DOLLAR", u"T", u"VALUETOTEXT", u"ARRAYTOTEXT", u"REGEXTEST", u"REGEXEXTRACT", u"REGEXREPLACE",
    // Engineering functions of files: complex numbers, units, octal.
    u"IMARGUMENT", u"IMCOS", u"IMCOSH", u"IMCOT", u"IMCSC", u"IMCSCH", u"IMEXP", u"IMLN", u"IMLOG10", u"IMLOG2",
    u"IMPOWER", u"IMSEC", u"IMSECH", u"IMSIN", u"IMSINH", u"IMSQRT", u"IMTAN", u"CONVERT", u"GESTEP", u"OCT2BIN",
    u"OCT2DEC", u"OCT2HEX",
    // Financial: money over time, depreciation, securities and their day counts.
    u"PMT", u"IPMT", u"PPMT", u"CUMIPMT", u"CUMPRINC", u"PV", u"FV", u"FVSCHEDULE", u"NPV", u"XNPV", u"IRR",
    u"XIRR", u"MIRR", u"RATE", u"NPER", u"PDURATION", u"RRI", u"ISPMT", u"EFFECT", u"NOMINAL", u"SLN", u"SYD",
    u"DB", u"DDB", u"VDB", u"DOLLARDE", u"DOLLARFR", u"YEARFRAC", u"COUPDAYBS", u"COUPDAYS", u"COUPDAYSNC",
    u"COUPNCD", u"COUPNUM", u"COUPPCD", u"PRICE", u"YIELD", u"DURATION", u"MDURATION", u"ACCRINT", u"ACCRINTM",
    u"DISC", u"INTRATE", u"RECEIVED", u"PRICEDISC", u"YIELDDISC", u"PRICEMAT", u"YIELDMAT", u"TBILLEQ",
    u"TBILLPRICE", u"TBILLYIELD", u"ODDFPRICE", u"ODDFYIELD", u"ODDLPRICE", u"ODDLYIELD",
    // Distributions with their inverses, tests of samples, special functions.
    u"NORM.DIST", u"NORM.INV", u"NORM.S.DIST", u"NORM.S.INV", u"PHI", u"GAUSS", u"LOGNORM.DIST", u"LOGNORM.INV",
    u"BINOM.DIST", u"BINOM.DIST.RANGE", u"BINOM.INV", u"NEGBINOM.DIST", u"POISSON.DIST", u"EXPON.DIST",
    u"GAMMA.DIST", u"GAMMA.INV", u"BETA.DIST", u"BETA.INV", u"CHISQ.DIST", u"CHISQ.DIST.RT", u"CHISQ.INV",
    u"CHISQ.INV.RT", u"T.DIST", u"T.DIST.2T", u"T.DIST.RT", u"T.INV", u"T.INV.2T", u"F.DIST", u"F.DIST.RT",
    u"F.INV", u"F.INV.RT", u"WEIBULL.DIST", u"HYPGEOM.DIST", u"CONFIDENCE.NORM", u"CONFIDENCE.T", u"NORMDIST",
    u"NORMINV", u"NORMSDIST", u"NORMSINV", u"LOGNORMDIST", u"LOGINV", u"BINOMDIST", u"CRITBINOM", u"NEGBINOMDIST",
    u"POISSON", u"EXPONDIST", u"GAMMADIST", u"GAMMAINV", u"BETADIST", u"BETAINV", u"CHIDIST", u"CHIINV", u"TDIST",
    u"TINV", u"FDIST", u"FINV", u"WEIBULL", u"HYPGEOMDIST", u"CONFIDENCE",
    u"CHISQ.TEST", u"T.TEST", u"F.TEST", u"Z.TEST", u"PROB", u"CHITEST", u"TTEST", u"FTEST", u"ZTEST",
    u"ERF", u"ERF.PRECISE", u"ERFC", u"ERFC.PRECISE", u"GAMMA", u"GAMMALN", u"GAMMALN.PRECISE", u"FISHER",
    u"FISHERINV", u"BESSELI", u"BESSELJ", u"BESSELK", u"BESSELY",
    // Dates as files count them.
    u"ISOWEEKNUM", u"WORKDAY.INTL", u"NETWORKDAYS.INTL",
    // Lookup and reference: XLOOKUP and its kin, and the functions that reshape arrays.
    u"XLOOKUP", u"XMATCH", u"FILTER", u"SORTBY", u"ADDRESS", u"AREAS", u"TRIMRANGE", u"GETPIVOTDATA",
    u"CHOOSECOLS", u"CHOOSEROWS", u"TAKE", u"DROP", u"EXPAND", u"HSTACK", u"VSTACK", u"TOCOL", u"TOROW",
    u"WRAPCOLS", u"WRAPROWS",
    // Logical and information functions, LET and LAMBDA.
    u"IFS", u"SWITCH", u"XOR", u"ISLOGICAL", u"ISNONTEXT", u"ISEVEN", u"ISODD", u"ISREF", u"ISFORMULA", u"TYPE",
    u"CELL", u"INFO", u"SHEET", u"SHEETS", u"FORMULATEXT", u"LET", u"LAMBDA", u"MAP", u"REDUCE", u"SCAN",
    u"MAKEARRAY", u"BYROW", u"BYCOL", u"ISOMITTED", u"CALL.X",
    // Math and trigonometry.
    u"SIN", u"COS", u"TAN", u"ASIN", u"ACOS", u"ATAN", u"ATAN2", u"SINH", u"COSH", u"TANH", u"ASINH", u"ACOSH",
    u"ATANH", u"COT", u"COTH", u"ACOT", u"ACOTH", u"SEC", u"SECH", u"CSC", u"CSCH", u"DEGREES", u"RADIANS", u"FACT",
    u"COMBIN", u"COMBINA", u"PERMUT", u"PERMUTATIONA", u"MULTINOMIAL", u"GCD", u"LCM", u"QUOTIENT", u"EVEN", u"BASE",
    u"DECIMAL", u"SUMSQ", u"SUMX2MY2", u"SUMX2PY2", u"SUMXMY2", u"SERIESSUM", u"FLOOR.MATH", u"CEILING.MATH",
    u"FLOOR.PRECISE", u"CEILING.PRECISE", u"ISO.CEILING", u"ECMA.CEILING", u"MDETERM", u"MINVERSE", u"SEQUENCE",
    u"RANDARRAY", u"SUBTOTAL", u"AGGREGATE",
};

const char* HintKey(char letter) {
  switch (letter) {
    case 'r': return "functions:valueRange";
    case 'o': return "functions:optional";
    case 'l': return "functions:valueList";
    default: return "functions:value";
  }
}

}  // namespace

const std::u16string& FunctionEntry::Name(std::u16string_view language) const {
  return IsEnglish(language) ? english : german;
}

const FunctionRegistry& FunctionRegistry::Get() {
  static const FunctionRegistry* registry = new FunctionRegistry();
  return *registry;
}

FunctionRegistry::FunctionRegistry() {
  std::unordered_map<std::u16string_view, FunctionDefinition> byName;
  for (auto family : {OperatorFunctions(), MathFunctions(), EngineeringFunctions(), TextFunctions(), DateFunctions(),
                      LogicalFunctions(), LookupFunctions(), ComplexFunctions(), MatrixFunctions(), StatisticsFunctions(),
                      FileLookupFunctions(), FileValueFunctions(), ReferenceFunctions(), FileStatisticsFunctions(),
                      FileRegressionFunctions(), FileDatabaseFunctions(), FileTextLibrary(), FileRegexFunctions(),
                      FileComplexFunctions(), FileConvertFunctions(), FileOctalFunctions(),
                      FileFinancialFunctions(),
                      FileSecuritiesFunctions(), FileDistributionFunctions(), FileStatisticalTests(),
                      FileSpecialFunctions(), FileDateFunctions(), FileXLookupFunctions(), FileArrayShapeFunctions(),
                      FileLogicalFunctions(), FileLambdaFunctions(), FileTrigFunctions(), FileMathLibraryFunctions(),
                      FileMatrixLibraryFunctions(), FileSubtotalFunctions()}) {
    for (const FunctionDefinition& d : family) byName.emplace(d.english, d);
  }
  entries_.reserve(std::size(kOrder));
  for (const char16_t* name : kOrder) {
    auto found = byName.find(name);
    if (found == byName.end()) std::abort();  // a family lost a function: a build fault, caught by every test
    const FunctionDefinition& d = found->second;
    // Functions beyond Quadrell's own carry the German names users of other programs know.
    std::u16string_view german = entries_.size() < kOriginalCount ? std::u16string_view() : GermanFileName(d.english);
    entries_.push_back({german.empty() ? d.german : german.data(), d.english, d.implementation, d.signature, nullptr, {}});
  }
  if (byName.size() != entries_.size()) std::abort();
  for (auto family : {FileMathMeanings(), FileTextMeanings(), FileDateMeanings(), FileArrayMeanings(),
                      FileTextLibraryMeanings(), FileComplexMeanings(), FileConvertMeanings(),
                      FileArrayShapeMeanings(), FileXLookupMeanings(), FileLogicalMeanings(),
                      FileMathLibraryMeanings(), FileMatrixLibraryMeanings()}) {
    for (const FileFunctionDefinition& d : family) {
      auto found = std::find_if(entries_.begin(), entries_.end(), [&](const FunctionEntry& e) { return e.english == d.english; });
      if (found == entries_.end()) std::abort();
      found->fileImplementation = d.implementation;
      found->fileSignature = d.signature;
    }
  }
  for (const FunctionEntry& e : entries_) {
    german_.emplace(e.german, &e);
    english_.emplace(e.english, &e);
  }
}

const FunctionEntry* FunctionRegistry::Find(std::u16string_view name, std::u16string_view language) const {
  const auto& table = IsEnglish(language) ? english_ : german_;
  auto found = table.find(name);
  return found == table.end() ? nullptr : found->second;
}

std::u16string FunctionRegistry::ArgumentHint(const FunctionEntry& entry) {
  std::u16string joined;
  for (char letter : entry.signature) joined += Text(HintKey(letter));
  if (!joined.empty()) joined.pop_back();
  return u"(" + joined + u")";
}

}  // namespace quadrell
