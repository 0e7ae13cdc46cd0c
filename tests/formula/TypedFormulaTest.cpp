// Typed formulas that Quadrell's own language does not read compute in the
// language of spreadsheet files, in English and German; the setting makes
// every typed formula take the file meaning.
#include <gtest/gtest.h>

#include "FormulaTestSupport.h"
#include "formula/FunctionRegistry.h"
#include "formula/TypedFormula.h"
#include "model/TypedFormulas.h"

namespace quadrell {
namespace {

using test::Narrow;

struct Case {
  const char16_t* input;
  const char16_t* shown;
};

class TypedFormulaTest : public test::FormulaFixture {
 protected:
  void SetUp() override {
    test::FormulaFixture::SetUp();
    GetContext().SetSettingInt(kSettingFileFormulas, 0);
    // A small table: a 1, b 2, 3 in the row below, and a text.
    Type(1, 0, u"a");
    Type(1, 1, u"1");
    Type(2, 0, u"b");
    Type(2, 1, u"2");
    Type(3, 1, u"x");
  }
  void TearDown() override { GetContext().SetSettingInt(kSettingFileFormulas, 0); }
  void Check(std::initializer_list<Case> cases, std::u16string_view language) {
    for (const Case& c : cases) EXPECT_EQ(Narrow(Show(c.input, language)), Narrow(c.shown)) << Narrow(c.input);
  }
};

// What Quadrell's language rejects reads in the file language; what it reads keeps its meaning.
TEST_F(TypedFormulaTest, WhatTheOwnLanguageRejectsComputesAsInFiles) {
  Check(
      {
          {u"=VLOOKUP(\"b\",A1:B2,2,FALSE)", u"2"},
          {u"=VLOOKUP(\"c\",A1:B2,2,FALSE)", u"#N/A"},
          {u"=HLOOKUP(\"a\",A1:B2,2,FALSE)", u"b"},
          {u"=COUNT(A1:B3)+VLOOKUP(\"a\",A1:B2,2,FALSE)", u"3"},  // one formula, one meaning: COUNT counts numbers
          {u"=MATCH(\"b\",A1:A2,0)", u"2"},
          {u"=COUNT(A1:B3)", u"6"},  // Quadrell's COUNT still counts cells
          {u"=1/0", u"+Infinity"},
          {u"=NOSUCH(1)", u"Syntax Error"},
          {u"=VLOOKUP(\"b\",A1:B2,2,FALSE,1)", u"Syntax Error"},
      },
      u"en");
}

// A list with labels for the database functions, typed in either language.
TEST_F(TypedFormulaTest, StatisticsAndDatabaseFunctionsInBothLanguages) {
  Type(5, 0, u"Name");
  Type(5, 1, u"Wert");
  Type(6, 0, u"p");
  Type(6, 1, u"4");
  Type(7, 0, u"q");
  Type(7, 1, u"6");
  Type(8, 0, u"p");
  Type(8, 1, u"8");
  Type(5, 3, u"Name");
  Type(6, 3, u"p");
  Check({{u"=DSUM(A5:B8,\"Wert\",D5:D6)", u"12"}, {u"=STDEV.S(B6:B8)", u"2"}, {u"=AVERAGEA(B1:B3)", u"1"}},
        u"en");
  Check({{u"=DBSUMME(A5:B8;\"Wert\";D5:D6)", u"12"}, {u"=STABW.S(B6:B8)", u"2"}, {u"=MITTELWERTA(B1:B3)", u"1"},
         {u"=KGRÖSSTE(B6:B8;{1;2})", u"8"}},
        u"de");
}

TEST_F(TypedFormulaTest, GermanNamesSeparatorAndDecimalComma) {
  Check(
      {
          {u"=SVERWEIS(\"b\";A1:B2;2;FALSCH)", u"2"},
          {u"=sverweis(\"b\";A1:B2;2;0)", u"2"},
          {u"=WVERWEIS(\"a\";A1:B2;2;FALSCH)", u"b"},
          {u"=VERGLEICH(\"b\";A1:A2;0)", u"2"},
          {u"=WENNFEHLER(SVERWEIS(\"c\";A1:B2;2;FALSCH);2,5)", u"2,5"},
          {u"=VERKETTEN(\"a\";\"b\";\"c\")", u"abc"},  // the name other programs give CONCATENATE
          {u"=ANZAHL(A1:B3)+SVERWEIS(\"a\";A1:B2;2;FALSCH)", u"3"},
          {u"=MITTELWERT(B1:B2)", u"1,5"},
          // Names of the other language stay unknown, as in Quadrell's own language.
          {u"=VLOOKUP(\"b\";A1:B2;2;FALSE)", u"Syntax Error"},
          {u"=COUNT(A1:B3)", u"Syntax Error"},
      },
      u"de");
}

// The text and engineering functions of files, typed with either language's names.
TEST_F(TypedFormulaTest, TextAndEngineeringFunctionsOfFiles) {
  Check(
      {
          {u"=TEXTJOIN(\"-\",TRUE,A1:A2)", u"a-b"},
          {u"=TEXTSPLIT(\"a;b\",,\";\")", u"a"},  // a column delimiter left out
          {u"=REGEXREPLACE(\"a1b2\",\"[0-9]\",\"\")", u"ab"},
          {u"=CONVERT(1,\"mi\",\"km\")", u"1,609344"},
          {u"=IMSQRT(\"-4\")", u"2i"},
      },
      u"en");
  Check(
      {
          {u"=TEXTVERKETTEN(\"-\";WAHR;A1:A2)", u"a-b"},
          {u"=TEXTTEILEN(\"a;b\";;\";\")", u"a"},
          {u"=REGEXERSETZEN(\"a1b2\";\"[0-9]\";\"\")", u"ab"},
          {u"=UMWANDELN(1;\"mi\";\"km\")", u"1,609344"},
          {u"=IMWURZEL(\"-4\")", u"2i"},
          {u"=ZAHLENWERT(\"1.234,5\";\",\";\".\")", u"1234,5"},
          {u"=SUCHEN(\"b?\";\"abc\")", u"2"},
      },
      u"de");
}

// Financial functions typed in either language: dates typed with DATE are
// read as the days they show, and coupon dates come back as dates.
TEST_F(TypedFormulaTest, FinancialFunctionsReadTypedDates) {
  Check(
      {
          {u"=RUNDEN(RMZ(0,08/12;10;10000);2)", u"-1037,03"},
          {u"=RUNDEN(BRTEILJAHRE(DATUM(2012;1;1);DATUM(2012;7;30);1);6)", u"0,576503"},
          {u"=ZINSTERMNZ(DATUM(2011;1;25);DATUM(2011;11;15);2;1)", u"15.5.2011"},
          {u"=ZINSTERMTAGVA(DATUM(2011;1;25);DATUM(2011;11;15);2;1)", u"71"},
      },
      u"de");
  Check(
      {
          {u"=ROUND(PV(0.08/12,12*20,500),2)", u"-59777,15"},
          {u"=COUPPCD(DATE(2011,1,25),DATE(2011,11,15),2,1)", u"15.11.2010"},
      },
      u"en");
}

// Date functions of files by either name: their optional arguments and the
// .INTL forms read in the file language, with the dates of DATE.
TEST_F(TypedFormulaTest, DateFunctionsOfFilesInBothLanguages) {
  Check(
      {
          {u"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),11)", u"27"},
          {u"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31),DATE(2024,1,2))", u"22"},
          {u"=WEEKNUM(DATE(2024,1,7),2)", u"1"},
          {u"=ISOWEEKNUM(DATE(2021,1,1))", u"53"},
          {u"=DATEDIF(DATE(2020,1,31),DATE(2020,3,1),\"md\")", u"-1"},
      },
      u"en");
  Check(
      {
          {u"=NETTOARBEITSTAGE.INTL(DATUM(2024;1;1);DATUM(2024;1;31);\"0000011\")", u"23"},
          {u"=KALENDERWOCHE(DATUM(2024;1;7);2)", u"1"},
          {u"=ISOKALENDERWOCHE(DATUM(2021;1;1))", u"53"},
          {u"=DATEDIF(DATUM(2019;5;15);DATUM(2021;3;10);\"y\")", u"1"},
          {u"=TAGE360(DATUM(2020;2;29);DATUM(2020;3;31);WAHR)", u"31"},
      },
      u"de");
}

// The newer lookups and array functions, typed in either language; an
// argument left out reads as in files.
TEST_F(TypedFormulaTest, LookupAndArrayFunctionsInBothLanguages) {
  Check(
      {
          {u"=XVERWEIS(\"b\";A1:A2;B1:B2)", u"2"},
          {u"=XVERWEIS(\"c\";A1:A2;B1:B2;\"keins\")", u"keins"},
          {u"=XVERGLEICH(\"B\";A1:A2)", u"2"},
          {u"=ADRESSE(2;3;4)", u"C2"},
          {u"=SUMME(ÜBERNEHMEN(B1:B2;1))", u"1"},
          {u"=SUMME(WEGLASSEN(B1:B3;1))", u"2"},
      },
      u"de");
  Check(
      {
          {u"=XLOOKUP(\"b\",A1:A2,B1:B2)", u"2"},
          {u"=XLOOKUP(1.5,B1:B2,A1:A2,,1)", u"b"},
          {u"=SUM(VSTACK(B1:B2,B1:B2))", u"6"},
      },
      u"en");
}

// Math functions typed in either language: names with dots, totals over a
// range, and an array that spills into a sum.
TEST_F(TypedFormulaTest, MathFunctionsInBothLanguages) {
  Check({{u"=GCD(24,36)", u"12"}, {u"=SUBTOTAL(9,B1:B2)", u"3"}, {u"=SUM(SEQUENCE(3))", u"6"},
         {u"=FLOOR.MATH(-5.5,2,-1)", u"-4"}},
        u"en");
  Check({{u"=KGV(4;6)", u"12"}, {u"=TEILERGEBNIS(9;B1:B2)", u"3"}, {u"=SUMME(SEQUENZ(3))", u"6"},
         {u"=UNTERGRENZE.MATHEMATIK(-5,5;2;-1)", u"-4"}, {u"=GRAD(PI())", u"180"}},
        u"de");
  // A sequence spills over the cells below and beside it.
  EXPECT_EQ(Type(10, 0, u"=SEQUENZ(2;3;10;5)", u"de"), u"10");
  EXPECT_EQ(At(10, 2)->GetText(), u"20");
  EXPECT_EQ(At(11, 0)->GetText(), u"25");
  EXPECT_EQ(At(11, 2)->GetText(), u"35");
}

// The formula reads as typed in either language, is written to files with the
// file's names, and typing what is shown gives the same formula again.
TEST_F(TypedFormulaTest, ShownAndSavedAsTheFileLanguageInTheUsersLanguage) {
  Cell* cell = At(5, 3);
  cell->SetInput(u"=WENN(SVERWEIS(\"b\";$A$1:B2;2;FALSCH)>1;1,5;WAHR)", u"de");
  EXPECT_EQ(cell->GetText(), u"1,5");
  host.language = u"de";
  EXPECT_EQ(cell->GetInput(), u"=WENN(SVERWEIS(\"b\";$A$1:B2;2;FALSCH)>1;1,5;WAHR)");
  host.language = u"en";
  EXPECT_EQ(cell->GetInput(), u"=IF(VLOOKUP(\"b\",$A$1:B2,2,FALSE)>1,1.5,TRUE)");
  EXPECT_EQ(cell->GetFileFormulaText(), u"=IF(VLOOKUP(\"b\",$A$1:B2,2,FALSE)>1,1.5,TRUE)");

  for (std::u16string_view language : {u"en", u"de"}) {
    host.language = language;
    std::u16string input = cell->GetInput();
    cell->SetInput(input);
    EXPECT_EQ(cell->GetInput(), input);
    EXPECT_EQ(cell->GetText(), language == u"de" ? u"1,5" : u"1,5");
  }
  host.language = u"en";

  // A copy one row down moves the relative references and keeps the meaning.
  Cell* copy = At(6, 3);
  copy->CopyFrom(cell, 0, 1);
  EXPECT_EQ(copy->GetInput(), u"=IF(VLOOKUP(\"b\",$A$1:B3,2,FALSE)>1,1.5,TRUE)");
  EXPECT_EQ(copy->GetText(), u"1,5");
}

// The setting: every typed formula takes the file meaning, where the file
// language reads it; switching reads the typed formulas of a workbook again,
// and formulas read from files keep theirs.
TEST_F(TypedFormulaTest, TheSettingGivesEveryTypedFormulaTheFileMeaning) {
  Cell* count = At(5, 3);
  count->SetInput(u"=COUNT(A1:B3)", u"en");
  Cell* divide = At(6, 3);
  divide->SetInput(u"=1/0", u"en");
  Cell* own = At(7, 3);
  own->SetInput(u"=ADD(1,2)", u"en");  // only Quadrell's language has it
  Cell* fromFile = At(8, 3);
  fromFile->SetFileFormula(u"=COUNT(A1:B3)", nullptr);
  Cell* criteria = At(9, 3);
  criteria->SetInput(u"=COUNTIF(B1:B2,\">1\")", u"en");
  Cell* nearest = At(10, 3);
  nearest->SetInput(u"=VLOOKUP(1.5,B1:B2,1)", u"en");  // exact here, the nearest below in files
  std::u16string ownNearest = nearest->GetText();
  EXPECT_NE(ownNearest, u"1");
  EXPECT_EQ(count->GetText(), u"6");
  EXPECT_EQ(divide->GetText(), u"+Infinity");
  EXPECT_EQ(fromFile->GetText(), u"2");

  GetContext().SetSettingInt(kSettingFileFormulas, 1);
  EXPECT_EQ(RecompileTypedFormulas(workbook), 5);
  EXPECT_EQ(count->GetText(), u"2");
  EXPECT_EQ(divide->GetText(), u"#DIV/0!");
  EXPECT_EQ(own->GetText(), u"3");
  EXPECT_EQ(criteria->GetText(), u"1");
  EXPECT_EQ(nearest->GetText(), u"1");
  EXPECT_EQ(fromFile->GetText(), u"2");
  EXPECT_EQ(count->GetInput(), u"=COUNT(A1:B3)");
  EXPECT_EQ(Show(u"=ZÄHLENWENN(B1:B2;\">1\")", u"de"), u"1");

  GetContext().SetSettingInt(kSettingFileFormulas, 0);
  RecompileTypedFormulas(workbook);
  EXPECT_EQ(count->GetText(), u"6");
  EXPECT_EQ(divide->GetText(), u"+Infinity");
  EXPECT_EQ(nearest->GetText(), ownNearest);
  EXPECT_EQ(fromFile->GetText(), u"2");
}

TEST(TypedFormulaTextTest, GermanTextAndFileTextTranslateBothWays) {
  const struct {
    const char16_t* german;
    const char16_t* file;
  } cases[] = {
      {u"=SVERWEIS(A1;B1:C9;2;FALSCH)", u"=VLOOKUP(A1,B1:C9,2,FALSE)"},
      {u"=RMZ(0,05/12;60;10000)", u"=PMT(0.05/12,60,10000)"},
      {u"=TEXTVERKETTEN(\"; \";WAHR;A1:A3)", u"=TEXTJOIN(\"; \",TRUE,A1:A3)"},
      {u"=XVERWEIS(1;'Mein Blatt'!A1:A9;B1:B9;#NV)", u"=XLOOKUP(1,'Mein Blatt'!A1:A9,B1:B9,#N/A)"},
      {u"=SUMME({1;2|3;4})*1,5E+3", u"=SUM({1,2;3,4})*1.5E+3"},
      {u"=ZÄHLENWENNS(A:A;\">1,5\";Tabelle1!B:B;\"x\")", u"=COUNTIFS(A:A,\">1,5\",Tabelle1!B:B,\"x\")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Narrow(TypedToFileText(c.german, u"de")), Narrow(c.file));
    EXPECT_EQ(Narrow(FileToTypedText(c.file, u"de")), Narrow(c.german));
  }
  EXPECT_EQ(FileToTypedText(u"_xlfn.XLOOKUP(1,A1:A2,B1:B2)", u"en"), u"XLOOKUP(1,A1:A2,B1:B2)");
  EXPECT_EQ(FileToTypedText(u"_xlfn._xlws.SORT(A1:A2)", u"de"), u"SORTIEREN(A1:A2)");
  // A name of the other language is no German name.
  EXPECT_EQ(TypedToFileText(u"=VLOOKUP(A1;B1:C9;2)", u"de"), u"");
}

// Functions beyond Quadrell's own carry the German names users know.
TEST(TypedFormulaNamesTest, RegisteredFileFunctionsHaveTheirGermanNames) {
  const FunctionRegistry& registry = FunctionRegistry::Get();
  for (auto [english, german] : {std::pair{u"SUMIFS", u"SUMMEWENNS"}, {u"MATCH", u"VERGLEICH"},
                                 {u"AVERAGEIF", u"MITTELWERTWENN"}, {u"ISBLANK", u"ISTLEER"},
                                 {u"STDEV.S", u"STABW.S"}, {u"LINEST", u"RGP"}, {u"DSUM", u"DBSUMME"}}) {
    const FunctionEntry* entry = registry.Find(english, u"en");
    ASSERT_NE(entry, nullptr) << Narrow(english);
    EXPECT_EQ(entry->german, german);
  }
  // Quadrell's own functions keep theirs.
  EXPECT_EQ(registry.Find(u"CONCATENATE", u"en")->german, u"VERBINDEN");
}

// Distributions and special functions: dotted names in both languages,
// optional arguments, and #NUM! outside a distribution's domain.
TEST_F(TypedFormulaTest, DistributionsInBothLanguages) {
  Check(
      {
          {u"=NORM.S.DIST(0,TRUE)", u"0,5"},
          {u"=T.DIST.2T(0,5)", u"1"},
          {u"=BINOM.DIST.RANGE(2,0.5,1)", u"0,5"},
          {u"=BINOM.DIST.RANGE(2,0.5,0,2)", u"1"},
          {u"=GAMMA(5)", u"24"},
          {u"=NORM.INV(0,0,1)", u"#NUM!"},
      },
      u"en");
  Check(
      {
          {u"=NORM.S.VERT(0;WAHR)", u"0,5"},
          {u"=T.VERT.2S(0;5)", u"1"},
          {u"=CHIQU.VERT.RE(0;3)", u"1"},
          {u"=GAUSSFEHLER(0;1)-GAUSSF.GENAU(1)", u"0"},
          {u"=BINOM.VERT.BEREICH(2;0,5;1)", u"0,5"},
          {u"=NORM.S.DIST(0;WAHR)", u"Syntax Error"},
      },
      u"de");
  EXPECT_EQ(Narrow(TypedToFileText(u"=T.VERT.2S(1,5;KONFIDENZ.T(0,05;1;50))", u"de")),
            "=T.DIST.2T(1.5,CONFIDENCE.T(0.05,1,50))");
}

// Names bound by LET and LAMBDA, and arguments left empty, read in both
// languages, show without the files' "_xlpm." and are saved with it.
TEST_F(TypedFormulaTest, LetLambdaAndEmptyArguments) {
  Check(
      {
          {u"=LET(x,B1,y,x*10,x+y)", u"11"},
          {u"=LAMBDA(n,n*2)(B2)", u"4"},
          {u"=IF(B1>5,\"big\")", u"FALSE"},
          {u"=IF(B1,,7)", u"0"},
          {u"=SUM(MAP(B1:B2,LAMBDA(v,v*v)))", u"5"},
          {u"=CALL.X(1)", u"Syntax Error"},  // the inner name of a call is not for typing
      },
      u"en");
  Check(
      {
          {u"=LET(x;B1;y;x*10;x+y)", u"11"},
          {u"=WENNS(B1>1;\"a\";WAHR;\"b\")", u"b"},
          {u"=ERSTERWERT(B2;1;\"eins\";2;\"zwei\")", u"zwei"},
          {u"=SUMME(NACHZEILE(A1:B2;LAMBDA(z;ANZAHL2(z))))", u"4"},
          {u"=WENN(B1;;7)", u"0"},
      },
      u"de");
  Cell* cell = At(5, 3);
  cell->SetInput(u"=LET(Zahl;B2;LAMBDA(x;x+Zahl)(1))", u"de");
  EXPECT_EQ(cell->GetText(), u"3");
  EXPECT_EQ(cell->GetFileFormulaText(), u"=_xlfn.LET(_xlpm.Zahl,B2,_xlfn.LAMBDA(_xlpm.x,_xlpm.x+_xlpm.Zahl)(1))");
  host.language = u"de";
  EXPECT_EQ(cell->GetInput(), u"=LET(Zahl;B2;LAMBDA(x;x+Zahl)(1))");
  host.language = u"en";
}

}  // namespace
}  // namespace quadrell
