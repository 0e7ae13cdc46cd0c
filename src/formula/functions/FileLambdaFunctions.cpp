// LET, LAMBDA and the functions that call a LAMBDA over arrays: MAP, REDUCE,
// SCAN, MAKEARRAY, BYROW and BYCOL. The parser reads the names LET and LAMBDA
// bind; here they are bound while the body computes.
#include <cmath>

#include "formula/FormulaParameter.h"
#include "formula/LambdaScope.h"
#include "formula/functions/Functions.h"
#include "formula/functions/SpreadsheetSupport.h"

namespace quadrell {
namespace {

using namespace fn;

constexpr std::u16string_view kErrorCalc = u"#CALC!";

bool IsDeclaration(const FormulaNode* node) {
  return node && node->Kind() == FormulaNodeKind::Parameter && static_cast<const FormulaParameter*>(node)->IsDeclaration();
}

// LET(name; value; ...; body): each value sees the names before it.
std::unique_ptr<Matrix> Let(FormulaFunction& call) {
  size_t n = call.ArgumentCount();
  if (n < 3 || n % 2 == 0) return ErrorResult(kErrorValue);
  BindingScope scope;
  for (size_t i = 0; i + 1 < n; i += 2) {
    if (!IsDeclaration(call.Argument(i))) return ErrorResult(kErrorValue);
    LambdaArgument value = ArgumentOf(call.Argument(i + 1));
    scope.Bind(static_cast<FormulaParameter*>(call.Argument(i))->Key(), std::move(value));
  }
  return call.Argument(n - 1)->Evaluate();
}

// LAMBDA(parameter; ...; body): the function, with the names around it.
std::unique_ptr<Matrix> Lambda(FormulaFunction& call) {
  size_t n = call.ArgumentCount();
  if (n < 1) return ErrorResult(kErrorValue);
  for (size_t i = 0; i + 1 < n; ++i) {
    if (!IsDeclaration(call.Argument(i))) return ErrorResult(kErrorValue);
  }
  if (IsDeclaration(call.Argument(n - 1))) return ErrorResult(kErrorValue);
  return std::make_unique<LambdaMatrix>(&call, CurrentEnvironment());
}

// A call of what the first argument gives: LAMBDA(x; x+1)(2), f(2) for a
// bound f, Name(2) for a name defined as a LAMBDA.
std::unique_ptr<Matrix> CallFunction(FormulaFunction& call) {
  std::unique_ptr<Matrix> callee = call.Argument(0)->Evaluate();
  const LambdaMatrix* function = AsLambda(callee.get());
  if (!function) {
    const Value* v = callee->GetAt(0, 0);
    return v && v->Kind() == ValueKind::Error && callee->ValueCount() == 1 ? SingleValue(v) : ErrorResult(kErrorValue);
  }
  std::vector<LambdaArgument> arguments;
  for (size_t i = 1; i < call.ArgumentCount(); ++i) arguments.push_back(ArgumentOf(call.Argument(i)));
  return CallLambda(*function, std::move(arguments));
}

// The LAMBDA in the last argument, taking the given number of parameters; null otherwise.
const LambdaMatrix* FunctionArgument(std::unique_ptr<Matrix>& holder, FormulaFunction& call, size_t parameters) {
  if (call.ArgumentCount() == 0) return nullptr;
  holder = call.Argument(call.ArgumentCount() - 1)->Evaluate();
  const LambdaMatrix* function = AsLambda(holder.get());
  return function && function->ParameterCount() >= parameters ? function : nullptr;
}

// One value of a call's result; an array or a function where a value is wanted is #CALC!.
const Value* SingleOf(const Matrix& m) {
  if (m.ValueCount() != 1 || AsLambda(&m)) return NewError(kErrorCalc);
  const Value* v = m.GetAt(0, 0);
  return v ? v : EmptyValue();
}

const Value* At(const Matrix& m, int32_t column, int32_t row) {
  const Value* v = m.GetAt(column, row);
  return v ? v : EmptyValue();
}

// MAP(array; ...; function): the function of the values at each position.
std::unique_ptr<Matrix> Map(FormulaFunction& call) {
  size_t n = call.ArgumentCount();
  if (n < 2) return ErrorResult(kErrorValue);
  std::unique_ptr<Matrix> holder;
  const LambdaMatrix* function = FunctionArgument(holder, call, n - 1);
  if (!function) return ErrorResult(kErrorValue);
  std::vector<std::unique_ptr<Matrix>> arrays;
  int32_t columns = 1, rows = 1;
  for (size_t i = 0; i + 1 < n; ++i) {
    arrays.push_back(call.Argument(i)->Evaluate());
    columns = CombinedExtent(columns, arrays.back()->Columns());
    rows = CombinedExtent(rows, arrays.back()->Rows());
  }
  if (columns < 1 || rows < 1 || int64_t{columns} * rows > kMaxMatrixValues) return ErrorResult(kErrorNum);
  auto result = std::make_unique<ArrayMatrix>(columns, rows);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      std::vector<LambdaArgument> arguments;
      for (const auto& a : arrays) arguments.push_back(ArgumentOfValue(BroadcastAt(*a, c, r)));
      result->SetAt(c, r, SingleOf(*CallLambda(*function, std::move(arguments))));
    }
  }
  return result;
}

// REDUCE and SCAN: the function of the accumulated value and each value of
// the array, row by row; SCAN keeps every step.
std::unique_ptr<Matrix> Accumulate(FormulaFunction& call, bool keepSteps) {
  if (call.ArgumentCount() != 3) return ErrorResult(kErrorValue);
  std::unique_ptr<Matrix> holder;
  const LambdaMatrix* function = FunctionArgument(holder, call, 2);
  if (!function) return ErrorResult(kErrorValue);
  LambdaArgument accumulated = ArgumentOf(call.Argument(0));
  std::unique_ptr<Matrix> array = call.Argument(1)->Evaluate();
  int32_t columns = array->Columns(), rows = array->Rows();
  std::unique_ptr<ArrayMatrix> steps;
  if (keepSteps) steps = std::make_unique<ArrayMatrix>(columns, rows);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      std::vector<LambdaArgument> arguments;
      arguments.push_back(accumulated);
      arguments.push_back(ArgumentOfValue(At(*array, c, r)));
      accumulated = ArgumentOfMatrix(CallLambda(*function, std::move(arguments)));
      if (keepSteps) steps->SetAt(c, r, SingleOf(*accumulated.value));
    }
  }
  if (keepSteps) return steps;
  if (accumulated.reference) return accumulated.reference->Evaluate();
  if (accumulated.omitted || !accumulated.value) return SingleValue(EmptyValue());
  return std::make_unique<SharedMatrix>(accumulated.value);
}

std::unique_ptr<Matrix> Reduce(FormulaFunction& call) { return Accumulate(call, false); }
std::unique_ptr<Matrix> Scan(FormulaFunction& call) { return Accumulate(call, true); }

// MAKEARRAY(rows; columns; function): the function of each row and column number.
std::unique_ptr<Matrix> MakeArray(FormulaFunction& call) {
  double size[2];
  for (size_t i = 0; i < 2; ++i) {
    const Value* v = ArgValue(call, i);
    if (IsErrorValue(v)) return SingleValue(v);
    if (!NumberFromValue(v, size[i])) return ErrorResult(kErrorValue);
    size[i] = std::trunc(size[i]);
  }
  if (!(size[0] >= 1) || !(size[1] >= 1)) return ErrorResult(kErrorValue);
  if (size[0] * size[1] > static_cast<double>(kMaxMatrixValues)) return ErrorResult(kErrorNum);
  std::unique_ptr<Matrix> holder;
  const LambdaMatrix* function = FunctionArgument(holder, call, 2);
  if (!function) return ErrorResult(kErrorValue);
  auto rows = static_cast<int32_t>(size[0]), columns = static_cast<int32_t>(size[1]);
  auto result = std::make_unique<ArrayMatrix>(columns, rows);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      std::vector<LambdaArgument> arguments;
      arguments.push_back(ArgumentOfValue(NewNumber(r + 1)));
      arguments.push_back(ArgumentOfValue(NewNumber(c + 1)));
      result->SetAt(c, r, SingleOf(*CallLambda(*function, std::move(arguments))));
    }
  }
  return result;
}

// BYROW and BYCOL: the function of each row (column) as an array, one value each.
std::unique_ptr<Matrix> ByLine(FormulaFunction& call, bool rowsWise) {
  if (call.ArgumentCount() != 2) return ErrorResult(kErrorValue);
  std::unique_ptr<Matrix> holder;
  const LambdaMatrix* function = FunctionArgument(holder, call, 1);
  if (!function) return ErrorResult(kErrorValue);
  std::unique_ptr<Matrix> array = call.Argument(0)->Evaluate();
  int32_t columns = array->Columns(), rows = array->Rows();
  int32_t lines = rowsWise ? rows : columns, length = rowsWise ? columns : rows;
  auto result = rowsWise ? std::make_unique<ArrayMatrix>(1, lines) : std::make_unique<ArrayMatrix>(lines, 1);
  for (int32_t i = 0; i < lines; ++i) {
    auto line = rowsWise ? std::make_unique<ArrayMatrix>(length, 1) : std::make_unique<ArrayMatrix>(1, length);
    for (int32_t k = 0; k < length; ++k) {
      if (rowsWise) {
        line->SetAt(k, 0, At(*array, k, i));
      } else {
        line->SetAt(0, k, At(*array, i, k));
      }
    }
    std::vector<LambdaArgument> arguments;
    arguments.push_back(ArgumentOfMatrix(std::move(line)));
    const Value* v = SingleOf(*CallLambda(*function, std::move(arguments)));
    if (rowsWise) {
      result->SetAt(0, i, v);
    } else {
      result->SetAt(i, 0, v);
    }
  }
  return result;
}

std::unique_ptr<Matrix> ByRow(FormulaFunction& call) { return ByLine(call, true); }
std::unique_ptr<Matrix> ByCol(FormulaFunction& call) { return ByLine(call, false); }

// ISOMITTED(parameter): the call left the parameter out.
std::unique_ptr<Matrix> IsOmitted(FormulaFunction& call) {
  FormulaNode* node = call.Argument(0);
  if (!node || node->Kind() != FormulaNodeKind::Parameter) return BooleanResult(false);
  const Binding* b = FindBinding(static_cast<FormulaParameter*>(node)->Key());
  return BooleanResult(b && b->omitted);
}

const FunctionDefinition kFunctions[] = {
    {u"LET", u"LET", "eeel", Let},
    {u"LAMBDA", u"LAMBDA", "el", Lambda},
    {u"MAP", u"MAP", "eel", Map},
    {u"REDUCE", u"REDUCE", "eee", Reduce},
    {u"SCAN", u"SCAN", "eee", Scan},
    {u"MAKEARRAY", u"MATRIXERSTELLEN", "eee", MakeArray},
    {u"BYROW", u"NACHZEILE", "ee", ByRow},
    {u"BYCOL", u"NACHSPALTE", "ee", ByCol},
    {u"ISOMITTED", u"ISTAUSGELASSEN", "e", IsOmitted},
    {u"CALL.X", u"CALL.X", "el", CallFunction},
};

}  // namespace

std::span<const FunctionDefinition> FileLambdaFunctions() { return kFunctions; }

}  // namespace quadrell
