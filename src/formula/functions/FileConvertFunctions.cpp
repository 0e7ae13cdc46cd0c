// Engineering functions of spreadsheet files: CONVERT between units of
// measure (with decimal prefixes, and binary ones for bits and bytes),
// GESTEP and DELTA, and the conversions from octal.
#include <cmath>
#include <string>
#include <string_view>

#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"

namespace quadrell {
namespace {

using namespace fn;

enum class Quantity { kMass, kDistance, kTime, kPressure, kForce, kEnergy, kPower, kMagnetism, kTemperature,
                      kVolume, kArea, kInformation, kSpeed };

// A unit: its name, what it measures, its size in the quantity's base unit
// (gram, metre, second, pascal, newton, joule, watt, tesla, kelvin, cubic
// metre, square metre, bit, metre per second), and the power a prefix is
// raised to (0: no prefix allowed; 2 and 3 for areas and volumes).
struct Unit {
  const char16_t* name;
  Quantity quantity;
  double size;
  int prefixPower;
};

constexpr double kInch = 0.0254;
constexpr double kFoot = 0.3048;
constexpr double kMile = 1609.344;
constexpr double kNauticalMile = 1852;
constexpr double kPica = kInch / 72;
constexpr double kLightYear = 9.4607304725808e15;
constexpr double kPoundForce = 4.4482216152605;
constexpr double kHorsepower = 745.69987158227022;
constexpr double kGallon = 3.785411784e-3;

constexpr Unit kUnits[] = {
    // Mass, in grams.
    {u"g", Quantity::kMass, 1, 1},
    {u"sg", Quantity::kMass, 14593.902937206364, 0},
    {u"lbm", Quantity::kMass, 453.59237, 0},
    {u"u", Quantity::kMass, 1.66053886e-24, 1},
    {u"ozm", Quantity::kMass, 28.349523125, 0},
    {u"grain", Quantity::kMass, 0.06479891, 0},
    {u"cwt", Quantity::kMass, 45359.237, 0},
    {u"shweight", Quantity::kMass, 45359.237, 0},
    {u"uk_cwt", Quantity::kMass, 50802.34544, 0},
    {u"lcwt", Quantity::kMass, 50802.34544, 0},
    {u"hweight", Quantity::kMass, 50802.34544, 0},
    {u"stone", Quantity::kMass, 6350.29318, 0},
    {u"ton", Quantity::kMass, 907184.74, 0},
    {u"uk_ton", Quantity::kMass, 1016046.9088, 0},
    {u"LTON", Quantity::kMass, 1016046.9088, 0},
    {u"brton", Quantity::kMass, 1016046.9088, 0},
    // Distance, in metres.
    {u"m", Quantity::kDistance, 1, 1},
    {u"mi", Quantity::kDistance, kMile, 0},
    {u"Nmi", Quantity::kDistance, kNauticalMile, 0},
    {u"in", Quantity::kDistance, kInch, 0},
    {u"ft", Quantity::kDistance, kFoot, 0},
    {u"yd", Quantity::kDistance, 0.9144, 0},
    {u"ang", Quantity::kDistance, 1e-10, 1},
    {u"ell", Quantity::kDistance, 1.143, 0},
    {u"ly", Quantity::kDistance, kLightYear, 1},
    {u"parsec", Quantity::kDistance, 3.08567758128155e16, 1},
    {u"pc", Quantity::kDistance, 3.08567758128155e16, 1},
    {u"Pica", Quantity::kDistance, kPica, 0},
    {u"Picapt", Quantity::kDistance, kPica, 0},
    {u"pica", Quantity::kDistance, kInch / 6, 0},
    {u"survey_mi", Quantity::kDistance, 1609.3472186944373, 0},
    // Time, in seconds.
    {u"yr", Quantity::kTime, 31557600, 0},
    {u"day", Quantity::kTime, 86400, 0},
    {u"d", Quantity::kTime, 86400, 0},
    {u"hr", Quantity::kTime, 3600, 0},
    {u"mn", Quantity::kTime, 60, 0},
    {u"min", Quantity::kTime, 60, 0},
    {u"sec", Quantity::kTime, 1, 1},
    {u"s", Quantity::kTime, 1, 1},
    // Pressure, in pascals.
    {u"Pa", Quantity::kPressure, 1, 1},
    {u"p", Quantity::kPressure, 1, 1},
    {u"atm", Quantity::kPressure, 101325, 1},
    {u"at", Quantity::kPressure, 101325, 1},
    {u"mmHg", Quantity::kPressure, 133.322387415, 1},
    {u"psi", Quantity::kPressure, kPoundForce / (kInch * kInch), 0},
    {u"Torr", Quantity::kPressure, 101325.0 / 760.0, 0},
    // Force, in newtons.
    {u"N", Quantity::kForce, 1, 1},
    {u"dyn", Quantity::kForce, 1e-5, 1},
    {u"dy", Quantity::kForce, 1e-5, 1},
    {u"lbf", Quantity::kForce, kPoundForce, 0},
    {u"pond", Quantity::kForce, 9.80665e-3, 1},
    // Energy, in joules.
    {u"J", Quantity::kEnergy, 1, 1},
    {u"e", Quantity::kEnergy, 1e-7, 1},
    {u"c", Quantity::kEnergy, 4.184, 1},
    {u"cal", Quantity::kEnergy, 4.1868, 1},
    {u"eV", Quantity::kEnergy, 1.602176487e-19, 1},
    {u"ev", Quantity::kEnergy, 1.602176487e-19, 1},
    {u"HPh", Quantity::kEnergy, kHorsepower * 3600, 0},
    {u"hh", Quantity::kEnergy, kHorsepower * 3600, 0},
    {u"Wh", Quantity::kEnergy, 3600, 1},
    {u"wh", Quantity::kEnergy, 3600, 1},
    {u"flb", Quantity::kEnergy, kFoot * kPoundForce, 0},
    {u"BTU", Quantity::kEnergy, 1055.05585262, 0},
    {u"btu", Quantity::kEnergy, 1055.05585262, 0},
    // Power, in watts.
    {u"HP", Quantity::kPower, kHorsepower, 0},
    {u"h", Quantity::kPower, kHorsepower, 0},
    {u"PS", Quantity::kPower, 735.49875, 0},
    {u"W", Quantity::kPower, 1, 1},
    {u"w", Quantity::kPower, 1, 1},
    // Magnetism, in teslas.
    {u"T", Quantity::kMagnetism, 1, 1},
    {u"ga", Quantity::kMagnetism, 1e-4, 1},
    // Temperature: kelvin here; the others are converted by their formulas.
    {u"K", Quantity::kTemperature, 1, 1},
    {u"kel", Quantity::kTemperature, 1, 1},
    {u"C", Quantity::kTemperature, 1, 0},
    {u"cel", Quantity::kTemperature, 1, 0},
    {u"F", Quantity::kTemperature, 1, 0},
    {u"fah", Quantity::kTemperature, 1, 0},
    {u"Rank", Quantity::kTemperature, 1, 0},
    {u"Reau", Quantity::kTemperature, 1, 0},
    // Volume, in cubic metres.
    {u"tsp", Quantity::kVolume, kGallon / 768, 0},
    {u"tspm", Quantity::kVolume, 5e-6, 0},
    {u"tbs", Quantity::kVolume, kGallon / 256, 0},
    {u"oz", Quantity::kVolume, kGallon / 128, 0},
    {u"cup", Quantity::kVolume, kGallon / 16, 0},
    {u"pt", Quantity::kVolume, kGallon / 8, 0},
    {u"us_pt", Quantity::kVolume, kGallon / 8, 0},
    {u"uk_pt", Quantity::kVolume, 4.54609e-3 / 8, 0},
    {u"qt", Quantity::kVolume, kGallon / 4, 0},
    {u"uk_qt", Quantity::kVolume, 4.54609e-3 / 4, 0},
    {u"gal", Quantity::kVolume, kGallon, 0},
    {u"uk_gal", Quantity::kVolume, 4.54609e-3, 0},
    {u"l", Quantity::kVolume, 1e-3, 1},
    {u"L", Quantity::kVolume, 1e-3, 1},
    {u"lt", Quantity::kVolume, 1e-3, 1},
    {u"ang3", Quantity::kVolume, 1e-30, 3},
    {u"ang^3", Quantity::kVolume, 1e-30, 3},
    {u"barrel", Quantity::kVolume, kGallon * 42, 0},
    {u"bushel", Quantity::kVolume, 0.03523907016688, 0},
    {u"ft3", Quantity::kVolume, kFoot * kFoot * kFoot, 0},
    {u"ft^3", Quantity::kVolume, kFoot * kFoot * kFoot, 0},
    {u"in3", Quantity::kVolume, kInch * kInch * kInch, 0},
    {u"in^3", Quantity::kVolume, kInch * kInch * kInch, 0},
    {u"ly3", Quantity::kVolume, kLightYear * kLightYear * kLightYear, 3},
    {u"ly^3", Quantity::kVolume, kLightYear * kLightYear * kLightYear, 3},
    {u"m3", Quantity::kVolume, 1, 3},
    {u"m^3", Quantity::kVolume, 1, 3},
    {u"mi3", Quantity::kVolume, kMile * kMile * kMile, 0},
    {u"mi^3", Quantity::kVolume, kMile * kMile * kMile, 0},
    {u"yd3", Quantity::kVolume, 0.9144 * 0.9144 * 0.9144, 0},
    {u"yd^3", Quantity::kVolume, 0.9144 * 0.9144 * 0.9144, 0},
    {u"Nmi3", Quantity::kVolume, kNauticalMile * kNauticalMile * kNauticalMile, 0},
    {u"Nmi^3", Quantity::kVolume, kNauticalMile * kNauticalMile * kNauticalMile, 0},
    {u"Pica3", Quantity::kVolume, kPica * kPica * kPica, 0},
    {u"Pica^3", Quantity::kVolume, kPica * kPica * kPica, 0},
    {u"Picapt3", Quantity::kVolume, kPica * kPica * kPica, 0},
    {u"Picapt^3", Quantity::kVolume, kPica * kPica * kPica, 0},
    {u"GRT", Quantity::kVolume, kFoot * kFoot * kFoot * 100, 0},
    {u"regton", Quantity::kVolume, kFoot * kFoot * kFoot * 100, 0},
    {u"MTON", Quantity::kVolume, kFoot * kFoot * kFoot * 40, 0},
    // Area, in square metres.
    {u"uk_acre", Quantity::kArea, 4046.8564224, 0},
    {u"us_acre", Quantity::kArea, 4046.8726098742513, 0},
    {u"ang2", Quantity::kArea, 1e-20, 2},
    {u"ang^2", Quantity::kArea, 1e-20, 2},
    {u"ar", Quantity::kArea, 100, 1},
    {u"ft2", Quantity::kArea, kFoot * kFoot, 0},
    {u"ft^2", Quantity::kArea, kFoot * kFoot, 0},
    {u"ha", Quantity::kArea, 10000, 0},
    {u"in2", Quantity::kArea, kInch * kInch, 0},
    {u"in^2", Quantity::kArea, kInch * kInch, 0},
    {u"ly2", Quantity::kArea, kLightYear * kLightYear, 2},
    {u"ly^2", Quantity::kArea, kLightYear * kLightYear, 2},
    {u"m2", Quantity::kArea, 1, 2},
    {u"m^2", Quantity::kArea, 1, 2},
    {u"Morgen", Quantity::kArea, 2500, 0},
    {u"mi2", Quantity::kArea, kMile * kMile, 0},
    {u"mi^2", Quantity::kArea, kMile * kMile, 0},
    {u"Nmi2", Quantity::kArea, kNauticalMile * kNauticalMile, 0},
    {u"Nmi^2", Quantity::kArea, kNauticalMile * kNauticalMile, 0},
    {u"Pica2", Quantity::kArea, kPica * kPica, 0},
    {u"Pica^2", Quantity::kArea, kPica * kPica, 0},
    {u"Picapt2", Quantity::kArea, kPica * kPica, 0},
    {u"Picapt^2", Quantity::kArea, kPica * kPica, 0},
    {u"yd2", Quantity::kArea, 0.9144 * 0.9144, 0},
    {u"yd^2", Quantity::kArea, 0.9144 * 0.9144, 0},
    // Information, in bits.
    {u"bit", Quantity::kInformation, 1, 1},
    {u"byte", Quantity::kInformation, 8, 1},
    // Speed, in metres per second.
    {u"admkn", Quantity::kSpeed, 6080 * kFoot / 3600, 0},
    {u"kn", Quantity::kSpeed, kNauticalMile / 3600, 0},
    {u"m/h", Quantity::kSpeed, 1.0 / 3600, 1},
    {u"m/hr", Quantity::kSpeed, 1.0 / 3600, 1},
    {u"m/s", Quantity::kSpeed, 1, 1},
    {u"m/sec", Quantity::kSpeed, 1, 1},
    {u"mph", Quantity::kSpeed, kMile / 3600, 0},
};

struct Prefix {
  const char16_t* name;
  double factor;
};

constexpr Prefix kPrefixes[] = {
    {u"Y", 1e24},  {u"Z", 1e21},  {u"E", 1e18},  {u"P", 1e15},  {u"T", 1e12},  {u"G", 1e9},   {u"M", 1e6},
    {u"k", 1e3},   {u"h", 1e2},   {u"da", 1e1},  {u"e", 1e1},   {u"d", 1e-1},  {u"c", 1e-2},  {u"m", 1e-3},
    {u"u", 1e-6},  {u"n", 1e-9},  {u"p", 1e-12}, {u"f", 1e-15}, {u"a", 1e-18}, {u"z", 1e-21}, {u"y", 1e-24},
};

// Binary prefixes, for bits and bytes only.
constexpr Prefix kBinaryPrefixes[] = {
    {u"ki", 1024.0}, {u"Mi", 1048576.0}, {u"Gi", 1073741824.0}, {u"Ti", 1099511627776.0},
    {u"Pi", 1125899906842624.0}, {u"Ei", 1152921504606846976.0}, {u"Zi", 1180591620717411303424.0},
    {u"Yi", 1208925819614629174706176.0},
};

struct FoundUnit {
  const Unit* unit = nullptr;
  double factor = 1;  // the prefix raised to the unit's power
};

const Unit* ExactUnit(std::u16string_view name) {
  for (const Unit& u : kUnits) {
    if (name == u.name) return &u;
  }
  return nullptr;
}

// A unit by its name, with a prefix where the unit allows one; the plain
// name comes first ("mi" is the mile, "Pa" the pascal).
FoundUnit FindUnit(std::u16string_view name) {
  FoundUnit found;
  if ((found.unit = ExactUnit(name))) return found;
  for (const Prefix& p : kBinaryPrefixes) {
    std::u16string_view prefix = p.name;
    if (!name.starts_with(prefix)) continue;
    const Unit* u = ExactUnit(name.substr(prefix.size()));
    if (u && u->quantity == Quantity::kInformation) {
      found.unit = u;
      found.factor = p.factor;
      return found;
    }
  }
  for (const Prefix& p : kPrefixes) {
    std::u16string_view prefix = p.name;
    if (!name.starts_with(prefix)) continue;
    const Unit* u = ExactUnit(name.substr(prefix.size()));
    if (u && u->prefixPower > 0) {
      found.unit = u;
      found.factor = std::pow(p.factor, u->prefixPower);
      return found;
    }
  }
  return found;
}

double ToKelvin(std::u16string_view name, double x) {
  if (name == u"C" || name == u"cel") return x + 273.15;
  if (name == u"F" || name == u"fah") return (x - 32) * 5 / 9 + 273.15;
  if (name == u"Rank") return x * 5 / 9;
  if (name == u"Reau") return x * 5 / 4 + 273.15;
  return x;
}

double FromKelvin(std::u16string_view name, double k) {
  if (name == u"C" || name == u"cel") return k - 273.15;
  if (name == u"F" || name == u"fah") return (k - 273.15) * 9 / 5 + 32;
  if (name == u"Rank") return k * 9 / 5;
  if (name == u"Reau") return (k - 273.15) * 4 / 5;
  return k;
}

// A unit argument: a text; anything else names no unit.
const Value* UnitArgument(FormulaFunction& call, size_t i, std::u16string& out) {
  const Value* v = ArgValue(call, i);
  if (IsErrorValue(v)) return v;
  if (v->Kind() != ValueKind::Text) return NewError(kErrorNA);
  out = v->Text();
  return nullptr;
}

// CONVERT(number; from; to): unknown units and units of different
// quantities are #N/A.
std::unique_ptr<Matrix> Convert(FormulaFunction& call) {
  double x;
  std::u16string fromName, toName;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  if (const Value* e = UnitArgument(call, 1, fromName)) return SingleValue(e);
  if (const Value* e = UnitArgument(call, 2, toName)) return SingleValue(e);
  FoundUnit from = FindUnit(fromName), to = FindUnit(toName);
  if (!from.unit || !to.unit || from.unit->quantity != to.unit->quantity) return ErrorResult(kErrorNA);
  double result;
  if (from.unit->quantity == Quantity::kTemperature) {
    double kelvin = ToKelvin(from.unit->name, x * from.factor);
    result = FromKelvin(to.unit->name, kelvin) / to.factor;
  } else {
    result = x * (from.unit->size * from.factor) / (to.unit->size * to.factor);
  }
  if (!std::isfinite(result)) return ErrorResult(kErrorNum);
  return NumberResult(result, kFormatGeneral);
}

// GESTEP(number; [step]): 1 when the number is at least the step (0 by default).
std::unique_ptr<Matrix> GeStep(FormulaFunction& call) {
  double x, step = 0;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  if (call.Argument(1)) {
    if (const Value* e = ArgFileNumber(call, 1, step)) return SingleValue(e);
  }
  return NumberResult(x >= step ? 1 : 0, kFormatGeneral);
}

// DELTA(a; [b]): 1 when the numbers are equal, b 0 by default.
std::unique_ptr<Matrix> DeltaFile(FormulaFunction& call) {
  double a, b = 0;
  if (const Value* e = ArgFileNumber(call, 0, a)) return SingleValue(e);
  if (call.Argument(1)) {
    if (const Value* e = ArgFileNumber(call, 1, b)) return SingleValue(e);
  }
  return NumberResult(a == b ? 1 : 0, kFormatGeneral);
}

const FunctionDefinition kFunctions[] = {
    {u"CONVERT", u"UMWANDELN", "eee", Convert},
    {u"GESTEP", u"GGANZZAHL", "eo", GeStep},
};

const FileFunctionDefinition kMeanings[] = {
    {u"DELTA", "eo", DeltaFile},
};

}  // namespace

std::span<const FunctionDefinition> FileConvertFunctions() { return kFunctions; }
std::span<const FileFunctionDefinition> FileConvertMeanings() { return kMeanings; }

}  // namespace quadrell
