// The formula language of files, family by family: what a file's formula
// computes when no cached value is given, and that it is written back as read.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

TEST(FileFormulaConformance, Arithmetic) {
  CheckFileCases({
                     {"A1+A2", "n:5"},
                     {"A1*A2-1", "n:5"},
                     {"SUM(A1:A2)", "n:5"}, {"1=1", "b:TRUE"},
                 },
                 "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row><row r=\"2\"><c r=\"A2\"><v>3</v></c></row>");
}

}  // namespace
}  // namespace quadrell::test
