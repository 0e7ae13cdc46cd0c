// Time value of money, cash-flow rates and depreciation as spreadsheet files
// compute them. Money paid out is negative, money received positive; a
// payment at the start of each period is type 1 (any number but 0).
#include <cmath>
#include <vector>

#include "formula/functions/FinancialSupport.h"
#include "formula/functions/Functions.h"

namespace quadrell {
namespace {

using namespace fn;
using Result = std::unique_ptr<Matrix>;

Result Number(double x) { return std::isfinite(x) ? NumberResult(x, kFormatGeneral) : ErrorResult(kErrorNum); }
Result Error(std::u16string_view e) { return ErrorResult(e); }

// Arguments 0 .. N-1, each required.
template <size_t N>
const Value* ReadNumbers(FormulaFunction& call, double (&out)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (const Value* e = ArgFileNumber(call, i, out[i])) return e;
  }
  return nullptr;
}

// (1 + r)^n - 1, exact for rates near zero.
double GrowthLess1(double r, double n) {
  if (r > -1) return std::expm1(n * std::log1p(r));
  return std::pow(1 + r, n) - 1;
}

// ((1 + r)^n - 1) / r, which is n at r = 0.
double AnnuityFactor(double r, double n) { return r == 0 ? n : GrowthLess1(r, n) / r; }

double FutureValue(double r, double n, double pmt, double pv, bool due) {
  if (r == 0) return -(pv + pmt * n);
  return -(pv * (1 + GrowthLess1(r, n)) + pmt * (due ? 1 + r : 1) * AnnuityFactor(r, n));
}

double Payment(double r, double n, double pv, double fv, bool due) {
  if (r == 0) return -(pv + fv) / n;
  return -(pv * (1 + GrowthLess1(r, n)) + fv) / ((due ? 1 + r : 1) * AnnuityFactor(r, n));
}

// The interest in period `per`: the balance after the periods before it, times the rate.
double InterestPayment(double r, double per, double n, double pv, double fv, bool due) {
  double pmt = Payment(r, n, pv, fv, due);
  double balance;
  if (per == 1) {
    balance = due ? 0 : -pv;
  } else if (due) {
    balance = FutureValue(r, per - 2, pmt, pv, true) - pmt;
  } else {
    balance = FutureValue(r, per - 1, pmt, pv, false);
  }
  return balance * r;
}

// PV, FV, PMT and NPER read (rate; a; b; [c]; [type]).
struct Annuity {
  double r = 0, a = 0, b = 0, c = 0;
  bool due = false;
};

const Value* ReadAnnuity(FormulaFunction& call, Annuity& out) {
  double x[3];
  if (const Value* e = ReadNumbers(call, x)) return e;
  out.r = x[0], out.a = x[1], out.b = x[2];
  if (const Value* e = ArgOptionalNumber(call, 3, 0, out.c)) return e;
  return ArgOptionalFlag(call, 4, false, out.due);
}

// PMT(rate; nper; pv; [fv]; [type])
Result Pmt(FormulaFunction& call) {
  Annuity a;
  if (const Value* e = ReadAnnuity(call, a)) return SingleValue(e);
  if (a.a == 0) return Error(kErrorNum);
  return Number(Payment(a.r, a.a, a.b, a.c, a.due));
}

// FV(rate; nper; pmt; [pv]; [type])
Result Fv(FormulaFunction& call) {
  Annuity a;
  if (const Value* e = ReadAnnuity(call, a)) return SingleValue(e);
  return Number(FutureValue(a.r, a.a, a.b, a.c, a.due));
}

// PV(rate; nper; pmt; [fv]; [type])
Result Pv(FormulaFunction& call) {
  Annuity a;
  if (const Value* e = ReadAnnuity(call, a)) return SingleValue(e);
  if (a.r == 0) return Number(-(a.c + a.b * a.a));
  if (a.r == -1) return Error(kErrorDiv0);
  double growth = 1 + GrowthLess1(a.r, a.a);
  return Number(-(a.c + a.b * (a.due ? 1 + a.r : 1) * AnnuityFactor(a.r, a.a)) / growth);
}

// NPER(rate; pmt; pv; [fv]; [type])
Result Nper(FormulaFunction& call) {
  Annuity a;
  if (const Value* e = ReadAnnuity(call, a)) return SingleValue(e);
  double r = a.r, pmt = a.a, pv = a.b, fv = a.c;
  if (r == 0) {
    if (pmt == 0) return Error(kErrorDiv0);
    return Number(-(pv + fv) / pmt);
  }
  if (r <= -1) return Error(kErrorNum);
  double p = pmt * (a.due ? 1 + r : 1);
  double ratio = (p - fv * r) / (p + pv * r);
  if (!(ratio > 0)) return Error(kErrorNum);
  return Number(std::log(ratio) / std::log1p(r));
}

// IPMT and PPMT(rate; per; nper; pv; [fv]; [type])
const Value* ReadPeriodCall(FormulaFunction& call, double& r, double& per, double& n, double& pv, double& fv, bool& due) {
  double x[4];
  if (const Value* e = ReadNumbers(call, x)) return e;
  r = x[0], per = x[1], n = x[2], pv = x[3];
  if (const Value* e = ArgOptionalNumber(call, 4, 0, fv)) return e;
  if (const Value* e = ArgOptionalFlag(call, 5, false, due)) return e;
  if (per < 1 || per > n) return NewError(kErrorNum);
  return nullptr;
}

Result Ipmt(FormulaFunction& call) {
  double r, per, n, pv, fv;
  bool due;
  if (const Value* e = ReadPeriodCall(call, r, per, n, pv, fv, due)) return SingleValue(e);
  return Number(InterestPayment(r, per, n, pv, fv, due));
}

Result Ppmt(FormulaFunction& call) {
  double r, per, n, pv, fv;
  bool due;
  if (const Value* e = ReadPeriodCall(call, r, per, n, pv, fv, due)) return SingleValue(e);
  return Number(Payment(r, n, pv, fv, due) - InterestPayment(r, per, n, pv, fv, due));
}

// CUMIPMT and CUMPRINC(rate; nper; pv; start; end; type): the interest or the
// principal paid from period start to period end.
Result Cumulative(FormulaFunction& call, bool principal) {
  double x[6];
  if (const Value* e = ReadNumbers(call, x)) return SingleValue(e);
  double r = x[0], n = x[1], pv = x[2];
  double start = std::trunc(x[3]), end = std::trunc(x[4]);
  if (r <= 0 || n <= 0 || pv <= 0 || start < 1 || end < start || end > n || (x[5] != 0 && x[5] != 1))
    return Error(kErrorNum);
  bool due = x[5] == 1;
  if (end - start > 1e6) return Error(kErrorNum);
  double pmt = Payment(r, n, pv, 0, due);
  double sum = 0;
  for (double per = start; per <= end; ++per) {
    double interest = InterestPayment(r, per, n, pv, 0, due);
    sum += principal ? pmt - interest : interest;
  }
  return Number(sum);
}

Result CumIpmt(FormulaFunction& call) { return Cumulative(call, false); }
Result CumPrinc(FormulaFunction& call) { return Cumulative(call, true); }

// ISPMT(rate; per; nper; pv): interest of a loan repaid in equal parts of principal.
Result IsPmt(FormulaFunction& call) {
  double x[4];
  if (const Value* e = ReadNumbers(call, x)) return SingleValue(e);
  if (x[2] == 0) return Error(kErrorNum);
  return Number(x[3] * x[0] * (x[1] / x[2] - 1));
}

// FVSCHEDULE(principal; rates): each rate compounds once; empty cells are 0.
Result FvSchedule(FormulaFunction& call) {
  double principal;
  if (const Value* e = ArgFileNumber(call, 0, principal)) return SingleValue(e);
  Grid grid = GridOf(call.Argument(1));
  for (const Value* v : grid.values) {
    if (!v || v->Kind() == ValueKind::Empty) continue;
    if (IsErrorValue(v)) return SingleValue(v);
    double rate;
    if (grid.fromReference ? !v->IsNumeric() || v->IsBoolean() : FileNumber(v, rate) != nullptr)
      return Error(kErrorValue);
    if (grid.fromReference) rate = v->Number();
    principal *= 1 + rate;
  }
  return Number(principal);
}

// NPV(rate; value; ...): the values discounted from the end of their periods.
Result Npv(FormulaFunction& call) {
  double r;
  if (const Value* e = ArgFileNumber(call, 0, r)) return SingleValue(e);
  std::vector<double> values;
  if (const Value* e = CollectNumbers(call, 1, values)) return SingleValue(e);
  if (r == -1) return Error(kErrorDiv0);
  double sum = 0, factor = 1;
  for (double v : values) {
    factor *= 1 + r;
    sum += v / factor;
  }
  return Number(sum);
}

// Values with their dates (XNPV, XIRR): as many of one as of the other, no
// date before the first. The days are whole days.
const Value* ReadDatedFlows(FormulaFunction& call, size_t first, std::vector<double>& values, std::vector<double>& days) {
  bool date1904 = CallUsesDate1904(call);
  if (const Value* e = StrictNumbers(call.Argument(first), date1904, values)) return e;
  if (const Value* e = StrictNumbers(call.Argument(first + 1), date1904, days)) return e;
  if (values.size() != days.size() || values.empty()) return NewError(kErrorNum);
  for (double& d : days) {
    d = std::trunc(d);
    if (d < 0 || d > 2958465) return NewError(kErrorNum);
  }
  for (double d : days) {
    if (d < days[0]) return NewError(kErrorNum);
  }
  return nullptr;
}

double DatedValue(double r, const std::vector<double>& values, const std::vector<double>& days) {
  double sum = 0;
  for (size_t i = 0; i < values.size(); ++i) sum += values[i] / std::pow(1 + r, (days[i] - days[0]) / 365);
  return sum;
}

double DatedSlope(double r, const std::vector<double>& values, const std::vector<double>& days) {
  double sum = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    double t = (days[i] - days[0]) / 365;
    sum -= t * values[i] / std::pow(1 + r, t + 1);
  }
  return sum;
}

// XNPV(rate; values; dates)
Result Xnpv(FormulaFunction& call) {
  double r;
  if (const Value* e = ArgFileNumber(call, 0, r)) return SingleValue(e);
  std::vector<double> values, days;
  if (const Value* e = ReadDatedFlows(call, 1, values, days)) return SingleValue(e);
  if (r <= -1) return Error(kErrorNum);
  return Number(DatedValue(r, values, days));
}

bool HasBothSigns(const std::vector<double>& values) {
  bool positive = false, negative = false;
  for (double v : values) {
    positive |= v > 0;
    negative |= v < 0;
  }
  return positive && negative;
}

Result Solved(const std::optional<double>& r) { return r ? Number(*r) : Error(kErrorNum); }

// IRR(values; [guess]): the rate at which the values' NPV is zero.
Result Irr(FormulaFunction& call) {
  std::vector<double> values;
  if (const Value* e = CashFlows(call.Argument(0), values)) return SingleValue(e);
  double guess;
  if (const Value* e = ArgOptionalNumber(call, 1, 0.1, guess)) return SingleValue(e);
  if (!HasBothSigns(values)) return Error(kErrorNum);
  auto f = [&](double r) {
    double sum = 0, factor = 1;
    for (double v : values) {
      sum += v / factor;
      factor *= 1 + r;
    }
    return sum;
  };
  auto slope = [&](double r) {
    double sum = 0, discount = 1 / (1 + r), factor = discount;
    for (size_t i = 1; i < values.size(); ++i) {
      factor *= discount;
      sum -= static_cast<double>(i) * values[i] * factor;
    }
    return sum;
  };
  return Solved(SolveNear(f, slope, guess, -1));
}

// XIRR(values; dates; [guess])
Result Xirr(FormulaFunction& call) {
  std::vector<double> values, days;
  if (const Value* e = ReadDatedFlows(call, 0, values, days)) return SingleValue(e);
  double guess;
  if (const Value* e = ArgOptionalNumber(call, 2, 0.1, guess)) return SingleValue(e);
  if (!HasBothSigns(values)) return Error(kErrorNum);
  return Solved(SolveNear([&](double r) { return DatedValue(r, values, days); },
                          [&](double r) { return DatedSlope(r, values, days); }, guess, -1));
}

// MIRR(values; finance rate; reinvestment rate): payments discounted at the
// finance rate, receipts compounded at the reinvestment rate.
Result Mirr(FormulaFunction& call) {
  std::vector<double> values;
  if (const Value* e = CashFlows(call.Argument(0), values)) return SingleValue(e);
  double finance, reinvest;
  if (const Value* e = ArgFileNumber(call, 1, finance)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 2, reinvest)) return SingleValue(e);
  if (!HasBothSigns(values)) return Error(kErrorDiv0);
  double n = static_cast<double>(values.size());
  double payments = 0, receipts = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    double v = values[i];
    if (v < 0) payments += v / std::pow(1 + finance, static_cast<double>(i));
    else receipts += v * std::pow(1 + reinvest, n - 1 - static_cast<double>(i));
  }
  double r = std::pow(-receipts / payments, 1 / (n - 1)) - 1;
  return std::isfinite(r) ? Number(r) : Error(kErrorDiv0);
}

// RATE(nper; pmt; pv; [fv]; [type]; [guess])
Result Rate(FormulaFunction& call) {
  double x[3];
  if (const Value* e = ReadNumbers(call, x)) return SingleValue(e);
  double n = x[0], pmt = x[1], pv = x[2], fv, guess;
  bool due;
  if (const Value* e = ArgOptionalNumber(call, 3, 0, fv)) return SingleValue(e);
  if (const Value* e = ArgOptionalFlag(call, 4, false, due)) return SingleValue(e);
  if (const Value* e = ArgOptionalNumber(call, 5, 0.1, guess)) return SingleValue(e);
  if (n <= 0) return Error(kErrorNum);
  auto f = [&](double r) {
    return pv * (1 + GrowthLess1(r, n)) + pmt * (due ? 1 + r : 1) * AnnuityFactor(r, n) + fv;
  };
  return Solved(SolveNear(f, nullptr, guess, -1));
}

// PDURATION(rate; pv; fv): periods for pv to grow to fv.
Result PDuration(FormulaFunction& call) {
  double x[3];
  if (const Value* e = ReadNumbers(call, x)) return SingleValue(e);
  if (x[0] <= 0 || x[1] <= 0 || x[2] <= 0) return Error(kErrorNum);
  return Number((std::log(x[2]) - std::log(x[1])) / std::log1p(x[0]));
}

// RRI(nper; pv; fv): the rate of that growth.
Result Rri(FormulaFunction& call) {
  double x[3];
  if (const Value* e = ReadNumbers(call, x)) return SingleValue(e);
  if (x[0] <= 0 || x[1] == 0) return Error(kErrorNum);
  return Number(std::pow(x[2] / x[1], 1 / x[0]) - 1);
}

// EFFECT(nominal rate; periods a year) and NOMINAL(effective rate; periods a year).
const Value* ReadRateAndPeriods(FormulaFunction& call, double& rate, double& periods) {
  double x[2];
  if (const Value* e = ReadNumbers(call, x)) return e;
  rate = x[0], periods = std::trunc(x[1]);
  if (rate <= 0 || periods < 1) return NewError(kErrorNum);
  return nullptr;
}

Result Effect(FormulaFunction& call) {
  double rate, periods;
  if (const Value* e = ReadRateAndPeriods(call, rate, periods)) return SingleValue(e);
  return Number(std::expm1(periods * std::log1p(rate / periods)));
}

Result Nominal(FormulaFunction& call) {
  double rate, periods;
  if (const Value* e = ReadRateAndPeriods(call, rate, periods)) return SingleValue(e);
  return Number(periods * std::expm1(std::log1p(rate) / periods));
}

// SLN(cost; salvage; life): straight-line depreciation.
Result Sln(FormulaFunction& call) {
  double x[3];
  if (const Value* e = ReadNumbers(call, x)) return SingleValue(e);
  if (x[2] == 0) return Error(kErrorDiv0);
  return Number((x[0] - x[1]) / x[2]);
}

// SYD(cost; salvage; life; per): sum-of-years' digits.
Result Syd(FormulaFunction& call) {
  double x[4];
  if (const Value* e = ReadNumbers(call, x)) return SingleValue(e);
  double cost = x[0], salvage = x[1], life = x[2], per = x[3];
  if (life <= 0 || per <= 0 || per > life) return Error(kErrorNum);
  return Number((cost - salvage) * (life - per + 1) * 2 / (life * (life + 1)));
}

// DB(cost; salvage; life; period; [months]): fixed-declining balance, the rate
// rounded to three places; a first year of `months` months, and a period after
// the life for the rest of the last year.
Result Db(FormulaFunction& call) {
  double x[4];
  if (const Value* e = ReadNumbers(call, x)) return SingleValue(e);
  double cost = x[0], salvage = x[1], life = x[2], period = std::trunc(x[3]), months;
  if (const Value* e = ArgOptionalNumber(call, 4, 12, months)) return SingleValue(e);
  months = std::trunc(months);
  if (cost <= 0 || salvage < 0 || life <= 0 || period <= 0 || months < 1 || months > 12 || period > life + 1)
    return Error(kErrorNum);
  double rate = std::round((1 - std::pow(salvage / cost, 1 / life)) * 1000) / 1000;
  double first = cost * rate * months / 12;
  if (period == 1) return Number(first);
  // After the first period the value falls by the rate each period.
  double before = (cost - first) * std::pow(1 - rate, period - 2);
  if (period > life) return Number(before * rate * (12 - months) / 12);
  return Number(before * rate);
}

// Double-declining depreciation of one period, never below the salvage value.
double DecliningPeriod(double cost, double salvage, double life, double period, double factor) {
  double rate = factor / life;
  double before, after;
  if (rate >= 1) {
    before = period == 1 ? cost : 0;
    after = 0;
  } else {
    before = cost * std::pow(1 - rate, period - 1);
    after = cost * std::pow(1 - rate, period);
  }
  double d = after < salvage ? before - salvage : before - after;
  return d < 0 ? 0 : d;
}

// DDB(cost; salvage; life; period; [factor])
Result Ddb(FormulaFunction& call) {
  double x[4];
  if (const Value* e = ReadNumbers(call, x)) return SingleValue(e);
  double cost = x[0], salvage = x[1], life = x[2], period = x[3], factor;
  if (const Value* e = ArgOptionalNumber(call, 4, 2, factor)) return SingleValue(e);
  if (cost < 0 || salvage < 0 || life <= 0 || period <= 0 || period > life || factor <= 0) return Error(kErrorNum);
  return Number(DecliningPeriod(cost, salvage, life, period, factor));
}

// VDB(cost; salvage; life; start; end; [factor]; [no switch]): declining
// depreciation from start to end, switching to straight-line for the rest of
// the life once that gives more; a part of a period counts its share.
Result Vdb(FormulaFunction& call) {
  double x[5];
  if (const Value* e = ReadNumbers(call, x)) return SingleValue(e);
  double cost = x[0], salvage = x[1], life = x[2], start = x[3], end = x[4], factor;
  bool noSwitch;
  if (const Value* e = ArgOptionalNumber(call, 5, 2, factor)) return SingleValue(e);
  if (const Value* e = ArgOptionalFlag(call, 6, false, noSwitch)) return SingleValue(e);
  if (cost < 0 || salvage < 0 || salvage > cost || life <= 0 || start < 0 || end < start || end > life ||
      factor <= 0)
    return Error(kErrorNum);
  double last = std::ceil(end);
  if (last > 1e6) return Error(kErrorNum);
  double remaining = cost - salvage;  // still to depreciate
  double straight = 0;
  bool switched = false;
  double sum = 0;
  for (double period = 1; period <= last; ++period) {
    double amount;
    if (switched) {
      amount = straight;
    } else {
      amount = DecliningPeriod(cost, salvage, life, period, factor);
      if (!noSwitch) {
        double line = remaining / (life - (period - 1));
        if (line > amount) {
          switched = true;
          straight = line;
          amount = line;
        }
      }
      remaining -= amount;
    }
    double share = std::min(end, period) - std::max(start, period - 1);
    if (share > 0) sum += amount * share;
  }
  return Number(sum);
}

// The decimal digits of the denominator: 16 has two, so 1.02 is 1 2/16.
double DenominatorScale(double fraction) {
  double scale = 1;
  while (scale < fraction) scale *= 10;
  return scale;
}

// DOLLARDE(price as whole and fraction; denominator) and DOLLARFR, its reverse.
Result Dollar(FormulaFunction& call, bool toDecimal) {
  double x[2];
  if (const Value* e = ReadNumbers(call, x)) return SingleValue(e);
  double value = x[0], fraction = std::trunc(x[1]);
  if (fraction < 0) return Error(kErrorNum);
  if (fraction == 0) return Error(kErrorDiv0);
  double whole = std::trunc(value), part = value - whole;
  double scale = DenominatorScale(fraction);
  return Number(whole + (toDecimal ? part * scale / fraction : part * fraction / scale));
}

Result DollarDe(FormulaFunction& call) { return Dollar(call, true); }
Result DollarFr(FormulaFunction& call) { return Dollar(call, false); }

const FunctionDefinition kFunctions[] = {
    {u"PMT", u"RMZ", "eeeoo", Pmt},
    {u"IPMT", u"ZINSZ", "eeeeoo", Ipmt},
    {u"PPMT", u"KAPZ", "eeeeoo", Ppmt},
    {u"CUMIPMT", u"KUMZINSZ", "eeeeee", CumIpmt},
    {u"CUMPRINC", u"KUMKAPITAL", "eeeeee", CumPrinc},
    {u"PV", u"BW", "eeeoo", Pv},
    {u"FV", u"ZW", "eeeoo", Fv},
    {u"FVSCHEDULE", u"ZW2", "er", FvSchedule},
    {u"NPV", u"NBW", "el", Npv},
    {u"XNPV", u"XKAPITALWERT", "err", Xnpv},
    {u"IRR", u"IKV", "ro", Irr},
    {u"XIRR", u"XINTZINSFUSS", "rro", Xirr},
    {u"MIRR", u"QIKV", "ree", Mirr},
    {u"RATE", u"ZINS", "eeeooo", Rate},
    {u"NPER", u"ZZR", "eeeoo", Nper},
    {u"PDURATION", u"PLAUFZEIT", "eee", PDuration},
    {u"RRI", u"ZSATZINVEST", "eee", Rri},
    {u"ISPMT", u"ISPMT", "eeee", IsPmt},
    {u"EFFECT", u"EFFEKTIV", "ee", Effect},
    {u"NOMINAL", u"NOMINAL", "ee", Nominal},
    {u"SLN", u"LIA", "eee", Sln},
    {u"SYD", u"DIA", "eeee", Syd},
    {u"DB", u"GDA2", "eeeeo", Db},
    {u"DDB", u"GDA", "eeeeo", Ddb},
    {u"VDB", u"VDB", "eeeeeoo", Vdb},
    {u"DOLLARDE", u"NOTIERUNGDEZ", "ee", DollarDe},
    {u"DOLLARFR", u"NOTIERUNGBRU", "ee", DollarFr},
};

}  // namespace

std::span<const FunctionDefinition> FileFinancialFunctions() { return kFunctions; }

}  // namespace quadrell
