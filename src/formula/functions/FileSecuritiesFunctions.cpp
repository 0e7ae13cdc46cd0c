// Securities as spreadsheet files compute them: fractions of years, coupon
// dates and days, accrued interest, discounted papers, bonds' prices, yields
// and durations, treasury bills. Dates are whole days; settlement comes
// before maturity; prices are per 100 of face value.
#include <cmath>

#include "formula/functions/DayCount.h"
#include "formula/functions/Functions.h"
#include "value/Date.h"

namespace quadrell {
namespace {

using namespace fn;
using Result = std::unique_ptr<Matrix>;

Result Number(double x) { return std::isfinite(x) ? NumberResult(x, kFormatGeneral) : ErrorResult(kErrorNum); }
Result Error(std::u16string_view e) { return ErrorResult(e); }

// A date result: the day's value in the file's calendar.
Result DayResult(const FileDay& d) {
  return NumberResult(static_cast<double>(DateSerial(d.year, d.month, d.day)), kFormatDate);
}

// YEARFRAC(start; end; [basis])
Result YearFrac(FormulaFunction& call) {
  FileCalendar calendar(call);
  FileDay a, b;
  int basis;
  if (const Value* e = calendar.ArgDay(call, 0, a)) return SingleValue(e);
  if (const Value* e = calendar.ArgDay(call, 1, b)) return SingleValue(e);
  if (const Value* e = ArgBasis(call, 2, basis)) return SingleValue(e);
  return Number(YearFraction(a, b, basis));
}

// Settlement and maturity at `first` and the next argument; settlement before maturity.
const Value* ReadTerm(const FileCalendar& calendar, FormulaFunction& call, size_t first, FileDay& settlement,
                      FileDay& maturity) {
  if (const Value* e = calendar.ArgDay(call, first, settlement)) return e;
  if (const Value* e = calendar.ArgDay(call, first + 1, maturity)) return e;
  if (settlement.serial >= maturity.serial) return NewError(kErrorNum);
  return nullptr;
}

// A bond with regular coupons, as the bond functions see it from settlement.
struct Bond {
  FileDay settlement, maturity;
  int frequency = 2, basis = 0;
  Coupons coupons;
  double accrued = 0;    // days from the last coupon to settlement
  double period = 0;     // days of the coupon period
  double toNext = 0;     // days from settlement to the next coupon
};

// Settlement, maturity, then the frequency at `frequencyAt` and the basis after it.
const Value* ReadBond(FormulaFunction& call, size_t frequencyAt, Bond& bond) {
  FileCalendar calendar(call);
  if (const Value* e = calendar.ArgDay(call, 0, bond.settlement)) return e;
  if (const Value* e = calendar.ArgDay(call, 1, bond.maturity)) return e;
  if (const Value* e = ArgFrequency(call, frequencyAt, bond.frequency)) return e;
  if (const Value* e = ArgBasis(call, frequencyAt + 1, bond.basis)) return e;
  if (bond.settlement.serial >= bond.maturity.serial) return NewError(kErrorNum);
  bond.coupons = CouponsAround(calendar, bond.settlement, bond.maturity, bond.frequency);
  bond.period = CouponPeriodDays(bond.coupons.previous, bond.coupons.next, bond.frequency, bond.basis);
  bond.accrued = BasisDays(bond.coupons.previous, bond.settlement, bond.basis);
  // The 30-day bases count the days to the next coupon as the rest of the period.
  bond.toNext = bond.basis == 0 || bond.basis == 4 ? bond.period - bond.accrued
                                                    : bond.coupons.next.serial - bond.settlement.serial;
  return nullptr;
}

Result CoupDayBs(FormulaFunction& call) {
  Bond b;
  if (const Value* e = ReadBond(call, 2, b)) return SingleValue(e);
  return Number(b.accrued);
}

Result CoupDays(FormulaFunction& call) {
  Bond b;
  if (const Value* e = ReadBond(call, 2, b)) return SingleValue(e);
  return Number(b.period);
}

Result CoupDaysNc(FormulaFunction& call) {
  Bond b;
  if (const Value* e = ReadBond(call, 2, b)) return SingleValue(e);
  return Number(b.toNext);
}

Result CoupNcd(FormulaFunction& call) {
  Bond b;
  if (const Value* e = ReadBond(call, 2, b)) return SingleValue(e);
  return DayResult(b.coupons.next);
}

Result CoupPcd(FormulaFunction& call) {
  Bond b;
  if (const Value* e = ReadBond(call, 2, b)) return SingleValue(e);
  return DayResult(b.coupons.previous);
}

Result CoupNum(FormulaFunction& call) {
  Bond b;
  if (const Value* e = ReadBond(call, 2, b)) return SingleValue(e);
  return Number(b.coupons.count);
}

// The price of the bond at a yield: its coupons and redemption discounted
// from their dates, less the interest accrued since the last coupon.
double BondPrice(const Bond& b, double rate, double yield, double redemption) {
  double f = b.frequency, coupon = 100 * rate / f, fraction = b.toNext / b.period;
  double accruedPart = coupon * b.accrued / b.period;
  int n = b.coupons.count;
  if (n == 1) return (redemption + coupon) / (1 + fraction * yield / f) - accruedPart;
  double base = 1 + yield / f;
  double sum = redemption / std::pow(base, n - 1 + fraction);
  for (int k = 1; k <= n; ++k) sum += coupon / std::pow(base, k - 1 + fraction);
  return sum - accruedPart;
}

// PRICE(settlement; maturity; rate; yld; redemption; frequency; [basis])
Result Price(FormulaFunction& call) {
  Bond b;
  if (const Value* e = ReadBond(call, 5, b)) return SingleValue(e);
  double rate, yield, redemption;
  if (const Value* e = ArgFileNumber(call, 2, rate)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 3, yield)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 4, redemption)) return SingleValue(e);
  if (rate < 0 || yield < 0 || redemption <= 0) return Error(kErrorNum);
  return Number(BondPrice(b, rate, yield, redemption));
}

// YIELD(settlement; maturity; rate; pr; redemption; frequency; [basis]):
// with one coupon left, simple interest; else the yield that gives the price.
Result Yield(FormulaFunction& call) {
  Bond b;
  if (const Value* e = ReadBond(call, 5, b)) return SingleValue(e);
  double rate, price, redemption;
  if (const Value* e = ArgFileNumber(call, 2, rate)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 3, price)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 4, redemption)) return SingleValue(e);
  if (rate < 0 || price <= 0 || redemption <= 0) return Error(kErrorNum);
  double f = b.frequency;
  if (b.coupons.count == 1) {
    double paid = price / 100 + b.accrued / b.period * rate / f;
    return Number((redemption / 100 + rate / f - paid) / paid * f * b.period / b.toNext);
  }
  auto gap = [&](double y) { return BondPrice(b, rate, y, redemption) - price; };
  std::optional<double> y = SolveNear(gap, nullptr, rate > 0 ? rate : 0.05, -f);
  return y ? Number(*y) : Error(kErrorNum);
}

// Macaulay duration in years of the bond's payments.
double BondDuration(const Bond& b, double coupon, double yield) {
  double f = b.frequency, payment = 100 * coupon / f, fraction = b.toNext / b.period;
  double base = 1 + yield / f;
  double weighted = 0, total = 0;
  for (int k = 1; k <= b.coupons.count; ++k) {
    double t = k - 1 + fraction;
    double cash = payment + (k == b.coupons.count ? 100 : 0);
    double present = cash / std::pow(base, t);
    weighted += t * present;
    total += present;
  }
  return weighted / total / f;
}

// DURATION and MDURATION(settlement; maturity; coupon; yld; frequency; [basis])
Result Duration(FormulaFunction& call, bool modified) {
  Bond b;
  if (const Value* e = ReadBond(call, 4, b)) return SingleValue(e);
  double coupon, yield;
  if (const Value* e = ArgFileNumber(call, 2, coupon)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 3, yield)) return SingleValue(e);
  if (coupon < 0 || yield < 0) return Error(kErrorNum);
  double d = BondDuration(b, coupon, yield);
  return Number(modified ? d / (1 + yield / b.frequency) : d);
}

Result DurationFile(FormulaFunction& call) { return Duration(call, false); }
Result MDuration(FormulaFunction& call) { return Duration(call, true); }

// Days from a to b over the days of a year: on the actual/actual basis the
// actual days over the days of a's year, otherwise as YEARFRAC counts.
double YearsOfTerm(const FileDay& a, const FileDay& b, int basis) {
  if (basis != 1) return YearFraction(a, b, basis);
  bool leap = (a.year % 4 == 0 && a.year % 100 != 0) || a.year % 400 == 0;
  return (b.serial - a.serial) / (leap ? 366 : 365);
}

// ACCRINT(issue; first interest; settlement; rate; par; frequency; [basis];
// [from issue]): interest accrued over the quasi-coupon periods of the first
// interest date's schedule, each counted against its own length; from the
// issue, or (from issue FALSE, settlement after the first interest) from the
// first interest date.
Result AccrInt(FormulaFunction& call) {
  FileCalendar calendar(call);
  FileDay issue, first, settlement;
  if (const Value* e = calendar.ArgDay(call, 0, issue)) return SingleValue(e);
  if (const Value* e = calendar.ArgDay(call, 1, first)) return SingleValue(e);
  if (const Value* e = calendar.ArgDay(call, 2, settlement)) return SingleValue(e);
  double rate, par;
  int frequency, basis;
  bool fromIssue;
  if (const Value* e = ArgFileNumber(call, 3, rate)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 4, par)) return SingleValue(e);
  if (const Value* e = ArgFrequency(call, 5, frequency)) return SingleValue(e);
  if (const Value* e = ArgBasis(call, 6, basis)) return SingleValue(e);
  if (const Value* e = ArgOptionalFlag(call, 7, true, fromIssue)) return SingleValue(e);
  if (rate <= 0 || par <= 0 || issue.serial >= settlement.serial) return Error(kErrorNum);
  FileDay start = !fromIssue && settlement.serial > first.serial ? first : issue;
  // The quasi-coupon period holding the start, then on to settlement.
  int k = 0;
  while (CouponStep(calendar, first, frequency, k).serial > start.serial) ++k;
  while (k > -100000 && CouponStep(calendar, first, frequency, k - 1).serial <= start.serial) --k;
  double sum = 0;
  for (; k > -100000; --k) {
    FileDay from = CouponStep(calendar, first, frequency, k), to = CouponStep(calendar, first, frequency, k - 1);
    if (from.serial >= settlement.serial) break;
    FileDay a = start.serial > from.serial ? start : from;
    FileDay b = settlement.serial < to.serial ? settlement : to;
    sum += BasisDays(a, b, basis) / CouponPeriodDays(from, to, frequency, basis);
  }
  return Number(par * rate / frequency * sum);
}

// ACCRINTM(issue; settlement; rate; [par]; [basis]): interest paid at maturity.
Result AccrIntM(FormulaFunction& call) {
  FileCalendar calendar(call);
  FileDay issue, settlement;
  if (const Value* e = ReadTerm(calendar, call, 0, issue, settlement)) return SingleValue(e);
  double rate, par;
  int basis;
  if (const Value* e = ArgFileNumber(call, 2, rate)) return SingleValue(e);
  if (const Value* e = ArgOptionalNumber(call, 3, 1000, par)) return SingleValue(e);
  if (const Value* e = ArgBasis(call, 4, basis)) return SingleValue(e);
  if (rate <= 0 || par <= 0) return Error(kErrorNum);
  return Number(par * rate * YearsOfTerm(issue, settlement, basis));
}

// The discount papers read (settlement; maturity; a; b; [basis]) with a and b above zero.
struct Paper {
  double a = 0, b = 0, years = 0;
};

const Value* ReadPaper(FormulaFunction& call, Paper& p, bool yearOfSettlement = true) {
  FileCalendar calendar(call);
  FileDay settlement, maturity;
  int basis;
  if (const Value* e = ReadTerm(calendar, call, 0, settlement, maturity)) return e;
  if (const Value* e = ArgFileNumber(call, 2, p.a)) return e;
  if (const Value* e = ArgFileNumber(call, 3, p.b)) return e;
  if (const Value* e = ArgBasis(call, 4, basis)) return e;
  if (p.a <= 0 || p.b <= 0) return NewError(kErrorNum);
  p.years = yearOfSettlement ? YearsOfTerm(settlement, maturity, basis) : YearFraction(settlement, maturity, basis);
  return nullptr;
}

// DISC(settlement; maturity; pr; redemption; [basis])
Result Disc(FormulaFunction& call) {
  Paper p;
  if (const Value* e = ReadPaper(call, p)) return SingleValue(e);
  return Number((p.b - p.a) / p.b / p.years);
}

// INTRATE(settlement; maturity; investment; redemption; [basis])
Result IntRate(FormulaFunction& call) {
  Paper p;
  if (const Value* e = ReadPaper(call, p)) return SingleValue(e);
  return Number((p.b - p.a) / p.a / p.years);
}

// RECEIVED(settlement; maturity; investment; discount; [basis])
Result Received(FormulaFunction& call) {
  Paper p;
  if (const Value* e = ReadPaper(call, p)) return SingleValue(e);
  double left = 1 - p.b * p.years;
  if (left == 0) return Error(kErrorNum);
  return Number(p.a / left);
}

// PRICEDISC(settlement; maturity; discount; redemption; [basis])
Result PriceDisc(FormulaFunction& call) {
  Paper p;
  if (const Value* e = ReadPaper(call, p)) return SingleValue(e);
  return Number(p.b * (1 - p.a * p.years));
}

// YIELDDISC(settlement; maturity; pr; redemption; [basis])
Result YieldDisc(FormulaFunction& call) {
  Paper p;
  if (const Value* e = ReadPaper(call, p, false)) return SingleValue(e);
  return Number((p.b - p.a) / p.a / p.years);
}

// Papers paying their interest at maturity read (settlement; maturity; issue;
// rate; x; [basis]); the three spans as fractions of a year.
struct AtMaturity {
  double rate = 0, x = 0;
  double issueToMaturity = 0, settlementToMaturity = 0, issueToSettlement = 0;
};

const Value* ReadAtMaturity(FormulaFunction& call, AtMaturity& m, bool priceGiven) {
  FileCalendar calendar(call);
  FileDay settlement, maturity, issue;
  int basis;
  if (const Value* e = ReadTerm(calendar, call, 0, settlement, maturity)) return e;
  if (const Value* e = calendar.ArgDay(call, 2, issue)) return e;
  if (const Value* e = ArgFileNumber(call, 3, m.rate)) return e;
  if (const Value* e = ArgFileNumber(call, 4, m.x)) return e;
  if (const Value* e = ArgBasis(call, 5, basis)) return e;
  if (m.rate < 0 || (priceGiven ? m.x <= 0 : m.x < 0) || issue.serial >= settlement.serial)
    return NewError(kErrorNum);
  m.issueToMaturity = YearFraction(issue, maturity, basis);
  m.settlementToMaturity = YearFraction(settlement, maturity, basis);
  m.issueToSettlement = YearFraction(issue, settlement, basis);
  return nullptr;
}

// PRICEMAT(settlement; maturity; issue; rate; yld; [basis])
Result PriceMat(FormulaFunction& call) {
  AtMaturity m;
  if (const Value* e = ReadAtMaturity(call, m, false)) return SingleValue(e);
  double atMaturity = 100 + m.issueToMaturity * m.rate * 100;
  return Number(atMaturity / (1 + m.settlementToMaturity * m.x) - m.issueToSettlement * m.rate * 100);
}

// YIELDMAT(settlement; maturity; issue; rate; pr; [basis])
Result YieldMat(FormulaFunction& call) {
  AtMaturity m;
  if (const Value* e = ReadAtMaturity(call, m, true)) return SingleValue(e);
  double paid = m.x / 100 + m.issueToSettlement * m.rate;
  return Number((1 + m.issueToMaturity * m.rate - paid) / paid / m.settlementToMaturity);
}

// Treasury bills read (settlement; maturity; x): at most a year apart, x above zero.
const Value* ReadBill(FormulaFunction& call, double& days, double& x) {
  FileCalendar calendar(call);
  FileDay settlement, maturity;
  if (const Value* e = ReadTerm(calendar, call, 0, settlement, maturity)) return e;
  if (const Value* e = ArgFileNumber(call, 2, x)) return e;
  FileDay yearOn = calendar.FromDate(settlement.year + 1, settlement.month, settlement.day);
  if (maturity.serial > yearOn.serial || x <= 0) return NewError(kErrorNum);
  days = maturity.serial - settlement.serial;
  return nullptr;
}

// TBILLPRICE(settlement; maturity; discount)
Result TBillPrice(FormulaFunction& call) {
  double days, discount;
  if (const Value* e = ReadBill(call, days, discount)) return SingleValue(e);
  double price = 100 * (1 - discount * days / 360);
  if (price <= 0) return Error(kErrorNum);
  return Number(price);
}

// TBILLYIELD(settlement; maturity; pr)
Result TBillYield(FormulaFunction& call) {
  double days, price;
  if (const Value* e = ReadBill(call, days, price)) return SingleValue(e);
  return Number((100 - price) / price * 360 / days);
}

// TBILLEQ(settlement; maturity; discount): the bond-equivalent yield.
Result TBillEq(FormulaFunction& call) {
  double days, discount;
  if (const Value* e = ReadBill(call, days, discount)) return SingleValue(e);
  double left = 360 - discount * days;
  if (left <= 0) return Error(kErrorNum);
  return Number(365 * discount / left);
}

// Bonds whose first or last coupon period is odd: the odd period is cut into
// quasi-coupon periods of the regular schedule, each counted against its own
// normal length.
struct OddPeriods {
  double counted = 0;  // days of the odd period over normal lengths: the odd coupon in periods
  double accrued = 0;  // days before settlement over normal lengths
  double toEnd = 0;    // days from settlement to the period's end over normal lengths
};

// The quasi-coupon periods from `from` to `to`, stepping `direction` (+1 forward
// from an anchor at `from`, -1 back from an anchor at `to`) on the schedule of `anchor`.
OddPeriods CutOddPeriod(const FileCalendar& calendar, const FileDay& anchor, int direction, const FileDay& from,
                        const FileDay& to, const FileDay& settlement, int frequency, int basis) {
  OddPeriods out;
  for (int i = 0; i < 40000; ++i) {
    FileDay a, b;
    if (direction > 0) {
      a = CouponStep(calendar, anchor, frequency, -i);
      b = CouponStep(calendar, anchor, frequency, -i - 1);
      if (a.serial >= to.serial) break;
    } else {
      b = CouponStep(calendar, anchor, frequency, i);
      a = CouponStep(calendar, anchor, frequency, i + 1);
      if (b.serial <= from.serial) break;
    }
    double normal = CouponPeriodDays(a, b, frequency, basis);
    FileDay start = from.serial > a.serial ? from : a;
    FileDay end = to.serial < b.serial ? to : b;
    out.counted += BasisDays(start, end, basis) / normal;
    if (settlement.serial > start.serial) {
      FileDay upTo = settlement.serial < end.serial ? settlement : end;
      out.accrued += BasisDays(start, upTo, basis) / normal;
    }
    if (settlement.serial < end.serial) {
      FileDay after = settlement.serial > start.serial ? settlement : start;
      out.toEnd += BasisDays(after, end, basis) / normal;
    }
  }
  return out;
}

// An odd first period: settlement, maturity, issue, first coupon, rate, then a
// price or yield at 5, redemption, frequency and basis.
struct OddFirst {
  double rate = 0, x = 0, redemption = 0;
  int frequency = 2;
  OddPeriods odd;
  double toFirst = 0;  // periods from settlement to the first coupon
  int regular = 0;     // coupons after the first up to maturity
};

const Value* ReadOddFirst(FormulaFunction& call, OddFirst& b, bool priceGiven) {
  FileCalendar calendar(call);
  FileDay settlement, maturity, issue, first;
  int basis;
  if (const Value* e = calendar.ArgDay(call, 0, settlement)) return e;
  if (const Value* e = calendar.ArgDay(call, 1, maturity)) return e;
  if (const Value* e = calendar.ArgDay(call, 2, issue)) return e;
  if (const Value* e = calendar.ArgDay(call, 3, first)) return e;
  if (const Value* e = ArgFileNumber(call, 4, b.rate)) return e;
  if (const Value* e = ArgFileNumber(call, 5, b.x)) return e;
  if (const Value* e = ArgFileNumber(call, 6, b.redemption)) return e;
  if (const Value* e = ArgFrequency(call, 7, b.frequency)) return e;
  if (const Value* e = ArgBasis(call, 8, basis)) return e;
  if (!(issue.serial < settlement.serial && settlement.serial < first.serial && first.serial <= maturity.serial) ||
      b.rate < 0 || (priceGiven ? b.x <= 0 : b.x < 0) || b.redemption <= 0)
    return NewError(kErrorNum);
  b.odd = CutOddPeriod(calendar, first, -1, issue, first, settlement, b.frequency, basis);
  b.toFirst = b.odd.toEnd;
  b.regular = first.serial < maturity.serial ? CouponsAround(calendar, first, maturity, b.frequency).count : 0;
  return nullptr;
}

double OddFirstPrice(const OddFirst& b, double yield) {
  double f = b.frequency, coupon = 100 * b.rate / f, base = 1 + yield / f;
  double price = b.redemption / std::pow(base, b.regular + b.toFirst) + coupon * b.odd.counted / std::pow(base, b.toFirst);
  for (int k = 1; k <= b.regular; ++k) price += coupon / std::pow(base, k + b.toFirst);
  return price - coupon * b.odd.accrued;
}

// ODDFPRICE(settlement; maturity; issue; first coupon; rate; yld; redemption; frequency; [basis])
Result OddFPrice(FormulaFunction& call) {
  OddFirst b;
  if (const Value* e = ReadOddFirst(call, b, false)) return SingleValue(e);
  return Number(OddFirstPrice(b, b.x));
}

// ODDFYIELD(settlement; maturity; issue; first coupon; rate; pr; redemption; frequency; [basis])
Result OddFYield(FormulaFunction& call) {
  OddFirst b;
  if (const Value* e = ReadOddFirst(call, b, true)) return SingleValue(e);
  auto gap = [&](double y) { return OddFirstPrice(b, y) - b.x; };
  std::optional<double> y = SolveNear(gap, nullptr, b.rate > 0 ? b.rate : 0.05, -b.frequency);
  return y ? Number(*y) : Error(kErrorNum);
}

// An odd last period: settlement, maturity, last interest, rate, then a price
// or yield at 4, redemption, frequency and basis.
struct OddLast {
  double rate = 0, x = 0, redemption = 0;
  int frequency = 2;
  OddPeriods odd;
};

const Value* ReadOddLast(FormulaFunction& call, OddLast& b, bool priceGiven) {
  FileCalendar calendar(call);
  FileDay settlement, maturity, last;
  int basis;
  if (const Value* e = calendar.ArgDay(call, 0, settlement)) return e;
  if (const Value* e = calendar.ArgDay(call, 1, maturity)) return e;
  if (const Value* e = calendar.ArgDay(call, 2, last)) return e;
  if (const Value* e = ArgFileNumber(call, 3, b.rate)) return e;
  if (const Value* e = ArgFileNumber(call, 4, b.x)) return e;
  if (const Value* e = ArgFileNumber(call, 5, b.redemption)) return e;
  if (const Value* e = ArgFrequency(call, 6, b.frequency)) return e;
  if (const Value* e = ArgBasis(call, 7, basis)) return e;
  if (!(last.serial < settlement.serial && settlement.serial < maturity.serial) || b.rate < 0 ||
      (priceGiven ? b.x <= 0 : b.x < 0) || b.redemption <= 0)
    return NewError(kErrorNum);
  b.odd = CutOddPeriod(calendar, last, 1, last, maturity, settlement, b.frequency, basis);
  return nullptr;
}

// ODDLPRICE(settlement; maturity; last interest; rate; yld; redemption; frequency; [basis])
Result OddLPrice(FormulaFunction& call) {
  OddLast b;
  if (const Value* e = ReadOddLast(call, b, false)) return SingleValue(e);
  double f = b.frequency, coupon = 100 * b.rate / f;
  return Number((b.redemption + b.odd.counted * coupon) / (1 + b.odd.toEnd * b.x / f) - b.odd.accrued * coupon);
}

// ODDLYIELD(settlement; maturity; last interest; rate; pr; redemption; frequency; [basis])
Result OddLYield(FormulaFunction& call) {
  OddLast b;
  if (const Value* e = ReadOddLast(call, b, true)) return SingleValue(e);
  double f = b.frequency, coupon = 100 * b.rate / f;
  double paid = b.x + b.odd.accrued * coupon;
  return Number((b.redemption + b.odd.counted * coupon - paid) / paid * f / b.odd.toEnd);
}

const FunctionDefinition kFunctions[] = {
    {u"YEARFRAC", u"BRTEILJAHRE", "eeo", YearFrac},
    {u"COUPDAYBS", u"ZINSTERMTAGVA", "eeeo", CoupDayBs},
    {u"COUPDAYS", u"ZINSTERMTAGE", "eeeo", CoupDays},
    {u"COUPDAYSNC", u"ZINSTERMTAGNZ", "eeeo", CoupDaysNc},
    {u"COUPNCD", u"ZINSTERMNZ", "eeeo", CoupNcd},
    {u"COUPNUM", u"ZINSTERMZAHL", "eeeo", CoupNum},
    {u"COUPPCD", u"ZINSTERMVZ", "eeeo", CoupPcd},
    {u"PRICE", u"KURS", "eeeeeeo", Price},
    {u"YIELD", u"RENDITE", "eeeeeeo", Yield},
    {u"DURATION", u"DURATION", "eeeeeo", DurationFile},
    {u"MDURATION", u"MDURATION", "eeeeeo", MDuration},
    {u"ACCRINT", u"AUFGELZINS", "eeeeeeoo", AccrInt},
    {u"ACCRINTM", u"AUFGELZINSF", "eeeoo", AccrIntM},
    {u"DISC", u"DISAGIO", "eeeeo", Disc},
    {u"INTRATE", u"ZINSSATZ", "eeeeo", IntRate},
    {u"RECEIVED", u"AUSZAHLUNG", "eeeeo", Received},
    {u"PRICEDISC", u"KURSDISAGIO", "eeeeo", PriceDisc},
    {u"YIELDDISC", u"RENDITEDIS", "eeeeo", YieldDisc},
    {u"PRICEMAT", u"KURSFÄLLIG", "eeeeeo", PriceMat},
    {u"YIELDMAT", u"RENDITEFÄLL", "eeeeeo", YieldMat},
    {u"TBILLEQ", u"TBILLÄQUIV", "eee", TBillEq},
    {u"TBILLPRICE", u"TBILLKURS", "eee", TBillPrice},
    {u"TBILLYIELD", u"TBILLRENDITE", "eee", TBillYield},
    {u"ODDFPRICE", u"UNREGER.KURS", "eeeeeeeeo", OddFPrice},
    {u"ODDFYIELD", u"UNREGER.REND", "eeeeeeeeo", OddFYield},
    {u"ODDLPRICE", u"UNREGLE.KURS", "eeeeeeeo", OddLPrice},
    {u"ODDLYIELD", u"UNREGLE.REND", "eeeeeeeo", OddLYield},
};

}  // namespace

std::span<const FunctionDefinition> FileSecuritiesFunctions() { return kFunctions; }

}  // namespace quadrell
