// Drives the built brimsol-render as a user's shell would: in a scratch folder, with its
// standard output and error captured, or with standard error on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"
#include "table/ToneTable.h"
#include "table/ToneTableCsv.h"

extern char** environ;

namespace brimsol {
namespace {

constexpr std::size_t kHeaderBytes = 56;

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::filesystem::path folder;                    // current directory of the program
    std::map<std::string, std::string> environment;  // added to ours
    bool stderrOnTerminal = false;
};

std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!extra.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

RunResult Run(const std::vector<std::string>& args, const RunOptions& options) {
    RunResult result;
    const std::string outPath = (options.folder / ".stdout").string();
    const std::string errPath = (options.folder / ".stderr").string();
    std::vector<std::string> argv = {BRIMSOL_RENDER_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = Environment(options.environment);

    int master = -1, slave = -1;
    if (options.stderrOnTerminal && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (options.stderrOnTerminal) {
        posix_spawn_file_actions_adddup2(&actions, slave, 2);
        posix_spawn_file_actions_addclose(&actions, master);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    pid_t pid = 0;
    std::vector<char*> argvPointers = Pointers(argv), envPointers = Pointers(env);
    const int spawned = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                                      envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return result;
    }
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
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = test::ReadWholeFile(outPath);
    if (!options.stderrOnTerminal) result.err = test::ReadWholeFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

class BrimsolRender : public ::testing::Test {
protected:
    RunResult Run(const std::vector<std::string>& args, bool stderrOnTerminal = false,
                  std::map<std::string, std::string> environment = {}) {
        return brimsol::Run(args,
                            RunOptions{m_folder.Path(), std::move(environment), stderrOnTerminal});
    }

    // A table of one audible sine voice, as a CSV file in the scratch folder.
    std::string WriteToneCsv(const std::string& name, const std::string& amName = "") {
        ToneTable table;
        table.SetCellText(1, kColMainFrequency, "440");
        table.SetCellText(1, kColMainVolume, "10000");
        table.SetCellText(1, kColAmModulation, amName);
        return m_folder.Write(name, FormatToneTableCsv(table));
    }

    test::TempFolder m_folder;
};

TEST_F(BrimsolRender, TheTemplateRendersToOneSecondOfSilence) {
    const RunResult printed = Run({"--template"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(printed.out, FormatToneTableCsv(ToneTable()));
    EXPECT_EQ(printed.err, "");
    m_folder.Write("t.csv", printed.out);

    const RunResult rendered = Run({"t.csv", "-o", "t.wav"});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    EXPECT_EQ(rendered.err, "") << "no progress line when standard error is no terminal";
    const std::string wave = test::ReadWholeFile(m_folder.File("t.wav"));
    ASSERT_EQ(wave.size(), kHeaderBytes + 2 * 96000);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(wave.find_first_not_of('\0', kHeaderBytes), std::string::npos);
}

TEST_F(BrimsolRender, TheExampleTableRendersAnAudibleTone) {
    const std::string out = m_folder.File("chord.wav");
    const RunResult result = brimsol::Run({"chord.csv", "-o", out, "--duration", "0.5"},
                                          RunOptions{BRIMSOL_EXAMPLES_DIR, {}, false});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string wave = test::ReadWholeFile(out);
    ASSERT_EQ(wave.size(), kHeaderBytes + 2 * 48000);
    EXPECT_NE(wave.find_first_not_of('\0', kHeaderBytes), std::string::npos);
}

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
    EXPECT_EQ(std::filesystem::exists(m_folder.File("out.wav")), c.exitCode == 0);
}

const std::string kDurationRange =
    "brimsol-render: --duration: Please enter a number between 0.001 and 1000.\n";
const std::string kHarmonicRange =
    "brimsol-render: --harmonic-n: Please enter an integer between 1 and 100.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrimsolRenderOptions,
    ::testing::Values(OptionCase{"duration_at_the_low_end", {"--duration", "0.001"}, 0, ""},
                      OptionCase{"duration_with_text_after", {"--duration", " 0.5s"}, 0, ""},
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
                      OptionCase{
                          "volume_adjust_negative_fraction", {"--volume-adjust", "-.5"}, 0, ""},
                      OptionCase{"volume_adjust_zero", {"--volume-adjust", "0"}, 0, ""},
                      OptionCase{"volume_adjust_not_a_number",
                                 {"--volume-adjust", "abc"},
                                 2,
                                 "brimsol-render: --volume-adjust: Please enter a number.\n"},
                      OptionCase{"the_first_bad_field_is_reported",
                                 {"--harmonic-n", "0", "--duration", "0"},
                                 2,
                                 kDurationRange},
                      OptionCase{"quiet", {"--quiet"}, 0, ""},
                      OptionCase{"unknown_option", {"--bogus"}, 2, "*"},
                      OptionCase{"missing_value", {"--duration"}, 2, "*"},
                      OptionCase{"template_with_a_table", {"--template"}, 2, "*"}));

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
    EXPECT_EQ(Run({}).exitCode, 2);
    const RunResult noOutput = Run({"t.csv"});
    EXPECT_EQ(noOutput.exitCode, 2);
    EXPECT_NE(noOutput.err.find("brimsol-render: "), std::string::npos) << noOutput.err;
    const RunResult help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--duration"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--template"), std::string::npos) << help.out;
}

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
                      TableCase{"missing_source_file",
                                "Wave file name,Main Volume,AM modulation\nsine.wav,1,am.wav\n",
                                "2: row 1, column \"AM modulation\": \"am.wav\" is not accepted "
                                "(expected \"blank\", \"sine.wav\" or "
                                "the name of an existing file)"},
                      TableCase{"bad_header", "Wave file name,Volume\n",
                                "1: header column 2 is \"Volume\"; expected \"Main Volume\""},
                      TableCase{"long_record", "Wave file name\nsine.wav,1\n",
                                "2: row 1 has 2 cells, more than the 1 columns of the header"},
                      TableCase{"unterminated_quote", "Wave file name\n\"sine.wav\n",
                                "2: a quoted field that is never closed"},
                      TableCase{"empty_file", "",
                                "1: the file is empty; it must begin with the header record"}));

TEST_F(BrimsolRender, AnUnreadableTableExitsTwo) {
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
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "brimsol-render: Cannot write file " + out + ": No such file or directory\n");

    std::filesystem::create_directory(m_folder.File("folder"));
    const RunResult folder = Run({"t.csv", "-o", "folder"});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.err, "brimsol-render: Cannot write file folder: Is a directory\n");
}

TEST_F(BrimsolRender, AnExistingOutputFileIsReplaced) {
    WriteToneCsv("t.csv");
    m_folder.Write("out.wav", "old");
    ASSERT_EQ(Run({"t.csv", "-o", "out.wav", "--duration", "0.01"}).exitCode, 0);
    EXPECT_EQ(test::ReadWholeFile(m_folder.File("out.wav")).size(), kHeaderBytes + 2 * 960);
}

TEST_F(BrimsolRender, SourcesThatGiveNoSamplesAreWarnedAboutWithoutChangingTheExitStatus) {
    m_folder.Write("notes.txt", "not a wave file");
    ToneTable table;
    table.SetRowCount(3);
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, "1000");
    table.SetCellText(1, kColAmModulation, "sine.wav");
    table.SetCellText(2, kColWaveFile, "notes.txt");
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
    EXPECT_NE(terminal.err.find("\rRendering: "), std::string::npos) << terminal.err;
    EXPECT_NE(terminal.err.find("Rendering: 100%"), std::string::npos) << terminal.err;

    const RunResult quiet = Run({"t.csv", "-o", "b.wav", "--duration", "0.5", "--quiet"}, true);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");

    const RunResult file = Run({"t.csv", "-o", "c.wav", "--duration", "0.5"});
    EXPECT_EQ(file.exitCode, 0);
    EXPECT_EQ(file.err, "");
}

TEST_F(BrimsolRender, PlayWaitsUntilTheFileHasPlayedOnTheAudioDevice) {
    WriteToneCsv("t.csv");
    const std::string played = m_folder.File("device.raw");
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
    EXPECT_EQ(at % 2, 0u);
    EXPECT_EQ(device.substr(0, at).find_first_not_of('\0'), std::string::npos);
    EXPECT_EQ(device.substr(at + samples.size()).find_first_not_of('\0'), std::string::npos);
}

TEST_F(BrimsolRender, PlayWithoutAnAudioDeviceWarnsAndStillSucceeds) {
    WriteToneCsv("t.csv");
    const RunResult result = Run({"t.csv", "-o", "out.wav", "--duration", "0.01", "--play"}, false,
                                 {{"SDL_AUDIODRIVER", "no-such-driver"}});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(m_folder.File("out.wav")));
    EXPECT_NE(result.err.find("brimsol-render: warning: cannot play out.wav: "), std::string::npos)
        << result.err;
}

}  // namespace
}  // namespace brimsol
