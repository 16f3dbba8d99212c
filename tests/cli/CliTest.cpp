// Drives the built brimsol-render as a user's shell would: in a scratch folder, with its
// standard output and error captured, or with standard error on a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"
#include "table/ToneTable.h"
#include "table/ToneTableCsv.h"

// The parent's environment, which Environment copies into every child.
extern char** environ;

namespace brimsol {
namespace {

// The bytes before the first sample in each wave file the program writes; every size check below
// is this plus 2 bytes per sample.
constexpr std::size_t kHeaderBytes = 56;

// exitCode stays -1 when the program could not be started. A death by signal is reported as 128
// plus the signal number, as a shell does.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// folder must be set: it is both the program's current directory and the place where its output is
// captured.
struct RunOptions {
    std::filesystem::path folder;                    // current directory of the program
    std::map<std::string, std::string> environment;  // added to ours
    bool stderrOnTerminal = false;
    bool stdoutOnTerminal = false;  // standard output on a second terminal, not captured
    std::string stdinPath = "/dev/null";
    // Called in the parent with the child's pid right after the start, before output is read or
    // the child is waited for, so a test can signal the child while it runs.
    std::function<void(pid_t)> whileRunning;  // called once the program has started
    // BRIMSOL_RENDER_PATH comes from the build; RunShell swaps in /bin/sh.
    std::string program = BRIMSOL_RENDER_PATH;
};

// Copies our environment, leaving out each entry whose name extra sets, then appends extra, so
// every name in extra appears once with its new value. An entry without '=' is compared as a
// whole. Example: with extra {R: /x}, an inherited R=/y is dropped and R=/x added.
std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!extra.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
    return env;
}

// The pointers point into the strings, so the strings must not change or go away until the spawn
// has used them. The trailing null ends the list, as posix_spawn expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the program and hands its pid to whileRunning. It then collects standard error from the
// terminal when there is one, waits for the exit, and finally reads the captured output files,
// which it deletes before returning.
RunResult Run(const std::vector<std::string>& args, const RunOptions& options) {
    RunResult result;
    // Output is captured in hidden files in the folder the program runs in. They are gone again
    // before Run returns, so FolderNames never sees them after a run.
    const std::string outPath = (options.folder / ".stdout").string();
    const std::string errPath = (options.folder / ".stderr").string();
    std::vector<std::string> argv = {options.program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = Environment(options.environment);

    int master = -1, slave = -1;
    if (options.stderrOnTerminal && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in order in the child, so the change of directory comes first. The
    // capture files are opened by paths built from the same folder.
    posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    int outMaster = -1, outSlave = -1;
    if (options.stdoutOnTerminal &&
        ::openpty(&outMaster, &outSlave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return result;
    }
    // Standard input is /dev/null unless a test names a file, so the program never waits for the
    // test's own input.
    posix_spawn_file_actions_addopen(&actions, 0, options.stdinPath.c_str(), O_RDONLY, 0);
    if (options.stdoutOnTerminal) {
        // The child gets only the terminal's slave end as standard output; its copy of the master
        // is closed.
        posix_spawn_file_actions_adddup2(&actions, outSlave, 1);
        posix_spawn_file_actions_addclose(&actions, outMaster);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    if (options.stderrOnTerminal) {
        // The same for standard error: the child keeps only the slave end.
        posix_spawn_file_actions_adddup2(&actions, slave, 2);
        posix_spawn_file_actions_addclose(&actions, master);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    pid_t pid = 0;
    std::vector<char*> argvPointers = Pointers(argv), envPointers = Pointers(env);
    // posix_spawn does not search PATH, so program must be a path.
    const int spawned = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                                      envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent no longer needs its copy of the output terminal's slave end once the child has
    // its own.
    if (options.stdoutOnTerminal) ::close(outSlave);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return result;
    }
    if (options.whileRunning) options.whileRunning(pid);
    // The parent closes its slave copy before reading. Once the child's end is closed, the read
    // then fails instead of blocking for good.
    if (options.stderrOnTerminal) {
        ::close(slave);
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                result.err.append(buffer, static_cast<std::size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;  // EIO once the program has closed the terminal
            }
        }
        ::close(master);
    }
    int status = 0;
    // Retries the wait when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // The output terminal's master stays open until the child has exited, so the child's standard
    // output stays a terminal for its whole run.
    if (options.stdoutOnTerminal) ::close(outMaster);
    // As a shell reports it: a normal exit gives its status, and a death by signal gives 128 plus
    // the number; SIGPIPE (13) gives 141.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = test::ReadWholeFile(outPath);
    // With standard error on a terminal, it was already read from the master above. The file was
    // never created, and removing it below does nothing.
    if (!options.stderrOnTerminal) result.err = test::ReadWholeFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

// Runs brimsol-render in a scratch folder that stays the same for every call within a test, so
// files written by one call are seen by the next.
class BrimsolRender : public ::testing::Test {
protected:
    RunResult Run(const std::vector<std::string>& args, bool stderrOnTerminal = false,
                  std::map<std::string, std::string> environment = {}) {
        RunOptions options;
        options.folder = m_folder.Path();
        options.environment = std::move(environment);
        options.stderrOnTerminal = stderrOnTerminal;
        return brimsol::Run(args, options);
    }
    // The folder in the given options is always replaced by the scratch folder.
    RunResult Run(const std::vector<std::string>& args, RunOptions options) {
        options.folder = m_folder.Path();
        return brimsol::Run(args, options);
    }
    // Runs `script` with sh -c in the scratch folder; $R is brimsol-render.
    RunResult RunShell(const std::string& script) {
        RunOptions options;
        options.folder = m_folder.Path();
        options.program = "/bin/sh";
        // Passing the program's path through the environment keeps it out of the script text,
        // which refers to it as "$R".
        options.environment = {{"R", BRIMSOL_RENDER_PATH}};
        return brimsol::Run({"-c", script}, options);
    }
    // The names in the scratch folder, sorted.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            names.push_back(entry.path().filename().string());
        // Sorted, so tests can compare against a list in a fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A table of one audible sine voice, as a CSV file in the scratch folder.
    std::string WriteToneCsv(const std::string& name, const std::string& amName = "") {
        ToneTable table;
        table.SetCellText(1, kColMainFrequency, "440");
        table.SetCellText(1, kColMainVolume, "10000");
        table.SetCellText(1, kColAmModulation, amName);
        // Returns what Write returns; callers use it as the path of the written table.
        return m_folder.Write(name, FormatToneTableCsv(table));
    }

    test::TempFolder m_folder;
};

TEST_F(BrimsolRender, TheTemplateRendersToOneSecondOfSilence) {
    // --template prints the default table, which must be the same text as formatting an empty
    // ToneTable.
    const RunResult printed = Run({"--template"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(printed.out, FormatToneTableCsv(ToneTable()));
    EXPECT_EQ(printed.err, "");
    m_folder.Write("t.csv", printed.out);

    // The default duration is 1 s: 96000 samples of 2 bytes after the header, every byte zero.
    const RunResult rendered = Run({"t.csv", "-o", "t.wav"});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    EXPECT_EQ(rendered.err, "") << "no progress line when standard error is no terminal";
    const std::string wave = test::ReadWholeFile(m_folder.File("t.wav"));
    ASSERT_EQ(wave.size(), kHeaderBytes + 2 * 96000);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    // Searching from the header's end finds no nonzero byte: the samples are pure silence.
    EXPECT_EQ(wave.find_first_not_of('\0', kHeaderBytes), std::string::npos);
}

TEST_F(BrimsolRender, TheExampleTableRendersAnAudibleTone) {
    const std::string out = m_folder.File("chord.wav");
    RunOptions options;
    // Runs in the examples folder so that chord.csv finds its sources there, while the output goes
    // to an absolute path in the scratch folder.
    options.folder = BRIMSOL_EXAMPLES_DIR;
    const RunResult result = brimsol::Run({"chord.csv", "-o", out, "--duration", "0.5"}, options);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string wave = test::ReadWholeFile(out);
    // 0.5 s at 96000 Hz is 48000 samples.
    ASSERT_EQ(wave.size(), kHeaderBytes + 2 * 48000);
    EXPECT_NE(wave.find_first_not_of('\0', kHeaderBytes), std::string::npos);
}

// One option test: the extra arguments, the expected exit status, and the exact standard error, or
// "*" to skip the text check.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;  // after "t.csv -o out.wav"
    int exitCode;
    std::string err;  // exact standard error; "*" for any
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

class BrimsolRenderOptions : public BrimsolRender,
                             public ::testing::WithParamInterface<OptionCase> {};

TEST_P(BrimsolRenderOptions, ChecksEachValueAsTheDialogDoes) {
    const OptionCase& c = GetParam();
    WriteToneCsv("t.csv");
    std::vector<std::string> args = {"t.csv", "-o", "out.wav"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult result = Run(args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    if (c.err != "*") {
        EXPECT_EQ(result.err, c.err);
    }
    // The output file must exist exactly when the run succeeded, so a rejected option writes
    // nothing.
    EXPECT_EQ(std::filesystem::exists(m_folder.File("out.wav")), c.exitCode == 0);
}

// The exact texts of the range errors shared by several cases.
const std::string kDurationRange =
    "brimsol-render: --duration: Please enter a number between 0.001 and 1000.\n";
const std::string kHarmonicRange =
    "brimsol-render: --harmonic-n: Please enter an integer between 1 and 100.\n";

// Text after a number is warned about and ignored: " 0.5s" is read as 0.5 and "1,5" as 1.
// Out-of-range values exit 2 without a file. When --harmonic-n 0 and --duration 0 are both bad,
// the duration's message is expected, though --harmonic-n comes first on the command line. Surplus
// arguments are listed with the ones before "--", without the "--" itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrimsolRenderOptions,
    ::testing::Values(
        OptionCase{"duration_at_the_low_end", {"--duration", "0.001"}, 0, ""},
        OptionCase{"duration_with_text_after_is_read_with_a_warning",
                   {"--duration", " 0.5s"},
                   0,
                   "brimsol-render: warning: --duration: \" 0.5s\" is read as 0.5\n"},
        OptionCase{"a_decimal_comma_in_an_option_is_warned_about",
                   {"-d", "1,5"},
                   0,
                   "brimsol-render: warning: --duration: \"1,5\" is read as 1\n"},
        OptionCase{"duration_with_exponent", {"--duration=1e-1"}, 0, ""},
        OptionCase{"duration_too_short", {"--duration", "0.0009"}, 2, kDurationRange},
        OptionCase{"duration_too_long", {"--duration", "1000.5"}, 2, kDurationRange},
        OptionCase{"duration_negative", {"--duration", "-1"}, 2, kDurationRange},
        OptionCase{"duration_not_a_number",
                   {"--duration", "x"},
                   2,
                   "brimsol-render: --duration: Please enter a number.\n"},
        OptionCase{"duration_empty",
                   {"--duration="},
                   2,
                   "brimsol-render: --duration: Please enter a number.\n"},
        OptionCase{"harmonic_n_100", {"--harmonic-n", "100"}, 0, ""},
        OptionCase{"harmonic_n_3_7_is_3", {"--harmonic-n", "3.7"}, 0, ""},
        OptionCase{"harmonic_n_0", {"--harmonic-n", "0"}, 2, kHarmonicRange},
        OptionCase{"harmonic_n_101", {"--harmonic-n", "101"}, 2, kHarmonicRange},
        OptionCase{"harmonic_n_x",
                   {"--harmonic-n", "x"},
                   2,
                   "brimsol-render: --harmonic-n: Please enter an integer.\n"},
        OptionCase{"volume_adjust_negative", {"--volume-adjust", "-1"}, 0, ""},
        OptionCase{"volume_adjust_negative_joined", {"--volume-adjust=-1"}, 0, ""},
        OptionCase{"volume_adjust_negative_fraction", {"--volume-adjust", "-.5"}, 0, ""},
        OptionCase{"volume_adjust_zero", {"--volume-adjust", "0"}, 0, ""},
        OptionCase{"volume_adjust_not_a_number",
                   {"--volume-adjust", "abc"},
                   2,
                   "brimsol-render: --volume-adjust: Please enter a number.\n"},
        OptionCase{"the_first_bad_field_is_reported",
                   {"--harmonic-n", "0", "--duration", "0"},
                   2,
                   kDurationRange},
        OptionCase{"duration_empty_joined_to_a_short_option",
                   {"-d", ""},
                   2,
                   "brimsol-render: --duration: Please enter a number.\n"},
        OptionCase{"duration_short_option_negative", {"-d", "-1"}, 2, kDurationRange},
        OptionCase{"harmonic_n_negative", {"--harmonic-n", "-3"}, 2, kHarmonicRange},
        OptionCase{"harmonic_n_trailing_text",
                   {"--harmonic-n=2x"},
                   0,
                   "brimsol-render: warning: --harmonic-n: \"2x\" is read as 2\n"},
        OptionCase{"the_last_of_repeated_options_wins", {"-d", "0", "-d", "0.01"}, 0, ""},
        OptionCase{"quiet", {"--quiet"}, 0, ""}, OptionCase{"quiet_short", {"-q"}, 0, ""},
        OptionCase{"surplus_arguments_are_listed_in_order_without_the_separator",
                   {"a", "--", "b", "c"},
                   2,
                   "brimsol-render: these arguments were not expected: \"a\" \"b\" "
                   "\"c\"\nTry 'brimsol-render --help' for more information.\n"},
        OptionCase{"an_unknown_option_is_a_usage_error",
                   {"--bogus"},
                   2,
                   "brimsol-render: this argument was not expected: \"--bogus\"\n"
                   "Try 'brimsol-render --help' for more information.\n"},
        OptionCase{"unknown_option", {"--bogus"}, 2, "*"},
        OptionCase{"missing_value", {"--duration"}, 2, "*"},
        OptionCase{"template_with_a_table", {"--template"}, 2, "*"}));

// Both runs render the same table for 0.01 s; the inverted one must have the same size but
// different bytes.
TEST_F(BrimsolRender, VolumeAdjustMinusOneInvertsTheSamples) {
    WriteToneCsv("t.csv");
    ASSERT_EQ(Run({"t.csv", "-o", "plus.wav", "--duration", "0.01"}).exitCode, 0);
    ASSERT_EQ(
        Run({"t.csv", "-o", "minus.wav", "--duration", "0.01", "--volume-adjust", "-1"}).exitCode,
        0);
    const std::string plus = test::ReadWholeFile(m_folder.File("plus.wav"));
    const std::string minus = test::ReadWholeFile(m_folder.File("minus.wav"));
    ASSERT_EQ(plus.size(), minus.size());
    EXPECT_NE(plus, minus);
}

TEST_F(BrimsolRender, MissingArgumentsAndHelp) {
    WriteToneCsv("t.csv");
    // No arguments at all is a usage error, and so is a table without an output.
    EXPECT_EQ(Run({}).exitCode, 2);
    const RunResult noOutput = Run({"t.csv"});
    EXPECT_EQ(noOutput.exitCode, 2);
    EXPECT_NE(noOutput.err.find("brimsol-render: "), std::string::npos) << noOutput.err;
    const RunResult help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--duration"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--template"), std::string::npos) << help.out;
}

// A table that must be refused with an exact error text; err starts with a line number in the
// file.
struct TableCase {
    const char* name;
    std::string csv;
    std::string err;  // expected standard error after "brimsol-render: t.csv:"
};

void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

class BrimsolRenderBadTable : public BrimsolRender,
                              public ::testing::WithParamInterface<TableCase> {};

TEST_P(BrimsolRenderBadTable, ExitsTwoNamingTheProblemAndWritesNothing) {
    const TableCase& c = GetParam();
    m_folder.Write("t.csv", c.csv);
    const RunResult result = Run({"t.csv", "-o", "out.wav"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "brimsol-render: t.csv:" + c.err + "\n");
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("out.wav")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrimsolRenderBadTable,
    ::testing::Values(TableCase{"bad_cell",
                                "Wave file name,Main Volume,AM modulation,FM modulation,Main "
                                "Frequency\nsine.wav,1,,,440\nsine.wav,1,,,abc\n",
                                "3: row 2, column \"Main Frequency\": \"abc\" is not accepted "
                                "(expected digits with at most one point, "
                                "from 0.00001 to below 50000)"},
                      TableCase{"bad_setting", "Duration (in seconds),2,3\nWave file name\n",
                                "1: the setting \"Duration (in seconds)\" has more than one value"},
                      TableCase{"bad_header", "Wave file name,Volume\n",
                                "1: header column 2 is \"Volume\"; expected \"Main Volume\""},
                      TableCase{"long_record", "Wave file name\nsine.wav,1\n",
                                "2: row 1 has 2 cells, more than the 1 columns of the header"},
                      TableCase{"unterminated_quote", "Wave file name\n\"sine.wav\n",
                                "2: a quoted field that is never closed"},
                      TableCase{"empty_file", "",
                                "1: the file is empty; it must begin with the header record"}));

TEST_F(BrimsolRender, AnUnreadableTableExitsTwo) {
    // A table that cannot be read exits 2 and gives the system's reason.
    const RunResult result = Run({"missing.csv", "-o", "out.wav"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "brimsol-render: Cannot read file missing.csv: No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("out.wav")));
}

TEST_F(BrimsolRender, AnUnwritableOutputExitsOneNamingThePathAndTheReason) {
    WriteToneCsv("t.csv");
    const std::string out = m_folder.File("no/such/folder/out.wav");
    const RunResult result = Run({"t.csv", "-o", out});
    // A failed write of the output is status 1, not the 2 of a bad table or option.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "brimsol-render: Cannot write file " + out + ": No such file or directory\n");

    std::filesystem::create_directory(m_folder.File("folder"));
    const RunResult folder = Run({"t.csv", "-o", "folder"});
    EXPECT_EQ(folder.exitCode, 1);
    // A folder given as the output fails with the system's reason for it.
    EXPECT_EQ(folder.err, "brimsol-render: Cannot write file folder: Is a directory\n");
}

TEST_F(BrimsolRender, AnExistingOutputFileIsReplaced) {
    WriteToneCsv("t.csv");
    m_folder.Write("out.wav", "old");
    ASSERT_EQ(Run({"t.csv", "-o", "out.wav", "--duration", "0.01"}).exitCode, 0);
    // 0.01 s is 960 samples, so the old three-byte file was replaced in full.
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("out.wav")).size(), kHeaderBytes + 2 * 960);
}

TEST_F(BrimsolRender, AnOutputWithOtherHardLinksIsRefusedUnlessReplaceLinkedAllowsIt) {
    WriteToneCsv("t.csv");
    m_folder.Write("out.wav", "old");
    ASSERT_EQ(::link(m_folder.File("out.wav").c_str(), m_folder.File("copy.wav").c_str()), 0);

    const RunResult refused = Run({"t.csv", "-o", "out.wav", "-d", "0.01"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "brimsol-render: Cannot write file out.wav: the file has 1 other hard link, which "
              "replacing it would separate from it\n");
    // The refused run must leave the old content in place.
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("out.wav")), "old");

    const RunResult replaced = Run({"t.csv", "-o", "out.wav", "-d", "0.01", "--replace-linked"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("out.wav")).size(), kHeaderBytes + 2 * 960);
    // out.wav holds the new samples while copy.wav still reads "old". The output was therefore
    // replaced by a new file rather than rewritten through the shared link, and no leftover file
    // remains.
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("copy.wav")), "old");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"copy.wav", "out.wav", "t.csv"}));
}

TEST_F(BrimsolRender, SourcesThatGiveNoSamplesAreWarnedAboutWithoutChangingTheExitStatus) {
    m_folder.Write("notes.txt", "not a wave file");
    ToneTable table;
    table.SetRowCount(3);
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, "1000");
    // sine.wav is not in the scratch folder, so as an AM source it cannot be read.
    table.SetCellText(1, kColAmModulation, "sine.wav");
    table.SetCellText(2, kColWaveFile, "notes.txt");
    // A word such as "blank" is read as a file name too, and warned about.
    table.SetCellText(2, kColFmModulation, "blank");
    m_folder.Write("t.csv", FormatToneTableCsv(table));
    const RunResult result = Run({"t.csv", "-o", "out.wav", "--duration", "0.01"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(m_folder.File("out.wav")));
    EXPECT_NE(
        result.err.find(
            "brimsol-render: warning: row 1, column \"AM modulation\": cannot read \"sine.wav\": "
            "No such file or directory\n"),
        std::string::npos)
        << result.err;
    // Only the start is compared; the reason given for a file that is not a wave file is left open
    // here.
    EXPECT_NE(result.err.find("brimsol-render: warning: row 2, column \"Wave file name\": cannot "
                              "read \"notes.txt\": "),
              std::string::npos)
        << result.err;
    EXPECT_NE(
        result.err.find(
            "brimsol-render: warning: row 2, column \"FM modulation\": cannot read \"blank\": "
            "No such file or directory\n"),
        std::string::npos)
        << result.err;
}

TEST_F(BrimsolRender, AProgressLineIsShownOnlyOnATerminalWithoutQuiet) {
    WriteToneCsv("t.csv");
    const RunResult terminal = Run({"t.csv", "-o", "a.wav", "--duration", "0.5"}, true);
    EXPECT_EQ(terminal.exitCode, 0);
    // On a terminal the progress line is redrawn with carriage returns and ends at 100%.
    EXPECT_NE(terminal.err.find("\rRendering: "), std::string::npos) << terminal.err;
    EXPECT_NE(terminal.err.find("Rendering: 100%"), std::string::npos) << terminal.err;

    const RunResult quiet = Run({"t.csv", "-o", "b.wav", "--duration", "0.5", "--quiet"}, true);
    EXPECT_EQ(quiet.exitCode, 0);
    // --quiet suppresses the progress line even on a terminal.
    EXPECT_EQ(quiet.err, "");

    const RunResult file = Run({"t.csv", "-o", "c.wav", "--duration", "0.5"});
    EXPECT_EQ(file.exitCode, 0);
    EXPECT_EQ(file.err, "");
}

#if BRIMSOL_WITH_PLAYBACK
TEST_F(BrimsolRender, PlayWaitsUntilTheFileHasPlayedOnTheAudioDevice) {
    WriteToneCsv("t.csv");
    const std::string played = m_folder.File("device.raw");
    // The disk driver writes whatever the device is fed into device.raw in the scratch folder.
    const RunResult result =
        Run({"t.csv", "-o", "out.wav", "--duration", "0.05", "--play", "--quiet"}, false,
            {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", played}});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err.find("warning"), std::string::npos) << result.err;
    const std::string wave = test::ReadWholeFile(m_folder.File("out.wav"));
    const std::string device = test::ReadWholeFile(played);
    ASSERT_GT(wave.size(), kHeaderBytes);
    // The device may be fed silence around the file's samples (whole buffers), never
    // anything else.
    const std::string samples = wave.substr(kHeaderBytes);
    const std::size_t at = device.find(samples);
    ASSERT_NE(at, std::string::npos) << "the file's samples did not reach the device in one piece";
    // The samples must start on a whole 16-bit sample.
    EXPECT_EQ(at % 2, 0u);
    // Before and after them the device got only zero bytes.
    EXPECT_EQ(device.substr(0, at).find_first_not_of('\0'), std::string::npos);
    EXPECT_EQ(device.substr(at + samples.size()).find_first_not_of('\0'), std::string::npos);
}

TEST_F(BrimsolRender, PlayWithoutAnAudioDeviceWarnsAndStillSucceeds) {
    WriteToneCsv("t.csv");
    // A driver name that does not exist leaves nothing to play on; the render still succeeds, and
    // a warning names the file.
    const RunResult result = Run({"t.csv", "-o", "out.wav", "--duration", "0.01", "--play"}, false,
                                 {{"SDL_AUDIODRIVER", "no-such-driver"}});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(m_folder.File("out.wav")));
    EXPECT_NE(result.err.find("brimsol-render: warning: cannot play out.wav: "), std::string::npos)
        << result.err;
}

#else
TEST_F(BrimsolRender, PlaySaysThatThisBuildHasNoPlaybackAndStillWritesTheFile) {
    WriteToneCsv("t.csv");
    const RunResult result = Run({"t.csv", "-o", "out.wav", "--duration", "0.01", "--play"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err,
              "brimsol-render: warning: --play: this brimsol-render was built without playback\n");
    EXPECT_TRUE(std::filesystem::exists(m_folder.File("out.wav")));
}
#endif

TEST_F(BrimsolRender, VersionAndHelpGoToStandardOutput) {
    const RunResult version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version text is the program name, the product name in parentheses, and the version the
    // build expects.
    EXPECT_EQ(version.out, "brimsol-render (Brimsol) " BRIMSOL_EXPECTED_VERSION "\n");
    // -V prints the same as --version.
    EXPECT_EQ(Run({"-V"}).out, version.out);

    const RunResult help = Run({"-h"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    for (const char* text :
         {"-d,--duration SECONDS", "--harmonic-n N", "--volume-adjust X", "-o,--output FILE",
          "-q,--quiet", "-V,--version", "Exit status:", "130", "Examples:"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text << " in:\n" << help.out;
    }
}

TEST_F(BrimsolRender, EveryLineOfTheHelpFitsEightyColumns) {
    const RunResult help = Run({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    std::size_t start = 0;
    int line = 1;
    while (start < help.out.size()) {
        // The last line may lack a newline: find then gives npos, and std::min clamps the end to
        // the text's size.
        const std::size_t end = std::min(help.out.find('\n', start), help.out.size());
        EXPECT_LE(end - start, 80u)
            << "line " << line << ": " << help.out.substr(start, end - start);
        // start moves past the newline; after the last line it reaches the size and ends the loop.
        start = end + 1;
        ++line;
    }
    // The help must also name these options and contain the text "  3  ".
    for (const char* text : {"--strict", "--json", "--check", "  3  "})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

TEST_F(BrimsolRender, AFailedWriteOfTheHelpTheVersionOrTheTemplateExitsOne) {
    for (const char* option : {"--help", "--version", "--template"}) {
        // /dev/full fails every write with "No space left on device", and the program must notice
        // and exit 1 rather than 0. The shell performs the redirection, which is why RunShell is
        // used.
        const RunResult result = RunShell(std::string("\"$R\" ") + option + " > /dev/full");
        EXPECT_EQ(result.exitCode, 1) << option;
        EXPECT_NE(result.err.find("No space left on device"), std::string::npos)
            << option << ": " << result.err;
    }
}

TEST_F(BrimsolRender, AUsageErrorPointsToTheHelp) {
    WriteToneCsv("t.csv");
    // Each set of arguments is a different usage error: none at all, no output, -o without its
    // value, and --template together with an output.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"t.csv"}, {"t.csv", "-o"}, {"--template", "-o", "x.wav"}}) {
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 2);
        const std::string tryHelp = "Try 'brimsol-render --help' for more information.\n";
        ASSERT_GE(result.err.size(), tryHelp.size()) << result.err;
        // Whatever the error, standard error must end with the pointer to --help.
        EXPECT_EQ(result.err.substr(result.err.size() - tryHelp.size()), tryHelp) << result.err;
    }
}

TEST_F(BrimsolRender, AnOutputThatIsTheTableItselfIsRefusedThroughAnyPath) {
    const std::string table = WriteToneCsv("t.csv");
    const std::string before = test::ReadWholeFile(table);
    std::filesystem::create_symlink("t.csv", m_folder.File("link.csv"));
    std::filesystem::create_hard_link(table, m_folder.File("hard.csv"));
    std::filesystem::create_directory(m_folder.File("sub"));
    // The same file is named five ways: as given, through ./, through a subfolder and .., through
    // a symbolic link, and through a hard link. Each must be refused with status 2 and the table
    // left unchanged.
    for (const std::string out : {"t.csv", "./t.csv", "sub/../t.csv", "link.csv", "hard.csv"}) {
        const RunResult result = Run({"t.csv", "-o", out, "-d", "0.01"});
        EXPECT_EQ(result.exitCode, 2) << out;
        EXPECT_NE(result.err.find("is the table file"), std::string::npos) << result.err;
        EXPECT_EQ(test::ReadWholeFile(table), before) << out;
    }
    RunOptions fromStdin;
    fromStdin.stdinPath = table;
    // With the table read as standard input ("-"), there is no table path to compare, yet writing
    // to a hard link of that same file must still be refused.
    const RunResult piped = Run({"-", "-o", "hard.csv", "-d", "0.01"}, fromStdin);
    EXPECT_EQ(piped.exitCode, 2) << piped.err;
    EXPECT_EQ(test::ReadWholeFile(table), before);
}

TEST_F(BrimsolRender, ATableFromStandardInputRendersAsTheSameTableFromAFile) {
    const std::string table = WriteToneCsv("t.csv");
    ASSERT_EQ(Run({"t.csv", "-o", "file.wav", "-d", "0.05"}).exitCode, 0);
    RunOptions fromStdin;
    fromStdin.stdinPath = table;
    const RunResult result = Run({"-", "-o", "stdin.wav", "-d", "0.05"}, fromStdin);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The bytes must match those of the render from the file.
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("stdin.wav")),
              test::ReadWholeFile(m_folder.File("file.wav")));

    m_folder.Write("bad.csv", "Wave file name,Volume\n");
    fromStdin.stdinPath = m_folder.File("bad.csv");
    const RunResult bad = Run({"-", "-o", "bad.wav"}, fromStdin);
    EXPECT_EQ(bad.exitCode, 2);
    // A table from standard input is called "standard input" in errors.
    EXPECT_EQ(bad.err,
              "brimsol-render: standard input:1: header column 2 is \"Volume\"; expected \"Main "
              "Volume\"\n");
}

TEST_F(BrimsolRender, TheWaveFileOnStandardOutputIsTheFileThatWouldBeWritten) {
    WriteToneCsv("t.csv");
    ASSERT_EQ(Run({"t.csv", "-o", "file.wav", "-d", "0.05"}).exitCode, 0);
    // Both "-" and /dev/stdout send the wave file to standard output, byte for byte what the file
    // holds.
    for (const char* output : {"-", "/dev/stdout"}) {
        const RunResult piped = Run({"t.csv", "-o", output, "-d", "0.05"});
        ASSERT_EQ(piped.exitCode, 0) << output << ": " << piped.err;
        EXPECT_EQ(piped.out, test::ReadWholeFile(m_folder.File("file.wav"))) << output;
    }
    // No file named "-" or other leftover appears.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"file.wav", "t.csv"}));
}

TEST_F(BrimsolRender, TheWaveFileThroughAPipeGivesSoxTheSamplesOfTheFile) {
    WriteToneCsv("t.csv");
    ASSERT_EQ(Run({"t.csv", "-o", "file.wav", "-d", "0.05"}).exitCode, 0);
    // Needs sox on the PATH. 0.05 s is 4800 samples, or 9600 bytes, which sox must read from the
    // pipe just as it reads them from the file.
    const RunResult piped = RunShell(
        "\"$R\" t.csv -o - -d 0.05 | sox -t wav - -t raw -e signed -b 16 -L piped.raw && "
        "sox file.wav -t raw -e signed -b 16 -L file.raw");
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    const std::string fromPipe = test::ReadWholeFile(m_folder.File("piped.raw"));
    EXPECT_EQ(fromPipe.size(), 2u * 4800);
    EXPECT_EQ(fromPipe, test::ReadWholeFile(m_folder.File("file.raw")));
    EXPECT_EQ(fromPipe, test::ReadWholeFile(m_folder.File("file.wav")).substr(kHeaderBytes));
}

TEST_F(BrimsolRender, AReaderThatGoesAwayEndsTheWaveFileOnStandardOutputWithTheStatusOfSigpipe) {
    WriteToneCsv("t.csv");
    // head reads 100 bytes and exits while a 10 s render is still writing. The subshell records
    // the program's own status and standard error in files.
    const RunResult piped = RunShell(
        "( \"$R\" t.csv -o - -d 10 2> err.txt; echo $? > status.txt ) | head -c 100 > /dev/null");
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    // 141 is 128 plus SIGPIPE (13).
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("status.txt")), "141\n");
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("err.txt")), "")
        << "a reader that went away is told nothing, as GNU tools tell it nothing";
    // No partial or temporary output file stays behind.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"err.txt", "status.txt", "t.csv"}));
}

// The reader is gone before the program writes: `true` ends at once, the program starts
// its write after a pause.
TEST_F(BrimsolRender, AReportWhoseReaderWentAwayEndsSilentlyWithTheStatusOfSigpipe) {
    WriteToneCsv("t.csv");
    ASSERT_EQ(Run({"t.csv", "-o", "out.wav", "-d", "0.05"}).exitCode, 0);
    for (const std::string command :
         {"--report out.wav", "--report out.wav --json", "t.csv --check", "t.csv --check --json"}) {
        // true exits at once, so the pipe has no reader by the time the program, started 0.3 s
        // later, writes its report.
        const RunResult piped = RunShell("{ sleep 0.3; \"$R\" " + command +
                                         " 2> err.txt; echo $? > status.txt; } | true");
        ASSERT_EQ(piped.exitCode, 0) << piped.err;
        EXPECT_EQ(test::ReadWholeFile(m_folder.File("status.txt")), "141\n") << command;
        EXPECT_EQ(test::ReadWholeFile(m_folder.File("err.txt")), "") << command;
    }
}

TEST_F(BrimsolRender, AnotherUsersLinkInASharedStickyFolderIsRefusedWithStatusOne) {
    // Running a command as another user id needs root.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link as another user here";
    WriteToneCsv("t.csv");
    m_folder.Write("victim.wav", "the victim's data");
    // The scratch folder is opened to others, so the other user can reach the shared folder inside
    // it.
    ASSERT_EQ(::chmod(m_folder.Path().c_str(), 0755), 0);
    // shared is world-writable with the sticky bit (1777). setpriv runs ln under another user and
    // group id, so the link planted there belongs to someone else.
    const RunResult planted = RunShell(
        "mkdir -m 1777 shared && setpriv --reuid 12345 --regid 12345 --clear-groups "
        "ln -s \"$PWD/victim.wav\" shared/out.wav");
    if (planted.exitCode != 0)
        GTEST_SKIP() << "cannot make a link as another user: " << planted.err;

    const RunResult result = Run({"t.csv", "-o", "shared/out.wav", "-d", "0.01"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "brimsol-render: Cannot write file shared/out.wav: the symbolic link " +
                              m_folder.File("shared/out.wav") + " in the shared folder " +
                              m_folder.File("shared") +
                              " belongs to another user and is not followed\n");
    // The file the link points at is untouched, and the link itself stays.
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("victim.wav")), "the victim's data");
    EXPECT_TRUE(std::filesystem::is_symlink(m_folder.File("shared/out.wav")));
}

TEST_F(BrimsolRender, AWaveFileIsNotWrittenToATerminal) {
    WriteToneCsv("t.csv");
    RunOptions terminal;
    terminal.stdoutOnTerminal = true;
    // With standard output on a terminal, "-o -" is refused with status 2.
    const RunResult result = Run({"t.csv", "-o", "-", "-d", "0.01"}, terminal);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("standard output is a terminal"), std::string::npos) << result.err;
}

TEST_F(BrimsolRender, AFileSizeLimitIsAFailedWriteThatLeavesNothingBehind) {
    WriteToneCsv("t.csv");
    // The shell lowers the file size limit before exec, and the 5 s render's file goes past it.
    // Going past it normally raises SIGXFSZ, whose default action ends a process, yet the test
    // expects status 1 and the system's "File too large".
    const RunResult result = RunShell("ulimit -f 100; exec \"$R\" t.csv -o out.wav -d 5");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
    // The partly written file must be gone.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"t.csv"});
}

// Waits (up to ten seconds) until process `pid` has a handler for `signal`, as
// /proc/PID/status shows in its mask of caught signals, so that the signal is not sent
// before the program is ready for it.
void WaitUntilSignalIsCaught(pid_t pid, int signal) {
    // 1000 tries, 10 ms apart, give the ten seconds.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            // Only the SigCgt line counts. Its value is a hexadecimal mask in which bit n - 1
            // stands for signal n; SIGINT (2), for example, is bit 1, mask value 2.
            if (line.rfind("SigCgt:", 0) != 0) continue;
            // substr(7) skips "SigCgt:"; stoull skips the whitespace that follows.
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            if ((caught >> (signal - 1)) & 1u) return;
        }
        ::usleep(10000);
    }
    ADD_FAILURE() << "process " << pid << " never caught signal " << signal;
}

struct SignalCase {
    const char* name;
    int signal;
    int exitCode;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class BrimsolRenderSignals : public BrimsolRender,
                             public ::testing::WithParamInterface<SignalCase> {
protected:
    // A table that takes many seconds to render: every partial of a few voices.
    void WriteSlowTable() {
        ToneTable table;
        // Rows 1 to 4 each get a voice with every harmonic from 2 up to kHarmonicCount at volume
        // 10.
        table.SetRowCount(5);
        for (int row = 1; row < 5; ++row) {
            table.SetCellText(row, kColWaveFile, "sine.wav");
            table.SetCellText(row, kColMainFrequency, "100");
            table.SetCellText(row, kColMainVolume, "100");
            for (int k = 2; k <= kHarmonicCount; ++k)
                table.SetCellText(row, HarmonicColumn(k), "10");
        }
        m_folder.Write("t.csv", FormatToneTableCsv(table));
    }
};

TEST_P(BrimsolRenderSignals, CancelTheRenderAndLeaveNothingBehind) {
    const SignalCase& c = GetParam();
    WriteSlowTable();
    m_folder.Write("out.wav", "an existing file");
    // Each signal is tried with the output going to a file and to standard output.
    for (const char* output : {"out.wav", "-"}) {
        RunOptions options;
        // The lambda runs after the start. The signal is sent only once its handler is installed
        // and 200 ms have passed.
        options.whileRunning = [&c](pid_t pid) {
            WaitUntilSignalIsCaught(pid, c.signal);
            ::usleep(200000);  // into the render
            ::kill(pid, c.signal);
        };
        // A 1000 s duration keeps the render running until the signal arrives.
        const RunResult result = Run({"t.csv", "-o", output, "-d", "1000"}, options);
        EXPECT_EQ(result.exitCode, c.exitCode) << output << ": " << result.err;
        EXPECT_NE(result.err.find("cancelled"), std::string::npos) << result.err;
        // The existing out.wav keeps its content, and no temporary file remains, whichever output
        // was used.
        EXPECT_EQ(test::ReadWholeFile(m_folder.File("out.wav")), "an existing file");
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"out.wav", "t.csv"})) << output;
    }
}

// Each status is 128 plus the signal's Linux number: SIGHUP 1 gives 129, SIGINT 2 gives 130,
// SIGQUIT 3 gives 131, SIGUSR1 10 gives 138, SIGPIPE 13 gives 141, SIGALRM 14 gives 142 and
// SIGTERM 15 gives 143.
INSTANTIATE_TEST_SUITE_P(Cases, BrimsolRenderSignals,
                         ::testing::Values(SignalCase{"interrupt_exits_130", SIGINT, 130},
                                           SignalCase{"terminate_exits_143", SIGTERM, 143},
                                           SignalCase{"hang_up_exits_129", SIGHUP, 129},
                                           SignalCase{"quit_exits_131", SIGQUIT, 131},
                                           SignalCase{"broken_pipe_exits_141", SIGPIPE, 141},
                                           SignalCase{"alarm_exits_142", SIGALRM, 142},
                                           SignalCase{"user_signal_exits_138", SIGUSR1, 138}));

TEST_F(BrimsolRender, ASourceThatIsNot16BitPcmIsWarnedAboutAndStillRendered) {
    // Needs sox. It makes four sources, each 0.01 s of a 440 Hz sine: 24-bit PCM, 32-bit float and
    // 16-bit PCM at 96000 Hz, and 8-bit A-law at 8000 Hz.
    const RunResult made = RunShell(
        "sox -n -r 96000 -b 24 s24.wav synth 0.01 sine 440 && "
        "sox -n -r 96000 -e floating-point -b 32 f32.wav synth 0.01 sine 440 && "
        "sox -n -r 96000 -b 16 s16.wav synth 0.01 sine 440 && "
        "sox -n -r 8000 -e a-law a8.wav synth 0.01 sine 440");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ToneTable table;
    table.SetRowCount(3);
    table.SetCellText(1, kColWaveFile, "s24.wav");
    table.SetCellText(1, kColMainVolume, "1000");
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColAmModulation, "s16.wav");
    table.SetCellText(1, kColFmModulation, "f32.wav");
    table.SetCellText(2, kColWaveFile, "sine.wav");
    table.SetCellText(2, kColAmModulation, "a8.wav");
    m_folder.Write("t.csv", FormatToneTableCsv(table));
    const RunResult result = Run({"t.csv", "-o", "out.wav", "-d", "0.01"});
    EXPECT_EQ(result.exitCode, 0);
    // One warning per source that is not 16-bit PCM, in row order, with the wave file name before
    // FM modulation within row 1. s16.wav draws none, and neither does sine.wav in the wave file
    // column, though no such file is in the folder.
    EXPECT_EQ(result.err,
              "brimsol-render: warning: row 1, column \"Wave file name\": \"s24.wav\" is 24-bit "
              "PCM; read as 16-bit samples\n"
              "brimsol-render: warning: row 1, column \"FM modulation\": \"f32.wav\" is 32-bit "
              "float; read as 16-bit samples\n"
              "brimsol-render: warning: row 2, column \"AM modulation\": \"a8.wav\" is 8-bit "
              "A-law; read as 16-bit samples\n");
    EXPECT_TRUE(std::filesystem::exists(m_folder.File("out.wav")));
}

TEST_F(BrimsolRender, ASemicolonTableWithDecimalCommasRendersTheBytesOfItsCommaTwin) {
    const std::string header =
        "Wave file name,Main Volume,AM modulation,FM modulation,Main Frequency,harmonic 2";
    m_folder.Write("comma.csv", header + "\nsine.wav,1000.5,,,440.25,300.75\n");
    std::string semicolonHeader = header;
    std::replace(semicolonHeader.begin(), semicolonHeader.end(), ',', ';');
    // The same values with semicolons, decimal commas, CRLF line ends and one quoted field.
    m_folder.Write("semicolon.csv",
                   semicolonHeader + "\r\nsine.wav;1000,5;;;440,25;\"300,75\"\r\n");
    ASSERT_EQ(Run({"comma.csv", "-o", "comma.wav", "-d", "0.05"}).exitCode, 0);
    const RunResult result = Run({"semicolon.csv", "-o", "semicolon.wav", "-d", "0.05"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string comma = test::ReadWholeFile(m_folder.File("comma.wav"));
    // Both tables must give the same bytes, and those bytes must not be silence.
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("semicolon.wav")), comma);
    EXPECT_NE(comma.find_first_not_of('\0', kHeaderBytes), std::string::npos);
}

// The table file as a document: its settings apply unless an option gives the value, and its
// wave file names are its own, resolved against its folder.
TEST_F(BrimsolRender, AMissingSourceFileRendersWithAWarningNamingTheCell) {
    // sine.wav in the wave file column draws no warning; only the AM source am.wav, which is not
    // there, does.
    m_folder.Write("t.csv", "Wave file name,Main Volume,AM modulation\nsine.wav,1,am.wav\n");
    const RunResult result = Run({"t.csv", "-o", "out.wav", "--duration", "0.01"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err,
              "brimsol-render: warning: row 1, column \"AM modulation\": cannot read \"am.wav\": "
              "No such file or directory\n");
    EXPECT_TRUE(std::filesystem::exists(m_folder.File("out.wav")));
}

struct SettingsCase {
    const char* name;
    std::string settings;  // records before the header
    std::vector<std::string> options;
    std::size_t samples;   // expected sample count
    // 1 for the samples as rendered, -1 when the volume adjustment inverts them.
    double firstPeakSign;  // the sign of the samples: volume adjustment -1 inverts them
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class BrimsolRenderSettings : public BrimsolRender,
                              public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(BrimsolRenderSettings, TheTablesSettingsApplyAndTheOptionsOverrideThem) {
    const SettingsCase& c = GetParam();
    ToneTable table;
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, "10000");
    // The settings records go before the header.
    m_folder.Write("t.csv", c.settings + FormatToneTableCsv(table));
    std::vector<std::string> args = {"t.csv", "-o", "out.wav"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult result = Run(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string wave = test::ReadWholeFile(m_folder.File("out.wav"));
    ASSERT_EQ(wave.size(), kHeaderBytes + 2 * c.samples);
    // The first quarter period of 440 Hz rises from 0: its sign follows the adjustment.
    const auto sample =
        static_cast<std::int16_t>(static_cast<std::uint8_t>(wave[kHeaderBytes + 20]) |
                                  (static_cast<std::uint8_t>(wave[kHeaderBytes + 21]) << 8));
    // sample is sample 10, from bytes 20 and 21 after the header. A 440 Hz quarter period is about
    // 54.5 samples at 96000 Hz (96000 / 440 / 4), so sample 10 lies within the first rise.
    EXPECT_EQ(sample > 0 ? 1.0 : -1.0, c.firstPeakSign) << sample;
}

// The durations give the sample counts: the 1 s default gives 96000, 0.01 s gives 960 and 0.02 s
// gives 1920. An empty Duration keeps the 1 s default, and options on the command line win over
// the file's settings.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrimsolRenderSettings,
    ::testing::Values(SettingsCase{"no_settings_take_the_defaults", "", {}, 96000, 1.0},
                      SettingsCase{
                          "the_files_duration_and_volume",
                          "Duration (in seconds),0.01\nVolume Adjust,-1\nPlay Wave File,yes\n",
                          {},
                          960,
                          -1.0},
                      SettingsCase{"options_override_the_file",
                                   "Duration (in seconds),0.01\nVolume Adjust,-1\n",
                                   {"--duration", "0.02", "--volume-adjust", "1"},
                                   1920,
                                   1.0},
                      SettingsCase{"an_empty_setting_keeps_the_default",
                                   "Duration (in seconds),\n",
                                   {"--volume-adjust", "1"},
                                   96000,
                                   1.0}));

TEST_F(BrimsolRender, ABadSettingInTheFileIsNamedByTheFileAndTheSetting) {
    // A harmonic number of 0 in the file is out of range; the error names the table and the
    // setting.
    m_folder.Write("t.csv", "Main Freq starts at harmonic N,0\n" + FormatToneTableCsv(ToneTable()));
    RunResult result = Run({"t.csv", "-o", "out.wav"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "brimsol-render: t.csv: Main Freq starts at harmonic N: Please enter an "
              "integer between 1 and 100.\n");
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("out.wav")));
    // An option that gives the value leaves the file's one unread.
    result = Run({"t.csv", "-o", "out.wav", "--harmonic-n", "2", "--duration", "0.01"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST_F(BrimsolRender, NamesResolveBesideTheTableWhereverItIsRunFrom) {
    std::filesystem::create_directories(m_folder.File("tables/sounds"));
    std::filesystem::create_directories(m_folder.File("elsewhere"));
    // BRIMSOL_EXAMPLES_DIR comes from the build. am.wav goes into tables/sounds, which the table
    // names relative to its own folder.
    std::filesystem::copy_file(BRIMSOL_EXAMPLES_DIR "/am.wav",
                               m_folder.File("tables/sounds/am.wav"));
    ToneTable table;
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, "10000");
    table.SetCellText(1, kColAmModulation, "sounds/am.wav");
    m_folder.Write("tables/t.csv", FormatToneTableCsv(table));

    // From the table's own folder, and from a third one.
    const RunResult beside =
        brimsol::Run({"t.csv", "-o", "../beside.wav", "--duration", "0.05"}, [this] {
            // The options are built in a lambda and passed to brimsol::Run directly, since the
            // fixture's Run always runs in the scratch folder.
            RunOptions options;
            options.folder = m_folder.File("tables");
            return options;
        }());
    ASSERT_EQ(beside.exitCode, 0) << beside.err;
    EXPECT_EQ(beside.err, "");
    const RunResult away =
        brimsol::Run({"../tables/t.csv", "-o", "away.wav", "--duration", "0.05"}, [this] {
            RunOptions options;
            options.folder = m_folder.File("elsewhere");
            return options;
        }());
    ASSERT_EQ(away.exitCode, 0) << away.err;
    EXPECT_EQ(away.err, "");
    // Both runs must read the AM source and render the same bytes.
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("elsewhere/away.wav")),
              test::ReadWholeFile(m_folder.File("beside.wav")));
}

// --strict: every kind of warning fails the run with status 3 and leaves the output as it
// was; without it the same run writes the file and exits 0.
struct StrictCase {
    const char* name;
    std::string settings;  // records before the header
    std::string amName;    // the row's AM modulation cell
    std::vector<std::string> options;
    std::string warning;  // the warning line(s) both runs print
};

void PrintTo(const StrictCase& c, std::ostream* os) {
    *os << c.name;
}

class BrimsolRenderStrict : public BrimsolRender, public ::testing::WithParamInterface<StrictCase> {
protected:
    void WriteCase(const StrictCase& c) {
        ToneTable table;
        table.SetCellText(1, kColMainFrequency, "440");
        table.SetCellText(1, kColMainVolume, "10000");
        table.SetCellText(1, kColAmModulation, c.amName);
        m_folder.Write("t.csv", c.settings + FormatToneTableCsv(table));
    }
    // Every run lasts 0.01 s, 960 samples.
    std::vector<std::string> Args(const StrictCase& c, const std::string& out) const {
        std::vector<std::string> args = {"t.csv", "-o", out, "-d", "0.01"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        return args;
    }
};

TEST_P(BrimsolRenderStrict, AWarningFailsWithStatusThreeAndLeavesTheOutputAsItWas) {
    const StrictCase& c = GetParam();
    WriteCase(c);
    m_folder.Write("out.wav", "an existing file");
    std::vector<std::string> args = Args(c, "out.wav");
    args.push_back("--strict");
    const RunResult strict = Run(args);
    EXPECT_EQ(strict.exitCode, 3) << strict.err;
    // Under --strict the warning is followed by one summary line giving the warning count and the
    // output that was not written.
    EXPECT_EQ(strict.err,
              c.warning + "brimsol-render: --strict: 1 warning; out.wav was not written\n");
    EXPECT_EQ(strict.out, "");
    // The existing file keeps its content, and no temporary file remains.
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("out.wav")), "an existing file");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"out.wav", "t.csv"}));

    std::vector<std::string> piped = Args(c, "-");
    piped.push_back("--strict");
    const RunResult toStdout = Run(piped);
    EXPECT_EQ(toStdout.exitCode, 3) << toStdout.err;
    // With --strict and "-o -", standard output must stay empty too.
    EXPECT_EQ(toStdout.out, "") << "no wave file reaches standard output";

    // Without --strict the same warning is printed and the file written: 960 samples after the
    // header.
    const RunResult lenient = Run(Args(c, "out.wav"));
    EXPECT_EQ(lenient.exitCode, 0) << lenient.err;
    EXPECT_EQ(lenient.err, c.warning);
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("out.wav")).size(), kHeaderBytes + 2 * 960);
}

// The warning may come from a source file, from text after a number in an option, or from the same
// in a table setting, where the table's name leads the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrimsolRenderStrict,
    ::testing::Values(
        StrictCase{"a_missing_source",
                   "",
                   "am.wav",
                   {},
                   "brimsol-render: warning: row 1, column \"AM modulation\": cannot read "
                   "\"am.wav\": No such file or directory\n"},
        StrictCase{"ignored_text_in_an_option",
                   "",
                   "",
                   {"--volume-adjust", "1x"},
                   "brimsol-render: warning: --volume-adjust: \"1x\" is read as 1\n"},
        StrictCase{"ignored_text_in_a_setting_of_the_table",
                   "Volume Adjust,1 dB\n",
                   "",
                   {},
                   "brimsol-render: warning: t.csv: Volume Adjust: \"1 dB\" is read as 1\n"}));

TEST_F(BrimsolRender, StrictFailsASourceThatIsNot16BitPcm) {
    const RunResult made = RunShell("sox -n -r 96000 -b 24 s24.wav synth 0.01 sine 440");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // The 24-bit file is the AM source.
    WriteToneCsv("t.csv", "s24.wav");
    const RunResult result = Run({"t.csv", "-o", "out.wav", "-d", "0.01", "--strict"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("is 24-bit PCM; read as 16-bit samples"), std::string::npos)
        << result.err;
    // Only the inputs remain: no out.wav was written.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"s24.wav", "t.csv"}));
}

TEST_F(BrimsolRender, StrictWritesACleanTableAsWithoutIt) {
    WriteToneCsv("t.csv");
    ASSERT_EQ(Run({"t.csv", "-o", "plain.wav", "-d", "0.05"}).exitCode, 0);
    const RunResult strict = Run({"t.csv", "-o", "strict.wav", "-d", "0.05", "--strict"});
    ASSERT_EQ(strict.exitCode, 0) << strict.err;
    EXPECT_EQ(strict.err, "");
    // --strict with no warning changes nothing in the output.
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("strict.wav")),
              test::ReadWholeFile(m_folder.File("plain.wav")));
    const RunResult piped = Run({"t.csv", "-o", "-", "-d", "0.05", "--strict"});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, test::ReadWholeFile(m_folder.File("plain.wav")));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"plain.wav", "strict.wav", "t.csv"}));

    // An unwritable output still fails before the render, with the usual words.
    const RunResult unwritable = Run({"t.csv", "-o", "no/such/out.wav", "--strict"});
    // The status is the 1 of a failed write, not the 3 of --strict.
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(unwritable.err,
              "brimsol-render: Cannot write file no/such/out.wav: No such file or directory\n");
}

TEST_F(BrimsolRender, CheckReportsTheTableWithoutRenderingOrWritingAnything) {
    // The table sets 0.5 s and harmonic 3 and names an AM source that does not exist.
    m_folder.Write("t.csv",
                   "Duration (in seconds),0.5\nMain Freq starts at harmonic N,3\n"
                   "Wave file name,Main Volume,AM modulation\nsine.wav,1,am.wav\n");
    m_folder.Write("out.wav", "an existing file");
    // --check prints a report and writes nothing, even with -o given; the --volume-adjust option
    // shows up in the report.
    const RunResult result = Run({"t.csv", "--check", "-o", "out.wav", "--volume-adjust", "-2"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // 0.5 s at 96000 Hz gives 48000 samples.
    EXPECT_EQ(result.out,
              "samples: 48000\nsample_rate: 96000\nduration: 0.5\nharmonic_n: 3\n"
              "volume_adjust: -2\nwarnings: 1\n");
    EXPECT_EQ(result.err,
              "brimsol-render: warning: row 1, column \"AM modulation\": cannot read \"am.wav\": "
              "No such file or directory\n");
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("out.wav")), "an existing file");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"out.wav", "t.csv"}));

    // With --strict the warning makes the status 3; volume_adjust shows the default 1 when the
    // option is absent.
    const RunResult strict = Run({"t.csv", "--check", "--strict"});
    EXPECT_EQ(strict.exitCode, 3);
    EXPECT_EQ(strict.out,
              "samples: 48000\nsample_rate: 96000\nduration: 0.5\nharmonic_n: 3\n"
              "volume_adjust: 1\nwarnings: 1\n");

    WriteToneCsv("clean.csv");
    const RunResult clean = Run({"clean.csv", "--check", "--strict"});
    EXPECT_EQ(clean.exitCode, 0) << clean.err;
    EXPECT_EQ(clean.err, "");

    // A table that cannot be read is status 2 under --check too.
    const RunResult bad = Run({"missing.csv", "--check"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"clean.csv", "out.wav", "t.csv"}));
}

// Each combination is a usage error, with status 2 and the pointer to --help, and writes nothing.
TEST_F(BrimsolRender, JsonAndCheckRefuseTheCombinationsThatHaveNoReport) {
    WriteToneCsv("t.csv");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"t.csv", "-o", "out.wav", "--json"},
                                               {"t.csv", "--check", "--report"},
                                               {"t.csv", "--check", "--play"},
                                               {"t.csv", "-o", "-", "--report", "--json"}}) {
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 2) << args.back() << ": " << result.err;
        EXPECT_NE(result.err.find("Try 'brimsol-render --help'"), std::string::npos) << result.err;
    }
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"t.csv"});
}

}  // namespace
}  // namespace brimsol
