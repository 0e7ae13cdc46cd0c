#pragma once
// What the financial functions of spreadsheet files share: optional number
// arguments with their defaults, the cash flows of a range, and a bounded
// root finder for the rates and yields they solve for.
#include <functional>
#include <optional>
#include <vector>

#include "formula/functions/FileMeaningSupport.h"

namespace quadrell::fn {

// An optional argument: the fallback when it is left out or left empty.
const Value* ArgOptionalNumber(FormulaFunction& call, size_t i, double fallback, double& out);
// An optional switch read as files read it: any number other than 0 is true.
const Value* ArgOptionalFlag(FormulaFunction& call, size_t i, bool fallback, bool& out);

// The numbers of a cash-flow argument: numbers only from references (their
// texts, booleans and empty cells are skipped), every value of a typed array.
// The first error met is given back.
const Value* CashFlows(FormulaNode* node, std::vector<double>& out);
// The same, but every position must hold a number (XNPV, XIRR): empty cells,
// texts and booleans are #VALUE!. Dates give their serials in the file's system.
const Value* StrictNumbers(FormulaNode* node, bool date1904, std::vector<double>& out);
// Whether the call's workbook counts its dates from 1904.
bool CallUsesDate1904(const FormulaFunction& call);

// A root of f near the guess, with f's derivative when given (else a
// difference quotient): Newton steps from the guess, then a search outward
// for a change of sign above `lowest`, closed in by bracketing. Every loop
// is bounded; nothing found is nullopt.
std::optional<double> SolveNear(const std::function<double(double)>& f, const std::function<double(double)>& derivative,
                                double guess, double lowest);

}  // namespace quadrell::fn
