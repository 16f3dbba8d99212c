// Another party moves a file of its own onto a writer's temporary name at the worst moments:
// just after an unnamed temporary file got its name for the rename, and during a render with a
// named temporary file that is then cancelled. That file is never renamed over the target and
// never removed.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "FaultShim.h"
#include "job/MakeWaveJob.h"
#include "support/FolderNames.h"
#include "support/TempFolder.h"
#include "table/ToneTableCsv.h"

namespace brimsol {
namespace {

using test::FolderNames;

constexpr char kTheirs[] = "their data";

// The name in `folder` that starts with `prefix`; empty when there is none.
std::string NameStartingWith(const std::string& folder, const std::string& prefix) {
    for (const std::string& name : FolderNames(folder)) {
        if (name.rfind(prefix, 0) == 0) return name;
    }
    return {};
}

// Moves a new file of someone else's onto `name` in the folder `folderFd`.
void MoveForeignFileOnto(const test::TempFolder& folder, int folderFd, const char* name) {
    const std::string theirs = folder.Write("theirs", kTheirs);
    ASSERT_EQ(::renameat(AT_FDCWD, theirs.c_str(), folderFd, name), 0);
}

struct NamingCase {
    const char* name;
    // Writes the file at `path`; true when written, else `message` says why.
    bool (*write)(const std::string& path, std::string& message);
};

void PrintTo(const NamingCase& c, std::ostream* os) {
    *os << c.name;
}

bool Render(const std::string& path, std::string& message) {
    const MakeWaveResult result = MakeWaveFile(ToneTable(), MakeWaveSettings{0.01, 1, 1.0}, path);
    message = result.message;
    return result.status == MakeWaveResult::Status::Written;
}

bool SaveTable(const std::string& path, std::string& message) {
    return WriteToneTableCsv(ToneTable(), path, message);
}

class ForeignFileWhenTheTemporaryFileIsNamed : public ::testing::TestWithParam<NamingCase> {
protected:
    void TearDown() override { test::SetAfterLink({}); }
};

TEST_P(ForeignFileWhenTheTemporaryFileIsNamed, IsLeftAsItIsAndTheFailureSaysSo) {
    test::TempFolder folder;
    const std::string path = folder.Write("out.file", "old");
    std::string temporary;
    test::SetAfterLink([&](int folderFd, const char* name) {
        if (std::string(name).rfind(".out.file.brimsol-", 0) != 0 || !temporary.empty()) return;
        temporary = name;
        MoveForeignFileOnto(folder, folderFd, name);
    });
    std::string message;
    EXPECT_FALSE(GetParam().write(path, message));
    test::SetAfterLink({});
    ASSERT_FALSE(temporary.empty()) << "the temporary file never got a name";
    EXPECT_EQ(message, "Cannot write file " + path + ": the temporary file " + temporary +
                           " was replaced by another file while it was written; that file was "
                           "left as it is");
    EXPECT_EQ(test::ReadWholeFile(folder.File(temporary)), kTheirs);
    EXPECT_EQ(test::ReadWholeFile(path), "old");
    EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"out.file", temporary}));
}

INSTANTIATE_TEST_SUITE_P(Writers, ForeignFileWhenTheTemporaryFileIsNamed,
                         ::testing::Values(NamingCase{"render", Render},
                                           NamingCase{"table_save", SaveTable}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ForeignFile, MovedOntoANamedTemporaryFileDuringARenderSurvivesTheCancel) {
    test::TempFolder folder;
    const std::string path = folder.Write("out.wav", "old");
    ToneTable table;
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, "1000");
    std::atomic<bool> cancel{false};
    std::string temporary;
    MakeWaveProgress progress;
    progress.cancel = &cancel;
    progress.report = [&](double) {
        if (!temporary.empty()) return;
        temporary = NameStartingWith(folder.Path().string(), ".out.wav.brimsol-");
        if (temporary.empty()) return;
        const std::string theirs = folder.Write("theirs", kTheirs);
        ASSERT_EQ(::rename(theirs.c_str(), folder.File(temporary).c_str()), 0);
        cancel = true;
    };
    test::SetUnnamedFilesUnsupported(true);
    const MakeWaveResult result =
        MakeWaveFile(table, MakeWaveSettings{5.0, 1, 1.0}, path, progress);
    test::SetUnnamedFilesUnsupported(false);
    ASSERT_FALSE(temporary.empty()) << "no named temporary file was seen";
    EXPECT_EQ(result.status, MakeWaveResult::Status::Cancelled) << result.message;
    EXPECT_EQ(test::ReadWholeFile(folder.File(temporary)), kTheirs);
    EXPECT_EQ(test::ReadWholeFile(path), "old");
    EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"out.wav", temporary}));
}

// Moves the modification time of `path` a minute into the past.
void AgeAMinute(const std::string& path) {
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    timespec times[2] = {info.st_atim, info.st_mtim};
    times[0].tv_sec -= 60;
    times[1].tv_sec -= 60;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// On a file system without extended attributes (nor unnamed files), a killed writer's
// temporary file is told by what its writer puts first: the next write of the same file
// removes it, and a look-alike with other contents stays.
struct LeadingBytesCase {
    const char* name;
    const char* target;
    std::string killedWritersStart;  // how that writer's file began
    bool (*write)(const std::string& path, std::string& message);
};

void PrintTo(const LeadingBytesCase& c, std::ostream* os) {
    *os << c.name;
}

class WithoutExtendedAttributes : public ::testing::TestWithParam<LeadingBytesCase> {
protected:
    void TearDown() override {
        test::SetAttributesUnsupported(false);
        test::SetUnnamedFilesUnsupported(false);
    }
};

TEST_P(WithoutExtendedAttributes, AKilledWritersFileGoesByItsFirstBytesAndALookAlikeStays) {
    const LeadingBytesCase& c = GetParam();
    test::TempFolder folder;
    const std::string path = folder.Write(c.target, "old");
    const std::string stale = std::string(".") + c.target + ".brimsol-Ab12Cd";
    const std::string lookAlike = std::string(".") + c.target + ".brimsol-Zz98Yx";
    folder.Write(stale, c.killedWritersStart + "partial");
    folder.Write(lookAlike, "someone's data");
    AgeAMinute(folder.File(stale));
    AgeAMinute(folder.File(lookAlike));
    test::SetAttributesUnsupported(true);
    test::SetUnnamedFilesUnsupported(true);
    std::string message;
    EXPECT_TRUE(c.write(path, message)) << message;
    EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{c.target, lookAlike}));
    EXPECT_EQ(test::ReadWholeFile(folder.File(lookAlike)), "someone's data");
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WithoutExtendedAttributes,
    ::testing::Values(LeadingBytesCase{"render", "out.wav", std::string("RIFF\0\0\0\0WAVEfmt ", 16),
                                       Render},
                      LeadingBytesCase{"table_save", "t.csv", "Wave file name,", SaveTable}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brimsol
