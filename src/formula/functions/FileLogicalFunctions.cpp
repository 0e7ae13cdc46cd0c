// Logical and information functions as spreadsheet files mean them: IF with
// two arguments, IFS, SWITCH, XOR, NOT of a text, the IS functions, TYPE,
// CELL, INFO, SHEET, SHEETS and FORMULATEXT.
#include <algorithm>
#include <cmath>

#include "formula/EvaluatingCell.h"
#include "formula/FileValues.h"
#include "formula/Formula.h"
#include "formula/FormulaBinaryOperation.h"
#include "formula/FormulaConstant.h"
#include "formula/FormulaParameter.h"
#include "formula/FormulaReference.h"
#include "formula/FormulaValue.h"
#include "formula/LambdaScope.h"
#include "formula/TextCase.h"
#include "formula/TypedFormula.h"
#include "formula/functions/Functions.h"
#include "formula/functions/FileMeaningSupport.h"
#include "model/Cell.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "value/NumberFormat.h"

namespace quadrell {
namespace {

using namespace fn;

// A condition as files read it: a number is true unless 0, the empty value
// false, the texts TRUE and FALSE what they say. Null when read, else the
// error to give (the value's own, or #VALUE! for any other text).
const Value* ReadCondition(const Value* v, bool& out) {
  if (IsErrorValue(v)) return v;
  if (v->IsNumeric()) {
    out = v->Number() != 0;
    return nullptr;
  }
  if (v->Kind() == ValueKind::Empty) {
    out = false;
    return nullptr;
  }
  std::u16string upper = UpperCase(v->Text());
  if (upper == u"TRUE" || upper == u"FALSE") {
    out = upper == u"TRUE";
    return nullptr;
  }
  return NewError(kErrorValue);
}

bool IsOmitted(const FormulaNode* node) { return IsOmittedArgument(node); }

// The chosen argument's result; an empty place gives 0, as the file shows it.
std::unique_ptr<Matrix> Chosen(FormulaNode* node) {
  if (IsOmitted(node)) return NumberResult(0, kFormatGeneral);
  return node->Evaluate();
}

// IF(condition; then; [else]): a false condition without an else is FALSE.
std::unique_ptr<Matrix> IfFile(FormulaFunction& call) {
  bool flag = false;
  if (const Value* error = ReadCondition(ArgValue(call, 0), flag)) return SingleValue(error);
  FormulaNode* branch = call.Argument(flag ? 1 : 2);
  if (!branch) return BooleanResult(false);
  return Chosen(branch);
}

std::unique_ptr<Matrix> NotFile(FormulaFunction& call) {
  bool flag = false;
  if (const Value* error = ReadCondition(ArgValue(call, 0), flag)) return SingleValue(error);
  return BooleanResult(!flag);
}

// XOR: true when an odd number of the conditions are. References give their
// numbers and booleans (texts and empty cells are skipped), typed texts must
// read TRUE or FALSE; none at all is #VALUE!.
std::unique_ptr<Matrix> Xor(FormulaFunction& call) {
  std::vector<bool> conditions;
  if (const Value* e = FileConditions(call, conditions)) return SingleValue(e);
  if (conditions.empty()) return ErrorResult(kErrorValue);
  return BooleanResult(std::count(conditions.begin(), conditions.end(), true) % 2 == 1);
}

// IFS(condition; value; ...): the value of the first true condition; #N/A when none is.
std::unique_ptr<Matrix> Ifs(FormulaFunction& call) {
  size_t n = call.ArgumentCount();
  for (size_t i = 0; i + 1 < n; i += 2) {
    bool flag = false;
    if (const Value* error = ReadCondition(ArgValue(call, i), flag)) return SingleValue(error);
    if (flag) return Chosen(call.Argument(i + 1));
  }
  return ErrorResult(kErrorNA);
}

// SWITCH(value; case; result; ...; [default]): the result of the first case
// equal to the value (texts without regard to case, no number equals a text).
std::unique_ptr<Matrix> Switch(FormulaFunction& call) {
  size_t n = call.ArgumentCount();
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return SingleValue(v);
  size_t i = 1;
  for (; i + 1 < n; i += 2) {
    const Value* c = ArgValue(call, i);
    if (IsErrorValue(c)) return SingleValue(c);
    if (CompareValues(v, c) == 0) return Chosen(call.Argument(i + 1));
  }
  if (i < n) return Chosen(call.Argument(i));
  return ErrorResult(kErrorNA);
}

std::unique_ptr<Matrix> IsLogical(FormulaFunction& call) { return BooleanResult(ArgValue(call, 0)->IsBoolean()); }

std::unique_ptr<Matrix> IsNonText(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  return BooleanResult(v->Kind() != ValueKind::Text && v->Kind() != ValueKind::Hyperlink);
}

// ISEVEN and ISODD of the whole part; a text without a number is #VALUE!.
std::unique_ptr<Matrix> Parity(FormulaFunction& call, bool even) {
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return SingleValue(v);
  double x = 0;
  if (v->Kind() != ValueKind::Empty && !quadrell::FileNumber(v, x)) return ErrorResult(kErrorValue);
  bool isEven = std::fmod(std::trunc(x), 2.0) == 0;
  return BooleanResult(isEven == even);
}

std::unique_ptr<Matrix> IsEven(FormulaFunction& call) { return Parity(call, true); }
std::unique_ptr<Matrix> IsOdd(FormulaFunction& call) { return Parity(call, false); }

// Whether the node stands for cells: a reference, a name of one, a LET or
// LAMBDA name bound to one, or INDEX, OFFSET or INDIRECT.
bool IsReference(FormulaNode* node) {
  if (!node) return false;
  switch (node->Kind()) {
    case FormulaNodeKind::Range:
    case FormulaNodeKind::Value:
      return !node->HasBrokenReference();
    case FormulaNodeKind::Reference: {
      auto* r = static_cast<FormulaReference*>(node);
      if (r->GetOperator() == FormulaReference::Op::kUnion || r->GetOperator() == FormulaReference::Op::kSheets)
        return true;
      ReferenceArea area;
      return AreaOf(node, area);
    }
    case FormulaNodeKind::Parameter:
      return static_cast<FormulaParameter*>(node)->BoundReference() != nullptr;
    case FormulaNodeKind::Function: {
      std::u16string_view name = static_cast<FormulaFunction*>(node)->GetEntry()->english;
      if (name != u"INDEX.X" && name != u"OFFSET" && name != u"INDIRECT.X") return false;
      ReferenceArea area;
      return AreaOf(node, area);
    }
    default:
      return false;
  }
}

std::unique_ptr<Matrix> IsRef(FormulaFunction& call) { return BooleanResult(IsReference(call.Argument(0))); }

// The area an argument refers to (a bound name resolved); false when it is no reference.
bool ReferencedArea(FormulaNode* node, ReferenceArea& area, const Value** problem) {
  if (node && node->Kind() == FormulaNodeKind::Parameter) node = static_cast<FormulaParameter*>(node)->BoundReference();
  return node && AreaOf(node, area, problem);
}

Cell* StoredCell(const ReferenceArea& area) {
  return area.sheet ? area.sheet->GetCellDirect(area.firstRow, area.firstColumn) : nullptr;
}

// The error an argument that should be a reference gives.
std::unique_ptr<Matrix> NotAReference(const Value* problem) {
  return SingleValue(problem && problem->Kind() == ValueKind::Error ? problem : NewError(kErrorValue));
}

std::unique_ptr<Matrix> IsFormula(FormulaFunction& call) {
  ReferenceArea area;
  const Value* problem = nullptr;
  if (!ReferencedArea(call.Argument(0), area, &problem)) return NotAReference(problem);
  Cell* cell = StoredCell(area);
  return BooleanResult(cell && cell->HasFormula());
}

// FORMULATEXT(reference): the formula of the cell as the user reads it in English; #N/A for none.
std::unique_ptr<Matrix> FormulaText(FormulaFunction& call) {
  ReferenceArea area;
  const Value* problem = nullptr;
  if (!ReferencedArea(call.Argument(0), area, &problem)) return NotAReference(problem);
  Cell* cell = StoredCell(area);
  Formula* formula = cell && cell->HasFormula() ? cell->GetFormula() : nullptr;
  if (!formula) return ErrorResult(kErrorNA);
  std::u16string text = formula->Origin() == FormulaOrigin::kFile ? FileToTypedText(formula->ToText(u"xlsx"), u"en")
                                                                 : formula->ToText(u"en");
  return TextResult(u"=" + text);
}

// TYPE(value): 1 number, 2 text, 4 boolean, 16 error, 64 array, 128 a
// function. A range in a plain formula is the cell in the formula's row.
std::unique_ptr<Matrix> Type(FormulaFunction& call) {
  FormulaNode* node = call.Argument(0);
  const Value* v = nullptr;
  if (node->Kind() == FormulaNodeKind::Range || node->Kind() == FormulaNodeKind::Value) {
    if (InArrayEvaluation() && node->CountCells() > 1) return NumberResult(64, kFormatGeneral);
    v = OperandValue(node);
  } else {
    std::unique_ptr<Matrix> m = node->Evaluate();
    if (AsLambda(m.get())) return NumberResult(128, kFormatGeneral);
    if (m->ValueCount() > 1) return NumberResult(64, kFormatGeneral);
    v = m->GetAt(0, 0);
  }
  if (!v) v = EmptyValue();
  double type = 1;
  if (v->IsBoolean()) {
    type = 4;
  } else if (v->Kind() == ValueKind::Error) {
    type = 16;
  } else if (v->Kind() == ValueKind::Text || v->Kind() == ValueKind::Hyperlink) {
    type = 2;
  }
  return NumberResult(type, kFormatGeneral);
}

// The code CELL("format") gives for a number format of the built-in list.
std::u16string_view FormatCode(FormatId id) {
  switch (id) {
    case 1: return u"F0";
    case 2: return u"F2";
    case 3: return u",0";
    case 4: return u",2";
    case 5: case 6: return u"C0";
    case 7: case 8: return u"C2";
    case 9: return u"P0";
    case 10: return u"P2";
    case 11: return u"S2";
    case 14: case 22: return u"D4";
    case 15: return u"D1";
    case 16: return u"D2";
    case 17: return u"D3";
    case 18: return u"D7";
    case 19: return u"D6";
    case 20: return u"D9";
    case 21: return u"D8";
    default: return u"G";
  }
}

// The workbook's file as CELL("filename") names it: folder/[file]sheet; empty before it is saved.
std::u16string FileName(Sheet* sheet) {
  Workbook* book = sheet ? sheet->GetWorkbook() : nullptr;
  if (!book) return {};
  const std::u16string& path = book->GetName();
  size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) return {};
  return path.substr(0, slash + 1) + u"[" + path.substr(slash + 1) + u"]" + sheet->GetName();
}

// CELL(info; [reference]): what the model knows of the reference's first
// cell (the formula's own cell without one).
std::unique_ptr<Matrix> CellInfo(FormulaFunction& call) {
  std::u16string info;
  if (const Value* error = ArgFileText(call, 0, info)) return SingleValue(error);
  info = LowerCase(info);
  ReferenceArea area;
  if (call.Argument(1) && !IsOmitted(call.Argument(1))) {
    const Value* problem = nullptr;
    if (!ReferencedArea(call.Argument(1), area, &problem)) return NotAReference(problem);
  } else {
    Cell* own = EvaluatingCell::Current();
    if (!own) return ErrorResult(kErrorValue);
    area.sheet = own->GetSheet();
    area.firstRow = area.lastRow = own->GetRowIndex();
    area.firstColumn = area.lastColumn = own->GetColumnIndex();
  }
  Cell* cell = StoredCell(area);
  const Value* v = cell ? cell->GetValue() : EmptyValue();
  if (!v) v = EmptyValue();
  if (info == u"address") {
    std::u16string out;
    AppendReference(out, area.firstColumn, area.firstRow, true, true);
    return TextResult(out);
  }
  if (info == u"col") return NumberResult(area.firstColumn + 1, kFormatGeneral);
  if (info == u"row") return NumberResult(area.firstRow, kFormatGeneral);
  if (info == u"contents") return SingleValue(v->Kind() == ValueKind::Empty ? NewNumber(0) : v);
  if (info == u"type") {
    if (v->Kind() == ValueKind::Empty) return TextResult(u"b");
    return TextResult(v->Kind() == ValueKind::Text || v->Kind() == ValueKind::Hyperlink ? u"l" : u"v");
  }
  if (info == u"filename") return TextResult(FileName(area.sheet));
  if (info == u"format") return TextResult(FormatCode(v->Format()));
  if (info == u"width") return NumberResult(std::trunc(area.sheet->GetColumnWidth(area.firstColumn) / 7.0), kFormatGeneral);
  if (info == u"prefix") return TextResult(v->Kind() == ValueKind::Text ? u"'" : u"");
  if (info == u"protect") return NumberResult(1, kFormatGeneral);
  if (info == u"parentheses" || info == u"color") return NumberResult(0, kFormatGeneral);
  return ErrorResult(kErrorValue);
}

// INFO(type): what a workbook may ask of its surroundings.
std::unique_ptr<Matrix> Info(FormulaFunction& call) {
  std::u16string type;
  if (const Value* error = ArgFileText(call, 0, type)) return SingleValue(error);
  type = LowerCase(type);
  Sheet* sheet = call.GetSheet();
  if (type == u"numfile") {
    Workbook* book = sheet ? sheet->GetWorkbook() : nullptr;
    return NumberResult(book ? book->GetSheetCount() : 1, kFormatGeneral);
  }
  if (type == u"recalc") return TextResult(u"Automatic");
  if (type == u"origin") return TextResult(u"$A:$A$1");
  if (type == u"system") return TextResult(u"pcdos");
  if (type == u"osversion") return TextResult(u"Linux");
  if (type == u"release") return TextResult(u"16.0");
  if (type == u"directory") {
    std::u16string name = FileName(sheet);
    size_t bracket = name.find(u'[');
    return TextResult(bracket == std::u16string::npos ? std::u16string() : name.substr(0, bracket));
  }
  return ErrorResult(kErrorValue);
}

// SHEET([value]): the number of the sheet a reference or a sheet name names;
// the formula's own without one.
std::unique_ptr<Matrix> SheetNumber(FormulaFunction& call) {
  Sheet* own = call.GetSheet();
  Workbook* book = own ? own->GetWorkbook() : nullptr;
  if (!book) return ErrorResult(kErrorNA);
  FormulaNode* node = call.Argument(0);
  Sheet* target = own;
  if (node && !IsOmitted(node)) {
    ReferenceArea area;
    if (IsReference(node) && ReferencedArea(node, area, nullptr)) {
      target = area.sheet;
    } else {
      const Value* v = ArgValue(call, 0);
      if (IsErrorValue(v)) return SingleValue(v);
      if (v->Kind() != ValueKind::Text) return ErrorResult(kErrorValue);
      target = FindSheetNamed(own, v->Text());
    }
  }
  int32_t index = target ? book->IndexOfSheet(target) : -1;
  if (index < 0) return ErrorResult(kErrorNA);
  return NumberResult(index + 1, kFormatGeneral);
}

// SHEETS([reference]): the sheets a reference spans; the workbook's without one.
std::unique_ptr<Matrix> SheetCount(FormulaFunction& call) {
  Sheet* own = call.GetSheet();
  Workbook* book = own ? own->GetWorkbook() : nullptr;
  if (!book) return ErrorResult(kErrorNA);
  FormulaNode* node = call.Argument(0);
  if (!node || IsOmitted(node)) return NumberResult(book->GetSheetCount(), kFormatGeneral);
  if (node->Kind() == FormulaNodeKind::Reference &&
      static_cast<FormulaReference*>(node)->GetOperator() == FormulaReference::Op::kSheets) {
    return NumberResult(static_cast<double>(static_cast<FormulaReference*>(node)->OperandCount()), kFormatGeneral);
  }
  if (IsReference(node)) return NumberResult(1, kFormatGeneral);
  const Value* v = ArgValue(call, 0);
  return SingleValue(IsErrorValue(v) ? v : NewError(kErrorValue));
}

const FunctionDefinition kFunctions[] = {
    {u"IFS", u"WENNS", "eel", Ifs},
    {u"SWITCH", u"ERSTERWERT", "eeel", Switch},
    {u"XOR", u"XODER", "l", Xor},
    {u"ISLOGICAL", u"ISTLOG", "e", IsLogical},
    {u"ISNONTEXT", u"ISTKTEXT", "e", IsNonText},
    {u"ISEVEN", u"ISTGERADE", "e", IsEven},
    {u"ISODD", u"ISTUNGERADE", "e", IsOdd},
    {u"ISREF", u"ISTBEZUG", "e", IsRef},
    {u"ISFORMULA", u"ISTFORMEL", "e", IsFormula},
    {u"TYPE", u"TYP", "e", Type},
    {u"CELL", u"ZELLE", "eo", CellInfo},
    {u"INFO", u"INFO", "e", Info},
    {u"SHEET", u"BLATT", "o", SheetNumber},
    {u"SHEETS", u"BLÄTTER", "o", SheetCount},
    {u"FORMULATEXT", u"FORMEL", "e", FormulaText},
};

const FileFunctionDefinition kMeanings[] = {
    {u"IF", "beo", IfFile},
    {u"NOT", "e", NotFile},
};

}  // namespace

std::span<const FunctionDefinition> FileLogicalFunctions() { return kFunctions; }
std::span<const FileFunctionDefinition> FileLogicalMeanings() { return kMeanings; }

}  // namespace quadrell
