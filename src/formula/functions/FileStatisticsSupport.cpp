#include "formula/functions/FileStatisticsSupport.h"

#include "formula/CellBlock.h"
#include "formula/FormulaConstant.h"
#include "formula/FormulaRange.h"
#include "formula/functions/CellSource.h"
#include "formula/functions/FileMeaningSupport.h"
#include "formula/FileValues.h"
#include "model/Range.h"
#include "value/Date.h"

namespace quadrell::fn {

namespace {

// The used part of a block, read through the sheet's table of its cells where there is one.
void ReadSource(const CellSource& source, ValueGrid& g) {
  g.columns = source.Columns();
  g.rows = source.Rows();
  g.usedColumns = source.UsedColumns();
  g.usedRows = source.UsedRows();
  g.values.resize(static_cast<size_t>(g.usedColumns) * static_cast<size_t>(g.usedRows));
  source.ForEach(g.usedColumns, g.usedRows, [&](int32_t c, int32_t r, const Value* v) {
    g.values[static_cast<size_t>(c) * static_cast<size_t>(g.usedRows) + static_cast<size_t>(r)] = v ? v : EmptyValue();
  });
}

void ReadMatrix(const Matrix& m, ValueGrid& g) {
  g.columns = g.usedColumns = m.Columns();
  g.rows = g.usedRows = m.Rows();
  g.values.reserve(static_cast<size_t>(m.ValueCount()));
  for (int32_t c = 0; c < g.columns; ++c) {
    for (int32_t r = 0; r < g.rows; ++r) {
      const Value* v = m.GetAt(c, r);
      g.values.push_back(v ? v : EmptyValue());
    }
  }
}

}  // namespace

bool IsOmitted(FormulaNode* node) {
  if (!node) return true;
  return node->Kind() == FormulaNodeKind::Constant && node->EvaluateValue()->Kind() == ValueKind::Empty;
}

ValueGrid ReadGrid(FormulaNode* node) {
  ValueGrid g;
  if (IsOmitted(node)) return g;
  FormulaNodeKind kind = node->Kind();
  if (kind == FormulaNodeKind::Range) {
    auto* range = static_cast<FormulaRange*>(node);
    g.reference = true;
    if (const Value* problem = range->Problem()) {
      g.columns = g.rows = g.usedColumns = g.usedRows = 1;
      g.values.push_back(problem);
      return g;
    }
    ReadSource(CellSource(range->Block()), g);
    if (range->IsLines()) {
      // Whole columns or rows are read over the used area; their size is the whole grid's.
      const Range* lines = range->GetRange();
      g.columns = lines->GetLastColumn() - lines->GetFirstColumn() + 1;
      g.rows = lines->GetLastRow() - lines->GetFirstRow() + 1;
    }
    return g;
  }
  std::unique_ptr<Matrix> m = node->Evaluate();
  if (auto* block = dynamic_cast<BlockMatrix*>(m.get())) {
    // OFFSET, INDIRECT, INDEX and the reference operators give cells.
    g.reference = true;
    ReadSource(CellSource(block->Block()), g);
    return g;
  }
  g.reference = kind == FormulaNodeKind::Value || kind == FormulaNodeKind::Reference;
  ReadMatrix(*m, g);
  g.typed = !g.reference && kind != FormulaNodeKind::Array && g.values.size() == 1;
  return g;
}

namespace {

// Adds the numbers one grid gives; the error met, else null.
const Value* AddNumbers(const ValueGrid& g, Counting counting, std::vector<double>& out) {
  for (const Value* v : g.values) {
    if (IsErrorValue(v)) return v;
    if (g.typed) {
      if (v->IsNumeric()) {
        out.push_back(FileValueNumber(v));
        continue;
      }
      double x = 0;
      if (const Value* e = fn::FileNumber(v, x)) return e;
      out.push_back(x);
      continue;
    }
    ValueKind kind = v->Kind();
    if (kind == ValueKind::Empty) continue;
    if (v->IsNumeric()) {
      if (!v->IsBoolean()) {
        out.push_back(FileValueNumber(v));
      } else if (counting == Counting::kAll) {
        out.push_back(v->Number() != 0 ? 1 : 0);
      }
    } else if (counting == Counting::kAll) {
      out.push_back(0);  // a text
    }
  }
  return nullptr;
}

}  // namespace

const Value* CollectFileNumbers(FormulaFunction& call, size_t first, size_t end, Counting counting,
                                std::vector<double>& out) {
  end = std::min(end, call.ArgumentCount());
  for (size_t i = first; i < end; ++i) {
    FormulaNode* node = call.Argument(i);
    if (!node) continue;
    ValueGrid g = ReadGrid(node);
    if (IsOmitted(node)) {
      out.push_back(0);  // F(1,) counts the empty argument as 0
      continue;
    }
    if (const Value* e = AddNumbers(g, counting, out)) return e;
  }
  return nullptr;
}

const Value* ArrayNumbers(FormulaNode* node, std::vector<double>& out) {
  ValueGrid g = ReadGrid(node);
  return AddNumbers(g, Counting::kNumbers, out);
}

double FileValueNumber(const Value* v) {
  return IsCalendarDate(v) ? FileSerialFromSerial(v->Number(), false) : v->Number();
}

const Value* ArgStatNumber(FormulaFunction& call, size_t i, double& out) {
  const Value* v = ArgValue(call, i);
  if (v->IsNumeric()) {
    out = FileValueNumber(v);
    return nullptr;
  }
  return fn::FileNumber(v, out);
}

double Mean(const std::vector<double>& xs) {
  double s = 0;
  for (double x : xs) s += x;
  return s / static_cast<double>(xs.size());
}

double SquaredDeviations(const std::vector<double>& xs) {
  double m = Mean(xs);
  double s = 0;
  for (double x : xs) s += (x - m) * (x - m);
  return s;
}

}  // namespace quadrell::fn
