#pragma once
// The built-in function families.
#include <span>

#include "formula/FunctionRegistry.h"

namespace quadrell {

std::span<const FunctionDefinition> OperatorFunctions();
std::span<const FunctionDefinition> MathFunctions();
std::span<const FunctionDefinition> EngineeringFunctions();
std::span<const FunctionDefinition> TextFunctions();
std::span<const FunctionDefinition> DateFunctions();
std::span<const FunctionDefinition> LogicalFunctions();
std::span<const FunctionDefinition> LookupFunctions();
std::span<const FunctionDefinition> ComplexFunctions();
std::span<const FunctionDefinition> MatrixFunctions();
// Functions after the 118, with the meanings spreadsheet files give them.
std::span<const FunctionDefinition> StatisticsFunctions();
std::span<const FunctionDefinition> FileLookupFunctions();
std::span<const FunctionDefinition> FileValueFunctions();
// The meanings files give functions of Quadrell's own language, by family.
std::span<const FileFunctionDefinition> FileMathMeanings();
std::span<const FileFunctionDefinition> FileTextMeanings();
std::span<const FileFunctionDefinition> FileDateMeanings();
std::span<const FileFunctionDefinition> FileArrayMeanings();
std::span<const FunctionDefinition> ReferenceFunctions();
// Math and trigonometry as files define them.
std::span<const FunctionDefinition> FileTrigFunctions();
std::span<const FunctionDefinition> FileMathLibraryFunctions();
std::span<const FunctionDefinition> FileMatrixLibraryFunctions();
std::span<const FunctionDefinition> FileSubtotalFunctions();
std::span<const FileFunctionDefinition> FileMathLibraryMeanings();
std::span<const FileFunctionDefinition> FileMatrixLibraryMeanings();

}  // namespace quadrell
