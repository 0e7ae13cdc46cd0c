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
std::span<const FunctionDefinition> FileDateFunctions();
// The meanings files give functions of Quadrell's own language, by family.
std::span<const FileFunctionDefinition> FileMathMeanings();
// OCT2BIN, OCT2DEC and OCT2HEX, sharing the base conversions of the file meanings.
std::span<const FunctionDefinition> FileOctalFunctions();
std::span<const FileFunctionDefinition> FileTextMeanings();
std::span<const FileFunctionDefinition> FileDateMeanings();
std::span<const FileFunctionDefinition> FileArrayMeanings();
std::span<const FunctionDefinition> ReferenceFunctions();
std::span<const FunctionDefinition> FileStatisticsFunctions();
std::span<const FunctionDefinition> FileRegressionFunctions();
std::span<const FunctionDefinition> FileDatabaseFunctions();
// Text functions of files (TEXTJOIN, TEXTSPLIT, SEARCH ...) and the file meanings of LEFT, MID and their kin.
std::span<const FunctionDefinition> FileTextLibrary();
std::span<const FileFunctionDefinition> FileTextLibraryMeanings();
std::span<const FunctionDefinition> FileRegexFunctions();
// Complex numbers as files write them, CONVERT, GESTEP and the conversions from octal.
std::span<const FunctionDefinition> FileComplexFunctions();
std::span<const FileFunctionDefinition> FileComplexMeanings();
std::span<const FunctionDefinition> FileConvertFunctions();
std::span<const FileFunctionDefinition> FileConvertMeanings();
// Financial functions of files: money over time, depreciation, securities.
std::span<const FunctionDefinition> FileFinancialFunctions();
std::span<const FunctionDefinition> FileSecuritiesFunctions();
// Distributions, tests of samples and special functions.
std::span<const FunctionDefinition> FileDistributionFunctions();
std::span<const FunctionDefinition> FileStatisticalTests();
std::span<const FunctionDefinition> FileSpecialFunctions();
// Whether the English name is one of those families' functions of single
// numbers (computed position by position when given arrays).
bool IsDistributionOfNumbers(std::u16string_view english);
bool IsSpecialFunctionOfNumbers(std::u16string_view english);
std::span<const FunctionDefinition> FileXLookupFunctions();
std::span<const FunctionDefinition> FileArrayShapeFunctions();
std::span<const FileFunctionDefinition> FileArrayShapeMeanings();
std::span<const FileFunctionDefinition> FileXLookupMeanings();
// Logical and information functions, LET, LAMBDA and the functions that call one.
std::span<const FunctionDefinition> FileLogicalFunctions();
std::span<const FileFunctionDefinition> FileLogicalMeanings();
std::span<const FunctionDefinition> FileLambdaFunctions();
// Math and trigonometry as files define them.
std::span<const FunctionDefinition> FileTrigFunctions();
std::span<const FunctionDefinition> FileMathLibraryFunctions();
std::span<const FunctionDefinition> FileMatrixLibraryFunctions();
std::span<const FunctionDefinition> FileSubtotalFunctions();
std::span<const FileFunctionDefinition> FileMathLibraryMeanings();
std::span<const FileFunctionDefinition> FileMatrixLibraryMeanings();

}  // namespace quadrell
