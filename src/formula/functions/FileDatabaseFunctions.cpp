// The database functions of spreadsheet files: a list whose first row names
// its fields, the field to compute by name or number, and a criteria range
// whose first row names fields and whose further rows hold conditions (the
// conditions of a row must all hold, any row may).
#include <algorithm>
#include <cmath>
#include <optional>

#include "formula/TextCase.h"
#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/FileStatisticsSupport.h"
#include "formula/functions/Functions.h"

namespace quadrell {
namespace {

using namespace fn;

// A condition of a criteria cell. A text without an operator matches the
// texts that begin with it, as in the files' programs' filters; "=x" matches x exactly.
class DatabaseCondition {
 public:
  explicit DatabaseCondition(const Value* v) {
    if (v->Kind() == ValueKind::Text) {
      std::u16string_view t = v->Text();
      bool operatorFirst = !t.empty() && (t[0] == u'=' || t[0] == u'<' || t[0] == u'>');
      if (!operatorFirst && !ParseInput(t)->IsNumeric()) {
        std::u16string upper = UpperCase(t);
        if (upper != u"TRUE" && upper != u"FALSE") {
          criterion_.emplace(NewText(std::u16string(t) + u"*"));
          return;
        }
      }
    }
    criterion_.emplace(v);
  }
  bool Matches(const Value* v) const { return criterion_->Matches(v); }

 private:
  std::optional<Criterion> criterion_;
};

struct Database {
  ValueGrid list;
  std::vector<int32_t> records;  // rows of the list (past the labels) every criteria row... any matches
  int32_t field = -1;            // column of the field; -1 when none was given
};

bool SameLabel(const Value* a, const Value* b) {
  std::u16string x, y;
  if (FileText(a, x) || FileText(b, y)) return false;
  return LowerCase(x) == LowerCase(y);
}

// The column a field argument names: by label (without regard to case) or
// by number from 1; -1 with no field; an error when it names none.
const Value* FieldColumn(FormulaFunction& call, const ValueGrid& list, bool optional, int32_t& column) {
  column = -1;
  FormulaNode* node = call.Argument(1);
  if (IsOmitted(node)) return optional ? nullptr : NewError(kErrorValue);
  const Value* v = ArgValue(call, 1);
  if (IsErrorValue(v)) return v;
  if (v->Kind() == ValueKind::Empty && optional) return nullptr;
  if (v->IsNumeric() && !v->IsBoolean()) {
    double k = std::trunc(v->Number());
    if (k < 1 || k > list.columns) return NewError(kErrorValue);
    column = static_cast<int32_t>(k) - 1;
    return nullptr;
  }
  if (v->Kind() == ValueKind::Text) {
    for (int32_t c = 0; c < list.columns; ++c) {
      if (SameLabel(list.At(c, 0), v)) {
        column = c;
        return nullptr;
      }
    }
  }
  return NewError(kErrorValue);
}

// Reads the list and the criteria and finds the matching records.
const Value* Select(FormulaFunction& call, bool fieldOptional, Database& db) {
  db.list = ReadGrid(call.Argument(0));
  ValueGrid criteria = ReadGrid(call.Argument(2));
  for (const ValueGrid* g : {&db.list, &criteria}) {
    if (g->values.size() == 1 && IsErrorValue(g->values[0])) return g->values[0];
  }
  if (!db.list.reference || !criteria.reference) return NewError(kErrorValue);
  if (db.list.rows < 1 || criteria.rows < 1) return NewError(kErrorValue);
  if (const Value* e = FieldColumn(call, db.list, fieldOptional, db.field)) return e;
  // Each criteria column's field in the list; a label naming no field is an error.
  std::vector<int32_t> fields;
  for (int32_t c = 0; c < criteria.columns; ++c) {
    const Value* label = criteria.At(c, 0);
    int32_t found = -1;
    if (label->Kind() != ValueKind::Empty) {
      for (int32_t k = 0; k < db.list.columns && found < 0; ++k) {
        if (SameLabel(db.list.At(k, 0), label)) found = k;
      }
      if (found < 0) return NewError(kErrorValue);
    }
    fields.push_back(found);
  }
  // Rows of conditions; a row without any matches every record.
  std::vector<std::vector<std::pair<int32_t, DatabaseCondition>>> rows;
  for (int32_t r = 1; r < criteria.usedRows; ++r) {
    std::vector<std::pair<int32_t, DatabaseCondition>> row;
    for (int32_t c = 0; c < criteria.columns; ++c) {
      const Value* v = criteria.At(c, r);
      if (v->Kind() == ValueKind::Empty || fields[static_cast<size_t>(c)] < 0) continue;
      if (IsErrorValue(v)) return v;
      row.emplace_back(fields[static_cast<size_t>(c)], DatabaseCondition(v));
    }
    rows.push_back(std::move(row));
  }
  // Labels alone select every record, as does a row of nothing (past the
  // used part of a whole column every row is one).
  bool all = rows.empty() || criteria.rows > std::max(criteria.usedRows, 1);
  for (const auto& row : rows) all = all || row.empty();
  // Records past the list's used part are empty and take no part.
  for (int32_t r = 1; r < db.list.usedRows; ++r) {
    bool match = all;
    for (size_t k = 0; !match && k < rows.size(); ++k) {
      match = std::all_of(rows[k].begin(), rows[k].end(),
                          [&](const auto& c) { return c.second.Matches(db.list.At(c.first, r)); });
    }
    if (match) db.records.push_back(r);
  }
  return nullptr;
}

// The numbers of the field at the matching records (texts, booleans and
// empty cells are left out); the first error met is returned.
const Value* FieldNumbers(const Database& db, std::vector<double>& out) {
  for (int32_t r : db.records) {
    const Value* v = db.list.At(db.field, r);
    if (IsErrorValue(v)) return v;
    if (v->IsNumeric() && !v->IsBoolean()) out.push_back(FileValueNumber(v));
  }
  return nullptr;
}

std::unique_ptr<Matrix> Number(double x) {
  if (!std::isfinite(x)) return ErrorResult(kErrorNum);
  return NumberResult(x, kFormatGeneral);
}

enum class Aggregate { kSum, kAverage, kCount, kMax, kMin, kProduct, kStdev, kStdevP, kVar, kVarP };

std::unique_ptr<Matrix> Compute(FormulaFunction& call, Aggregate how) {
  Database db;
  if (const Value* e = Select(call, how == Aggregate::kCount, db)) return SingleValue(e);
  if (db.field < 0) return Number(static_cast<double>(db.records.size()));  // DCOUNT without a field
  std::vector<double> xs;
  if (const Value* e = FieldNumbers(db, xs)) return SingleValue(e);
  double n = static_cast<double>(xs.size());
  switch (how) {
    case Aggregate::kSum: {
      double s = 0;
      for (double x : xs) s += x;
      return Number(s);
    }
    case Aggregate::kAverage:
      if (xs.empty()) return ErrorResult(kErrorDiv0);
      return Number(Mean(xs));
    case Aggregate::kCount:
      return Number(n);
    case Aggregate::kMax:
      return Number(xs.empty() ? 0 : *std::max_element(xs.begin(), xs.end()));
    case Aggregate::kMin:
      return Number(xs.empty() ? 0 : *std::min_element(xs.begin(), xs.end()));
    case Aggregate::kProduct: {
      double p = xs.empty() ? 0 : 1;
      for (double x : xs) p *= x;
      return Number(p);
    }
    case Aggregate::kStdev:
    case Aggregate::kVar:
      if (xs.size() < 2) return ErrorResult(kErrorDiv0);
      return Number(how == Aggregate::kVar ? SquaredDeviations(xs) / (n - 1) : std::sqrt(SquaredDeviations(xs) / (n - 1)));
    case Aggregate::kStdevP:
    case Aggregate::kVarP:
      if (xs.empty()) return ErrorResult(kErrorDiv0);
      return Number(how == Aggregate::kVarP ? SquaredDeviations(xs) / n : std::sqrt(SquaredDeviations(xs) / n));
  }
  return ErrorResult(kErrorValue);
}

std::unique_ptr<Matrix> DSum(FormulaFunction& call) { return Compute(call, Aggregate::kSum); }
std::unique_ptr<Matrix> DAverage(FormulaFunction& call) { return Compute(call, Aggregate::kAverage); }
std::unique_ptr<Matrix> DCount(FormulaFunction& call) { return Compute(call, Aggregate::kCount); }
std::unique_ptr<Matrix> DMax(FormulaFunction& call) { return Compute(call, Aggregate::kMax); }
std::unique_ptr<Matrix> DMin(FormulaFunction& call) { return Compute(call, Aggregate::kMin); }
std::unique_ptr<Matrix> DProduct(FormulaFunction& call) { return Compute(call, Aggregate::kProduct); }
std::unique_ptr<Matrix> DStdev(FormulaFunction& call) { return Compute(call, Aggregate::kStdev); }
std::unique_ptr<Matrix> DStdevP(FormulaFunction& call) { return Compute(call, Aggregate::kStdevP); }
std::unique_ptr<Matrix> DVar(FormulaFunction& call) { return Compute(call, Aggregate::kVar); }
std::unique_ptr<Matrix> DVarP(FormulaFunction& call) { return Compute(call, Aggregate::kVarP); }

// DCOUNTA: the non-empty values of the field at the matching records.
std::unique_ptr<Matrix> DCountA(FormulaFunction& call) {
  Database db;
  if (const Value* e = Select(call, true, db)) return SingleValue(e);
  if (db.field < 0) return Number(static_cast<double>(db.records.size()));
  int64_t n = 0;
  for (int32_t r : db.records) n += db.list.At(db.field, r)->Kind() != ValueKind::Empty ? 1 : 0;
  return Number(static_cast<double>(n));
}

// DGET: the one value of the field at the one matching record; none is
// #VALUE!, several are #NUM!.
std::unique_ptr<Matrix> DGet(FormulaFunction& call) {
  Database db;
  if (const Value* e = Select(call, false, db)) return SingleValue(e);
  if (db.records.empty()) return ErrorResult(kErrorValue);
  if (db.records.size() > 1) return ErrorResult(kErrorNum);
  const Value* v = db.list.At(db.field, db.records[0]);
  // An empty cell gives 0, as a reference to it does.
  return v->Kind() == ValueKind::Empty ? Number(0) : SingleValue(v);
}

const FunctionDefinition kFileDatabase[] = {
    {u"DSUM", u"DBSUMME", "ree", DSum},
    {u"DAVERAGE", u"DBMITTELWERT", "ree", DAverage},
    {u"DCOUNT", u"DBANZAHL", "ree", DCount},
    {u"DCOUNTA", u"DBANZAHL2", "ree", DCountA},
    {u"DGET", u"DBAUSZUG", "ree", DGet},
    {u"DMAX", u"DBMAX", "ree", DMax},
    {u"DMIN", u"DBMIN", "ree", DMin},
    {u"DPRODUCT", u"DBPRODUKT", "ree", DProduct},
    {u"DSTDEV", u"DBSTDABW", "ree", DStdev},
    {u"DSTDEVP", u"DBSTDABWN", "ree", DStdevP},
    {u"DVAR", u"DBVARIANZ", "ree", DVar},
    {u"DVARP", u"DBVARIANZEN", "ree", DVarP},
};

}  // namespace

std::span<const FunctionDefinition> FileDatabaseFunctions() { return kFileDatabase; }

}  // namespace quadrell
