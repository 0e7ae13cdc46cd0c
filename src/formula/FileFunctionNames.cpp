#include "formula/FileFunctionNames.h"

#include <unordered_map>

#include "formula/FunctionRegistry.h"

namespace quadrell {

namespace {

// English name, German name: the names German users of other spreadsheet
// programs read in their menus and type.
constexpr const char16_t* kNames[][2] = {
    {u"ABS", u"ABS"}, {u"ACCRINT", u"AUFGELZINS"}, {u"ACOS", u"ARCCOS"}, {u"ACOSH", u"ARCCOSHYP"},
    {u"ACCRINTM", u"AUFGELZINSF"},
    {u"ACOT", u"ARCCOT"}, {u"ACOTH", u"ARCCOTHYP"}, {u"ADDRESS", u"ADRESSE"}, {u"AGGREGATE", u"AGGREGAT"},
    {u"AND", u"UND"}, {u"ARABIC", u"ARABISCH"}, {u"AREAS", u"BEREICHE"},
    {u"ASC", u"ASC"}, {u"ASIN", u"ARCSIN"}, {u"ASINH", u"ARCSINHYP"}, {u"ATAN", u"ARCTAN"}, {u"ATAN2", u"ARCTAN2"},
    {u"ATANH", u"ARCTANHYP"}, {u"AVEDEV", u"MITTELABW"}, {u"AVERAGE", u"MITTELWERT"},
    {u"AVERAGEA", u"MITTELWERTA"}, {u"AVERAGEIF", u"MITTELWERTWENN"}, {u"AVERAGEIFS", u"MITTELWERTWENNS"},
    {u"BAHTTEXT", u"BAHTTEXT"}, {u"BASE", u"BASIS"},
    {u"BESSELI", u"BESSELI"}, {u"BESSELJ", u"BESSELJ"}, {u"BESSELK", u"BESSELK"}, {u"BESSELY", u"BESSELY"},
    {u"BETA.DIST", u"BETA.VERT"}, {u"BETA.INV", u"BETA.INV"},
    {u"BETADIST", u"BETAVERT"}, {u"BETAINV", u"BETAINV"}, {u"BIN2DEC", u"BININDEZ"}, {u"BIN2HEX", u"BININHEX"},
    {u"BIN2OCT", u"BININOKT"}, {u"BINOM.DIST", u"BINOM.VERT"},
    {u"BINOM.DIST.RANGE", u"BINOM.VERT.BEREICH"}, {u"BINOM.INV", u"BINOM.INV"},
    {u"BINOMDIST", u"BINOMVERT"}, {u"BITAND", u"BITUND"}, {u"BITLSHIFT", u"BITLVERSCHIEB"}, {u"BITOR", u"BITODER"},
    {u"BITRSHIFT", u"BITRVERSCHIEB"}, {u"BITXOR", u"BITXODER"}, {u"CEILING", u"OBERGRENZE"},
    {u"BYCOL", u"NACHSPALTE"}, {u"BYROW", u"NACHZEILE"},
    {u"CEILING.MATH", u"OBERGRENZE.MATHEMATIK"}, {u"CEILING.PRECISE", u"OBERGRENZE.GENAU"}, {u"CELL", u"ZELLE"},
    {u"CHAR", u"ZEICHEN"}, {u"CHIDIST", u"CHIVERT"}, {u"CHIINV", u"CHIINV"}, {u"CHISQ.DIST", u"CHIQU.VERT"},
    {u"CHISQ.DIST.RT", u"CHIQU.VERT.RE"}, {u"CHISQ.INV", u"CHIQU.INV"}, {u"CHISQ.INV.RT", u"CHIQU.INV.RE"},
    {u"CHISQ.TEST", u"CHIQU.TEST"}, {u"CHITEST", u"CHITEST"}, {u"CHOOSE", u"WAHL"}, {u"CLEAN", u"SÄUBERN"},
    {u"CHOOSECOLS", u"WAHLSPALTEN"}, {u"CHOOSEROWS", u"WAHLZEILEN"},
    {u"CODE", u"CODE"}, {u"COLUMN", u"SPALTE"}, {u"COLUMNS", u"SPALTEN"}, {u"COMBIN", u"KOMBINATIONEN"},
    {u"COMBINA", u"KOMBINATIONEN2"}, {u"COMPLEX", u"KOMPLEXE"}, {u"CONCAT", u"TEXTKETTE"},
    {u"CONCATENATE", u"VERKETTEN"}, {u"CONFIDENCE", u"KONFIDENZ"}, {u"CONFIDENCE.NORM", u"KONFIDENZ.NORM"},
    {u"CONFIDENCE.T", u"KONFIDENZ.T"}, {u"CONVERT", u"UMWANDELN"}, {u"CORREL", u"KORREL"}, {u"COS", u"COS"},
    {u"COSH", u"COSHYP"}, {u"COT", u"COT"}, {u"COTH", u"COTHYP"}, {u"COUNT", u"ANZAHL"}, {u"COUNTA", u"ANZAHL2"},
    {u"COUNTBLANK", u"ANZAHLLEEREZELLEN"}, {u"COUNTIF", u"ZÄHLENWENN"}, {u"COUNTIFS", u"ZÄHLENWENNS"},
    {u"COUPDAYBS", u"ZINSTERMTAGVA"}, {u"COUPDAYS", u"ZINSTERMTAGE"}, {u"COUPDAYSNC", u"ZINSTERMTAGNZ"},
    {u"COUPNCD", u"ZINSTERMNZ"}, {u"COUPNUM", u"ZINSTERMZAHL"}, {u"COUPPCD", u"ZINSTERMVZ"},
    {u"COVAR", u"KOVAR"}, {u"COVARIANCE.P", u"KOVARIANZ.P"}, {u"COVARIANCE.S", u"KOVARIANZ.S"},
    {u"CRITBINOM", u"KRITBINOM"}, {u"CSC", u"COSEC"}, {u"CSCH", u"COSECHYP"}, {u"CUMIPMT", u"KUMZINSZ"},
    {u"CUMPRINC", u"KUMKAPITAL"}, {u"DATE", u"DATUM"}, {u"DATEDIF", u"DATEDIF"}, {u"DATEVALUE", u"DATWERT"},
    {u"DAVERAGE", u"DBMITTELWERT"}, {u"DAY", u"TAG"}, {u"DAYS", u"TAGE"}, {u"DAYS360", u"TAGE360"},
    {u"DB", u"GDA2"}, {u"DCOUNT", u"DBANZAHL"}, {u"DCOUNTA", u"DBANZAHL2"}, {u"DDB", u"GDA"},
    {u"DEC2BIN", u"DEZINBIN"}, {u"DEC2HEX", u"DEZINHEX"}, {u"DEC2OCT", u"DEZINOKT"}, {u"DECIMAL", u"DEZIMAL"},
    {u"DEGREES", u"GRAD"}, {u"DELTA", u"DELTA"}, {u"DEVSQ", u"SUMQUADABW"}, {u"DGET", u"DBAUSZUG"},
    {u"DISC", u"DISAGIO"},
    {u"DMAX", u"DBMAX"}, {u"DMIN", u"DBMIN"}, {u"DOLLAR", u"EUR"}, {u"DPRODUCT", u"DBPRODUKT"},
    {u"DOLLARDE", u"NOTIERUNGDEZ"}, {u"DOLLARFR", u"NOTIERUNGBRU"},
    {u"DROP", u"WEGLASSEN"},
    {u"DSTDEV", u"DBSTDABW"}, {u"DSTDEVP", u"DBSTDABWN"}, {u"DSUM", u"DBSUMME"}, {u"DVAR", u"DBVARIANZ"},
    {u"DURATION", u"DURATION"},
    {u"DVARP", u"DBVARIANZEN"}, {u"EDATE", u"EDATUM"}, {u"EFFECT", u"EFFEKTIV"}, {u"ENCODEURL", u"URLCODIEREN"},
    {u"EOMONTH", u"MONATSENDE"}, {u"ERF", u"GAUSSFEHLER"}, {u"ERF.PRECISE", u"GAUSSF.GENAU"},
    {u"ERFC", u"GAUSSFKOMPL"}, {u"ERFC.PRECISE", u"GAUSSFKOMPL.GENAU"}, {u"ERROR.TYPE", u"FEHLER.TYP"},
    {u"EVEN", u"GERADE"}, {u"EXACT", u"IDENTISCH"}, {u"EXP", u"EXP"}, {u"EXPON.DIST", u"EXPON.VERT"},
    {u"EXPAND", u"ERWEITERN"},
    {u"EXPONDIST", u"EXPONVERT"}, {u"F.DIST", u"F.VERT"}, {u"F.DIST.RT", u"F.VERT.RE"}, {u"F.INV", u"F.INV"},
    {u"F.INV.RT", u"F.INV.RE"}, {u"F.TEST", u"F.TEST"}, {u"FACT", u"FAKULTÄT"}, {u"FACTDOUBLE", u"ZWEIFAKULTÄT"},
    {u"FALSE", u"FALSCH"}, {u"FDIST", u"FVERT"}, {u"FILTER", u"FILTER"}, {u"FILTERXML", u"XMLFILTERN"},
    {u"FIND", u"FINDEN"}, {u"FINDB", u"FINDENB"}, {u"FINV", u"FINV"}, {u"FISHER", u"FISHER"},
    {u"FISHERINV", u"FISHERINV"}, {u"FIXED", u"FEST"}, {u"FLOOR", u"UNTERGRENZE"},
    {u"FLOOR.MATH", u"UNTERGRENZE.MATHEMATIK"}, {u"FLOOR.PRECISE", u"UNTERGRENZE.GENAU"},
    {u"FORECAST", u"SCHÄTZER"}, {u"FORECAST.ETS", u"PROGNOSE.ETS"}, {u"FORECAST.LINEAR", u"PROGNOSE.LINEAR"},
    {u"FORMULATEXT", u"FORMEL"}, {u"FREQUENCY", u"HÄUFIGKEIT"}, {u"FTEST", u"FTEST"}, {u"FV", u"ZW"},
    {u"FVSCHEDULE", u"ZW2"},
    {u"GAMMA", u"GAMMA"}, {u"GAMMA.DIST", u"GAMMA.VERT"}, {u"GAMMA.INV", u"GAMMA.INV"},
    {u"GAMMADIST", u"GAMMAVERT"}, {u"GAMMAINV", u"GAMMAINV"}, {u"GAMMALN", u"GAMMALN"},
    {u"GAMMALN.PRECISE", u"GAMMALN.GENAU"}, {u"GAUSS", u"GAUSS"}, {u"GCD", u"GGT"}, {u"GEOMEAN", u"GEOMITTEL"},
    {u"GESTEP", u"GGANZZAHL"}, {u"GETPIVOTDATA", u"PIVOTDATENZUORDNEN"}, {u"GROWTH", u"VARIATION"},
    {u"HARMEAN", u"HARMITTEL"}, {u"HEX2BIN", u"HEXINBIN"}, {u"HEX2DEC", u"HEXINDEZ"}, {u"HEX2OCT", u"HEXINOKT"},
    {u"HLOOKUP", u"WVERWEIS"}, {u"HOUR", u"STUNDE"}, {u"HYPERLINK", u"HYPERLINK"},
    {u"HSTACK", u"HSTAPELN"},
    {u"HYPGEOM.DIST", u"HYPGEOM.VERT"}, {u"HYPGEOMDIST", u"HYPGEOMVERT"}, {u"IF", u"WENN"},
    {u"IFERROR", u"WENNFEHLER"}, {u"IFNA", u"WENNNV"}, {u"IFS", u"WENNS"}, {u"IMABS", u"IMABS"},
    {u"IMAGINARY", u"IMAGINÄRTEIL"}, {u"IMCONJUGATE", u"IMKONJUGIERTE"}, {u"IMDIV", u"IMDIV"},
    {u"IMPRODUCT", u"IMPRODUKT"}, {u"IMREAL", u"IMREALTEIL"}, {u"IMSUB", u"IMSUB"}, {u"IMSUM", u"IMSUMME"},
    {u"INDEX", u"INDEX"}, {u"INDIRECT", u"INDIREKT"}, {u"INFO", u"INFO"}, {u"INT", u"GANZZAHL"},
    {u"INTERCEPT", u"ACHSENABSCHNITT"}, {u"IPMT", u"ZINSZ"}, {u"IRR", u"IKV"}, {u"ISBLANK", u"ISTLEER"},
    {u"INTRATE", u"ZINSSATZ"},
    {u"ISERR", u"ISTFEHL"}, {u"ISERROR", u"ISTFEHLER"}, {u"ISEVEN", u"ISTGERADE"}, {u"ISFORMULA", u"ISTFORMEL"},
    {u"ISLOGICAL", u"ISTLOG"}, {u"ISNA", u"ISTNV"}, {u"ISNONTEXT", u"ISTKTEXT"}, {u"ISNUMBER", u"ISTZAHL"},
    {u"ISO.CEILING", u"ISO.OBERGRENZE"}, {u"ISODD", u"ISTUNGERADE"}, {u"ISOWEEKNUM", u"ISOKALENDERWOCHE"},
    {u"ISOMITTED", u"ISTAUSGELASSEN"},
    {u"ISPMT", u"ISPMT"}, {u"ISREF", u"ISTBEZUG"}, {u"ISTEXT", u"ISTTEXT"}, {u"KURT", u"KURT"},
    {u"LAMBDA", u"LAMBDA"}, {u"LARGE", u"KGRÖSSTE"}, {u"LCM", u"KGV"}, {u"LEFT", u"LINKS"}, {u"LEFTB", u"LINKSB"},
    {u"LEN", u"LÄNGE"}, {u"LENB", u"LÄNGEB"}, {u"LET", u"LET"}, {u"LINEST", u"RGP"}, {u"LN", u"LN"},
    {u"LOG", u"LOG"}, {u"LOG10", u"LOG10"}, {u"LOGEST", u"RKP"}, {u"LOGINV", u"LOGINV"},
    {u"LOGNORM.DIST", u"LOGNORM.VERT"}, {u"LOGNORM.INV", u"LOGNORM.INV"}, {u"LOGNORMDIST", u"LOGNORMVERT"},
    {u"LOOKUP", u"VERWEIS"}, {u"LOWER", u"KLEIN"}, {u"MATCH", u"VERGLEICH"}, {u"MAX", u"MAX"}, {u"MAXA", u"MAXA"},
    {u"MAKEARRAY", u"MATRIXERSTELLEN"}, {u"MAP", u"MAP"},
    {u"MAXIFS", u"MAXWENNS"}, {u"MDETERM", u"MDET"}, {u"MEDIAN", u"MEDIAN"}, {u"MID", u"TEIL"},
    {u"MDURATION", u"MDURATION"},
    {u"MIDB", u"TEILB"}, {u"MIN", u"MIN"}, {u"MINA", u"MINA"}, {u"MINIFS", u"MINWENNS"}, {u"MINUTE", u"MINUTE"},
    {u"MINVERSE", u"MINV"}, {u"MIRR", u"QIKV"}, {u"MMULT", u"MMULT"}, {u"MOD", u"REST"}, {u"MODE", u"MODALWERT"},
    {u"MODE.MULT", u"MODUS.VIELF"}, {u"MODE.SNGL", u"MODUS.EINF"}, {u"MONTH", u"MONAT"}, {u"MROUND", u"VRUNDEN"},
    {u"MULTINOMIAL", u"POLYNOMIAL"}, {u"MUNIT", u"EINHEITSMATRIX"}, {u"N", u"N"}, {u"NA", u"NV"},
    {u"NEGBINOM.DIST", u"NEGBINOM.VERT"}, {u"NEGBINOMDIST", u"NEGBINOMVERT"},
    {u"NETWORKDAYS", u"NETTOARBEITSTAGE"}, {u"NETWORKDAYS.INTL", u"NETTOARBEITSTAGE.INTL"},
    {u"NOMINAL", u"NOMINAL"}, {u"NORM.DIST", u"NORM.VERT"}, {u"NORM.INV", u"NORM.INV"},
    {u"NORM.S.DIST", u"NORM.S.VERT"}, {u"NORM.S.INV", u"NORM.S.INV"}, {u"NORMDIST", u"NORMVERT"},
    {u"NORMINV", u"NORMINV"}, {u"NORMSDIST", u"STANDNORMVERT"}, {u"NORMSINV", u"STANDNORMINV"}, {u"NOT", u"NICHT"},
    {u"NOW", u"JETZT"}, {u"NPER", u"ZZR"}, {u"NPV", u"NBW"}, {u"NUMBERVALUE", u"ZAHLENWERT"},
    {u"OCT2BIN", u"OKTINBIN"}, {u"OCT2DEC", u"OKTINDEZ"}, {u"OCT2HEX", u"OKTINHEX"}, {u"ODD", u"UNGERADE"},
    {u"ODDFPRICE", u"UNREGER.KURS"}, {u"ODDFYIELD", u"UNREGER.REND"}, {u"ODDLPRICE", u"UNREGLE.KURS"},
    {u"ODDLYIELD", u"UNREGLE.REND"},
    {u"OFFSET", u"BEREICH.VERSCHIEBEN"}, {u"OR", u"ODER"}, {u"PDURATION", u"PLAUFZEIT"}, {u"PEARSON", u"PEARSON"},
    {u"PERCENTILE", u"QUANTIL"}, {u"PERCENTILE.EXC", u"QUANTIL.EXKL"}, {u"PERCENTILE.INC", u"QUANTIL.INKL"},
    {u"PERCENTRANK", u"QUANTILSRANG"}, {u"PERCENTRANK.EXC", u"QUANTILSRANG.EXKL"},
    {u"PERCENTRANK.INC", u"QUANTILSRANG.INKL"}, {u"PERMUT", u"VARIATIONEN"}, {u"PERMUTATIONA", u"VARIATIONEN2"},
    {u"PHI", u"PHI"}, {u"PI", u"PI"}, {u"PMT", u"RMZ"}, {u"POISSON", u"POISSON"},
    {u"POISSON.DIST", u"POISSON.VERT"}, {u"POWER", u"POTENZ"}, {u"PPMT", u"KAPZ"}, {u"PROB", u"WAHRSCHBEREICH"},
    {u"PRICE", u"KURS"}, {u"PRICEDISC", u"KURSDISAGIO"}, {u"PRICEMAT", u"KURSFÄLLIG"},
    {u"PRODUCT", u"PRODUKT"}, {u"PROPER", u"GROSS2"}, {u"PV", u"BW"}, {u"QUARTILE", u"QUARTILE"},
    {u"QUARTILE.EXC", u"QUARTILE.EXKL"}, {u"QUARTILE.INC", u"QUARTILE.INKL"}, {u"QUOTIENT", u"QUOTIENT"},
    {u"RADIANS", u"BOGENMASS"}, {u"RAND", u"ZUFALLSZAHL"}, {u"RANDARRAY", u"ZUFALLSMATRIX"},
    {u"RANDBETWEEN", u"ZUFALLSBEREICH"}, {u"RANK", u"RANG"}, {u"RANK.AVG", u"RANG.MITTELW"},
    {u"RANK.EQ", u"RANG.GLEICH"}, {u"RATE", u"ZINS"}, {u"REPLACE", u"ERSETZEN"}, {u"REPLACEB", u"ERSETZENB"},
    {u"RECEIVED", u"AUSZAHLUNG"},
    {u"REDUCE", u"REDUCE"},
    {u"REPT", u"WIEDERHOLEN"}, {u"RIGHT", u"RECHTS"}, {u"RIGHTB", u"RECHTSB"}, {u"ROMAN", u"RÖMISCH"},
    {u"ROUND", u"RUNDEN"}, {u"ROUNDDOWN", u"ABRUNDEN"}, {u"ROUNDUP", u"AUFRUNDEN"}, {u"ROW", u"ZEILE"},
    {u"ROWS", u"ZEILEN"}, {u"RRI", u"ZSATZINVEST"}, {u"RSQ", u"BESTIMMTHEITSMASS"}, {u"SEARCH", u"SUCHEN"},
    {u"SCAN", u"SCAN"},
    {u"SEARCHB", u"SUCHENB"}, {u"SEC", u"SEC"}, {u"SECH", u"SECHYP"}, {u"SECOND", u"SEKUNDE"},
    {u"SEQUENCE", u"SEQUENZ"}, {u"SERIESSUM", u"POTENZREIHE"}, {u"SHEET", u"BLATT"}, {u"SHEETS", u"BLÄTTER"},
    {u"SIGN", u"VORZEICHEN"}, {u"SIN", u"SIN"}, {u"SINH", u"SINHYP"}, {u"SKEW", u"SCHIEFE"},
    {u"SKEW.P", u"SCHIEFE.P"}, {u"SLN", u"LIA"}, {u"SLOPE", u"STEIGUNG"}, {u"SMALL", u"KKLEINSTE"},
    {u"SORT", u"SORTIEREN"}, {u"SORTBY", u"SORTIERENNACH"}, {u"SQRT", u"WURZEL"}, {u"SQRTPI", u"WURZELPI"},
    {u"STANDARDIZE", u"STANDARDISIERUNG"}, {u"STDEV", u"STABW"}, {u"STDEV.P", u"STABW.N"},
    {u"STDEV.S", u"STABW.S"}, {u"STDEVA", u"STABWA"}, {u"STDEVP", u"STABWN"}, {u"STDEVPA", u"STABWNA"},
    {u"STEYX", u"STFEHLERYX"}, {u"SUBSTITUTE", u"WECHSELN"}, {u"SUBTOTAL", u"TEILERGEBNIS"}, {u"SUM", u"SUMME"},
    {u"SUMIF", u"SUMMEWENN"}, {u"SUMIFS", u"SUMMEWENNS"}, {u"SUMPRODUCT", u"SUMMENPRODUKT"},
    {u"SUMSQ", u"QUADRATESUMME"}, {u"SUMX2MY2", u"SUMMEX2MY2"}, {u"SUMX2PY2", u"SUMMEX2PY2"},
    {u"SUMXMY2", u"SUMMEXMY2"}, {u"SWITCH", u"ERSTERWERT"}, {u"SYD", u"DIA"}, {u"T", u"T"}, {u"T.DIST", u"T.VERT"},
    {u"T.DIST.2T", u"T.VERT.2S"}, {u"T.DIST.RT", u"T.VERT.RE"}, {u"T.INV", u"T.INV"}, {u"T.INV.2T", u"T.INV.2S"},
    {u"T.TEST", u"T.TEST"}, {u"TAN", u"TAN"}, {u"TANH", u"TANHYP"}, {u"TDIST", u"TVERT"}, {u"TEXT", u"TEXT"},
    {u"TBILLEQ", u"TBILLÄQUIV"}, {u"TBILLPRICE", u"TBILLKURS"}, {u"TBILLYIELD", u"TBILLRENDITE"},
    {u"TAKE", u"ÜBERNEHMEN"},
    {u"TEXTAFTER", u"TEXTNACH"}, {u"TEXTBEFORE", u"TEXTVOR"}, {u"TEXTJOIN", u"TEXTVERKETTEN"},
    {u"TEXTSPLIT", u"TEXTTEILEN"}, {u"TIME", u"ZEIT"}, {u"TIMEVALUE", u"ZEITWERT"}, {u"TINV", u"TINV"},
    {u"TODAY", u"HEUTE"}, {u"TRANSPOSE", u"MTRANS"}, {u"TREND", u"TREND"}, {u"TRIM", u"GLÄTTEN"},
    {u"TOCOL", u"ZUSPALTE"}, {u"TOROW", u"ZUZEILE"}, {u"TRIMRANGE", u"TRIMRANGE"},
    {u"TRIMMEAN", u"GESTUTZTMITTEL"}, {u"TRUE", u"WAHR"}, {u"TRUNC", u"KÜRZEN"}, {u"TTEST", u"TTEST"},
    {u"TYPE", u"TYP"}, {u"UNICHAR", u"UNIZEICHEN"}, {u"UNICODE", u"UNICODE"}, {u"UNIQUE", u"EINDEUTIG"},
    {u"UPPER", u"GROSS"}, {u"VALUE", u"WERT"}, {u"VAR", u"VARIANZ"}, {u"VAR.P", u"VAR.P"}, {u"VAR.S", u"VAR.S"},
    {u"VARA", u"VARIANZA"}, {u"VARP", u"VARIANZEN"}, {u"VARPA", u"VARIANZENA"}, {u"VDB", u"VDB"},
    {u"VSTACK", u"VSTAPELN"},
    {u"VLOOKUP", u"SVERWEIS"}, {u"WEBSERVICE", u"WEBDIENST"}, {u"WEEKDAY", u"WOCHENTAG"},
    {u"WEEKNUM", u"KALENDERWOCHE"}, {u"WEIBULL", u"WEIBULL"}, {u"WEIBULL.DIST", u"WEIBULL.VERT"},
    {u"WORKDAY", u"ARBEITSTAG"}, {u"WORKDAY.INTL", u"ARBEITSTAG.INTL"}, {u"XIRR", u"XINTZINSFUSS"},
    {u"WRAPCOLS", u"SPALTENUMBRUCH"}, {u"WRAPROWS", u"ZEILENUMBRUCH"},
    {u"XLOOKUP", u"XVERWEIS"}, {u"XMATCH", u"XVERGLEICH"}, {u"XNPV", u"XKAPITALWERT"}, {u"XOR", u"XODER"},
    {u"YEAR", u"JAHR"}, {u"YEARFRAC", u"BRTEILJAHRE"}, {u"Z.TEST", u"G.TEST"}, {u"ZTEST", u"GTEST"},
    // Text and engineering functions.
    {u"ARRAYTOTEXT", u"MATRIXZUTEXT"}, {u"IMARGUMENT", u"IMARGUMENT"}, {u"IMCOS", u"IMCOS"},
    {u"IMCOSH", u"IMCOSHYP"}, {u"IMCOT", u"IMCOT"}, {u"IMCSC", u"IMCOSEC"}, {u"IMCSCH", u"IMCOSECHYP"},
    {u"IMEXP", u"IMEXP"}, {u"IMLN", u"IMLN"}, {u"IMLOG10", u"IMLOG10"}, {u"IMLOG2", u"IMLOG2"},
    {u"IMPOWER", u"IMAPOTENZ"}, {u"IMSEC", u"IMSEC"}, {u"IMSECH", u"IMSECHYP"}, {u"IMSIN", u"IMSIN"},
    {u"IMSINH", u"IMSINHYP"}, {u"IMSQRT", u"IMWURZEL"}, {u"IMTAN", u"IMTAN"}, {u"REGEXEXTRACT", u"REGEXEXTRAHIEREN"},
    {u"REGEXREPLACE", u"REGEXERSETZEN"}, {u"REGEXTEST", u"REGEXTEST"}, {u"VALUETOTEXT", u"WERTZUTEXT"},
    {u"YIELD", u"RENDITE"}, {u"YIELDDISC", u"RENDITEDIS"}, {u"YIELDMAT", u"RENDITEFÄLL"},
};

// Further German spellings one program or another uses; read, never written.
constexpr const char16_t* kGermanAliases[][2] = {
    {u"VERSCHIEBUNG", u"OFFSET"}, {u"TABELLE", u"SHEET"},          {u"TABELLEN", u"SHEETS"},
    {u"SCHALTER", u"SWITCH"},     {u"DATUMWERT", u"DATEVALUE"},     {u"ZAHLWERT", u"NUMBERVALUE"},
    {u"ISTLOGISCH", u"ISLOGICAL"}, {u"ISTKEINTEXT", u"ISNONTEXT"}, {u"KOVARIANZ", u"COVAR"},
    {u"DATUMDIF", u"DATEDIF"},    {u"ZGZ", u"RRI"},                 {u"RÖMSICH", u"ROMAN"},
};

// How files call functions whose Quadrell namesake takes fewer arguments.
constexpr std::pair<const char16_t*, const char*> kFileSignatures[] = {
    {u"VLOOKUP", "ereo"}, {u"HLOOKUP", "ereo"}, {u"INDEX", "reoo"}, {u"ROMAN", "eo"},  {u"SUBSTITUTE", "eeeo"},
    {u"DAYS360", "eeo"},  {u"ROW", "o"},        {u"COLUMN", "o"},   {u"UNIQUE", "roo"}, {u"SORT", "rooo"},
    {u"DEC2BIN", "eo"},   {u"DEC2OCT", "eo"},   {u"DEC2HEX", "eo"}, {u"BIN2HEX", "eo"}, {u"BIN2OCT", "eo"},
    {u"HEX2BIN", "eo"},   {u"HEX2OCT", "eo"},   {u"COMPLEX", "eeo"}, {u"IMPRODUCT", "l"}, {u"IF", "beo"},    {u"FIND", "eeo"},
    {u"WEEKDAY", "eo"},   {u"WEEKNUM", "eo"},   {u"NETWORKDAYS", "eeo"}, {u"WORKDAY", "eeo"}, {u"FIXED", "eoo"},
    {u"INDIRECT", "eo"},  {u"CONCATENATE", "l"}, {u"CONCAT", "l"},  {u"AND", "l"},     {u"OR", "l"},
};

struct NameTables {
  std::unordered_map<std::u16string_view, std::u16string_view> german;   // by English name
  std::unordered_map<std::u16string_view, std::u16string_view> english;  // by German name
  std::unordered_map<std::u16string_view, std::string_view> signatures;

  NameTables() {
    for (const auto& n : kNames) {
      german.emplace(n[0], n[1]);
      english.emplace(n[1], n[0]);
    }
    for (const auto& a : kGermanAliases) english.emplace(a[0], a[1]);
    for (const auto& s : kFileSignatures) signatures.emplace(s.first, s.second);
  }
};

const NameTables& Tables() {
  static const NameTables* tables = new NameTables();
  return *tables;
}

}  // namespace

std::u16string_view GermanFileName(std::u16string_view english) {
  const auto& table = Tables().german;
  auto found = table.find(english);
  return found == table.end() ? std::u16string_view() : found->second;
}

std::u16string_view EnglishOfGermanFileName(std::u16string_view german) {
  const auto& table = Tables().english;
  auto found = table.find(german);
  return found == table.end() ? std::u16string_view() : found->second;
}

std::string_view FileSignature(std::u16string_view english) {
  const auto& table = Tables().signatures;
  auto found = table.find(english);
  return found == table.end() ? std::string_view() : found->second;
}

bool IsInternalEntry(const FunctionEntry& entry) { return entry.english.ends_with(u".X"); }

}  // namespace quadrell
