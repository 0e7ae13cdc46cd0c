// Runs the built quadrell-convert as a user would: typed sheets in, rendered
// values out, and clear failures that leave an existing output alone.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "loadsave/Container.h"
#include "model/Cell.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "platform/Files.h"

namespace quadrell {
namespace {

// One converter run: its exit status, or -1 if it did not exit normally, plus the captured
// standard output and standard error.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Gives each test its own temporary folder for inputs, outputs, the captured streams and the
// converter's settings home.
class ConvertTest : public ::testing::Test {
 protected:
  test::TempFolder folder;

  // Binary mode lets CRLF endings reach the converter unchanged; returns the full path.
  std::string Write(const std::string& name, const std::string& contents) {
    std::string path = folder.File(name);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }
  // The "<missing>" text lets a check tell an absent file from an empty one.
  static std::string Read(const std::string& path) { return ReadWholeFile(path).value_or("<missing>"); }

  // Runs the converter with a settings folder of its own; env entries are
  // NAME=VALUE; fileLimit bounds the size of every file it writes.
  Outcome Run(const std::vector<std::string>& arguments, const std::vector<std::string>& env = {},
              rlim_t fileLimit = RLIM_INFINITY) {
    std::string outPath = folder.File("stdout.txt");
    std::string errPath = folder.File("stderr.txt");
    std::string home = folder.File("home");
    // Uses fork and exec instead of a shell, so arguments need no quoting and stdout and stderr
    // land in separate files.
    pid_t pid = fork();
    if (pid == 0) {
      // In the child, both streams are redirected to files, which the parent reads after waitpid.
      int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      // Points the converter's settings folder into the temporary folder, so the user's own
      // settings neither steer nor receive anything from the run.
      setenv("localappdata", home.c_str(), 1);
      // putenv keeps the pointer itself rather than a copy. The strings live in env, which stays
      // alive in the child until execv replaces it.
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      if (fileLimit != RLIM_INFINITY) {
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which would kill the process. With the signal
        // ignored, the write fails with an error instead, and the converter has to report it.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered; the hard limit is left as it was.
        limit.rlim_cur = fileLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      // argv[0] is the program path, and the list ends in a null pointer as execv requires.
      std::vector<char*> argv{const_cast<char*>(QUADRELL_CONVERT)};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(QUADRELL_CONVERT, argv.data());
      // This line runs only if execv fails. _exit skips the atexit handlers and stdio buffers
      // copied from the parent.
      _exit(127);
    }
    Outcome outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    // A run ended by a signal gets status -1, which none of the expectations accept.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = Read(outPath);
    outcome.err = Read(errPath);
    return outcome;
  }

};

TEST_F(ConvertTest, ATypedSheetComesOutAsTheSheetShowsIt) {
  // The input holds a number, a percentage, a date, a time, a link and a boolean text, plus a
  // quoted field that contains the separator.
  std::string input = Write("typed.csv",
                            "name;amount;share;day;time;link\r\n"
                            "tea;1.5;50%;1.2.2020;12:30;https://example.org\r\n"
                            "\"a;b\";-3;0,125;;;TRUE\r\n");
  std::string output = folder.File("out.csv");
  Outcome o = Run({input, output});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  // Numbers come out with a decimal comma, the percentage and date keep their forms, and only the
  // field that contains ';' is quoted.
  EXPECT_EQ(Read(output),
            "name;amount;share;day;time;link\r\n"
            "tea;1,5;50%;1.2.2020;12:30;https://example.org\r\n"
            "\"a;b\";-3;0,125;;;TRUE\r\n");
  // The same sheet as TSV, the extensions in any case.
  std::string upper = folder.File("OUT.TSV");
  ASSERT_EQ(Run({input, upper}).status, 0);
  // "a;b" needs no quotes in TSV, since ';' is not the separator there.
  EXPECT_EQ(Read(upper),
            "name\tamount\tshare\tday\ttime\tlink\r\n"
            "tea\t1,5\t50%\t1.2.2020\t12:30\thttps://example.org\r\n"
            "a;b\t-3\t0,125\t\t\tTRUE\r\n");
  // Back again: the fields are separated, not terminated, so the sheet keeps its width.
  std::string back = folder.File("back.CSV");
  // Options may come after the file names.
  ASSERT_EQ(Run({upper, back, "--sheet", "1"}).status, 0);
  EXPECT_EQ(Read(back),
            "name;amount;share;day;time;link\r\n"
            "tea;1,5;50%;1.2.2020;12:30;https://example.org\r\n"
            "\"a;b\";-3;0,125;;;TRUE\r\n");
}

TEST_F(ConvertTest, FormulasInBothLanguages) {
  struct Case {
    std::vector<std::string> options;
    std::string input;
    std::string expected;
  };
  // Each case gives options, a CSV input and the expected output. The third case shows "--lang=de"
  // is accepted, and that an English function with ',' is a syntax error in German. In the last
  // case, "1,5" is read as 1.5 and doubled to 3.
  const Case cases[] = {
      {{"--lang", "en"}, "2;3;=SUM(A1,B1);=A1*B1;=TRUE();4+1\r\n", "2;3;5;6;TRUE;5\r\n"},
      // A German formula holds the field separator: its field is quoted.
      {{"--lang", "de"}, "2;3;\"=SUMME(A1;B1)\";=A1*B1;=WAHR();4+1\r\n", "2;3;5;6;WAHR;5\r\n"},
      {{"--lang=de"}, "2;=SUM(A1,B1)\r\n", "2;Syntax Error\r\n"},
      {{}, "1,5;=A1*2\r\n", "1,5;3\r\n"},
  };
  // Every case reuses the same two paths, and each run rewrites both.
  for (const Case& c : cases) {
    std::string input = Write("formulas.csv", c.input);
    std::string output = folder.File("formulas-out.csv");
    std::vector<std::string> arguments = c.options;
    arguments.push_back(input);
    arguments.push_back(output);
    Outcome o = Run(arguments);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Read(output), c.expected) << c.input;
  }
  // Without --lang the system language decides.
  std::string input = Write("system.csv", "=WAHR()\r\n");
  std::string output = folder.File("system-out.csv");
  // The entry reaches the child through putenv. With no --lang given, LANG selects the German
  // function names.
  ASSERT_EQ(Run({input, output}, {"LANG=de_DE.UTF-8"}).status, 0);
  EXPECT_EQ(Read(output), "WAHR\r\n");
}

TEST_F(ConvertTest, TheLanguageNamesTheTexts) {
  std::string input = Write("in.csv", "x\r\n");
  // The ".xyz" extension is unknown, so each run fails with the message in its own language. The
  // language taken from LANG must give the same text as --lang de.
  std::string output = folder.File("out.xyz");
  Outcome english = Run({"--lang", "en", input, output});
  Outcome german = Run({"--lang", "de", input, output});
  Outcome system = Run({input, output}, {"LANG=de_DE.UTF-8"});
  EXPECT_NE(english.err.find("unknown file type"), std::string::npos) << english.err;
  EXPECT_NE(german.err.find("unbekannter Dateityp"), std::string::npos) << german.err;
  EXPECT_EQ(system.err, german.err);
}

TEST_F(ConvertTest, FailuresNameTheFileAndLeaveTheOutputAlone) {
  std::string good = Write("good.csv", "1;2\r\n");
  // Larger than the file-size limit below, which leaves room for the message.
  std::string large;
  // 200 lines of 17 bytes make 3400 bytes, well over the 1000-byte file limit used below.
  for (int i = 0; i < 200; ++i) large += "some text;12345\r\n";
  std::string big = Write("big.csv", large);
  // Both outputs hold contents that every failing case must leave untouched.
  std::string output = Write("keep.csv", "precious\r\n");
  std::string tsvOutput = Write("keep.tsv", "precious too\r\n");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string named;
    rlim_t fileLimit = RLIM_INFINITY;
  };
  // named is the path the message must name before a colon. fileLimit caps the size of written
  // files, so a big output cannot be written in full.
  const Case cases[] = {
      {"missing input", {folder.File("missing.csv"), output}, folder.File("missing.csv")},
      {"input is a folder", {folder.File("sub.csv"), output}, folder.File("sub.csv")},
      {"unknown input type", {Write("data.ods", "x"), output}, folder.File("data.ods")},
      {"unknown output type", {good, folder.File("out.txt")}, folder.File("out.txt")},
      {"output without extension", {good, folder.File("out")}, folder.File("out")},
      {"output folder missing", {good, folder.File("nowhere/out.csv")}, folder.File("nowhere/out.csv")},
      {"output cannot be written", {big, output}, output, 1000},
      {"output cannot be written as TSV", {big, tsvOutput}, tsvOutput, 1000},
      {"no such sheet", {"--sheet", "2", good, output}, good},
  };
  // Making sub.csv a folder gives the "input is a folder" case a directory to read.
  ASSERT_TRUE(MakeFolders(folder.File("sub.csv")));
  for (const Case& c : cases) {
    Outcome o = Run(c.arguments, {}, c.fileLimit);
    EXPECT_EQ(o.status, 1) << c.what;
    ASSERT_FALSE(o.err.empty()) << c.what;
    // Each failure prints exactly one line to stderr: its only newline is its last character.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << c.what << ": " << o.err;
    EXPECT_NE(o.err.find(c.named + ":"), std::string::npos) << c.what << ": " << o.err;
    EXPECT_EQ(Read(output), "precious\r\n") << c.what;
    EXPECT_EQ(Read(tsvOutput), "precious too\r\n") << c.what;
  }
  // The failed run for an unknown output type must not have created the file.
  EXPECT_EQ(Read(folder.File("out.txt")), "<missing>");
}

// An input read only in part leaves the output alone and fails, so that
// `convert in out || keep-old` never loses the old file; --keep-partial writes
// what was read and says so with status 3.
TEST_F(ConvertTest, APartialReadWritesNothingUnlessAskedFor) {
  // Builds a workbook whose relations lead to one sheet, with that sheet's XML cut off partway
  // through.
  PackageWriter package;
  package.AddMember("xl/workbook.xml",
                    "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>");
  package.AddMember("xl/_rels/workbook.xml.rels",
                    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
  // The sheet is cut short after its first row.
  package.AddMember("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c></row><row r=");
  ASSERT_TRUE(package.WriteFile(folder.File("cut.xlsx")));
  struct Case {
    std::string input;
    std::string kept;  // what --keep-partial writes
  } cases[] = {
      {Write("wide.csv", "1;2\r\n" + std::string(16384, ';') + "beyond\r\n"), "1;2\r\n"},
      {folder.File("cut.xlsx"), "5\r\n"},
  };
  for (const Case& c : cases) {
    std::string output = Write("keep.csv", "precious\r\n");
    Outcome refused = Run({c.input, output});
    EXPECT_EQ(refused.status, 1) << c.input;
    // The message names the input and points to --keep-partial.
    EXPECT_NE(refused.err.find(c.input + ": "), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--keep-partial"), std::string::npos) << refused.err;
    EXPECT_EQ(Read(output), "precious\r\n") << c.input;
    Outcome kept = Run({"--keep-partial", c.input, output});
    EXPECT_EQ(kept.status, 3) << kept.err;
    EXPECT_NE(kept.err.find(c.input + ": "), std::string::npos) << kept.err;
    // Only a prefix is compared; the kept rows must begin the output.
    EXPECT_EQ(Read(output).substr(0, c.kept.size()), c.kept) << c.input;
  }
  // A failed write under --keep-partial is a failure like any other.
  EXPECT_EQ(Run({"--keep-partial", cases[0].input, folder.File("no/such/folder.csv")}).status, 1);
}

// A file that is no UTF-8 is read whole as Windows-1252: a warning, no failure.
TEST_F(ConvertTest, AWindows1252InputIsConvertedWithAWarning) {
  // The literal is split after \xDF because a hex escape would otherwise take the following 'e' as
  // one more digit.
  std::string input = Write("latin.csv", "Gr\xFC\xDF" "e;\x80 5\r\n");
  std::string output = folder.File("utf8.csv");
  Outcome o = Run({"--lang", "en", input, output});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find(input + ": warning: "), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("Windows-1252"), std::string::npos) << o.err;
  EXPECT_EQ(Read(output), "Gr\xC3\xBC\xC3\x9F" "e;\xE2\x82\xAC 5\r\n");
  // What was written is UTF-8: converted again it gives no warning.
  Outcome again = Run({output, folder.File("again.csv")});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
}

TEST_F(ConvertTest, CommandLine) {
  Outcome version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // --version and --help print to stdout and exit with 0.
  EXPECT_EQ(version.out, "quadrell 0.56\n");
  Outcome help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("quadrell-convert [--lang de|en] [--sheet N] [--keep-partial] INPUT OUTPUT"), std::string::npos);
  EXPECT_NE(help.out.find("--keep-partial  writes what was read"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("Exit status: 0"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find(".csv, .tsv"), std::string::npos);
  std::string input = Write("in.csv", "1\r\n");
  // Each of these command lines is wrong: no files or one file, three files, an unknown language,
  // sheet 0 or a sheet that is not a number, an unknown option, a value given to --keep-partial,
  // or --sheet without its number. Each must exit with status 2 and print the usage text.
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {},
           {input},
           {input, folder.File("a.csv"), folder.File("b.csv")},
           {"--lang", "fr", input, folder.File("a.csv")},
           {"--sheet", "0", input, folder.File("a.csv")},
           {"--sheet", "x", input, folder.File("a.csv")},
           {"--frobnicate", input, folder.File("a.csv")},
           {"--keep-partial=yes", input, folder.File("a.csv")},
           {input, folder.File("a.csv"), "--sheet"},
       }) {
    Outcome o = Run(wrong);
    EXPECT_EQ(o.status, 2) << (wrong.empty() ? "" : wrong[0]);
    EXPECT_NE(o.err.find("Usage: quadrell-convert"), std::string::npos) << o.err;
  }
  // None of the wrong command lines may create the output.
  EXPECT_EQ(Read(folder.File("a.csv")), "<missing>");
}

}  // namespace
}  // namespace quadrell
