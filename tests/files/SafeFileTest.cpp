// The one way files are replaced: what the replaced file keeps (contents until the commit,
// mode, owner, other links), what is left behind when a run dies, and what a second user who
// may write the folder can and cannot make the writer do.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "files/SafeFile.h"
#include "job/MakeWaveJob.h"
#include "support/FolderNames.h"
#include "support/TempFolder.h"
#include "table/ToneTableCsv.h"

namespace brimsol {
namespace {

namespace fs = std::filesystem;

using test::FolderNames;

mode_t CurrentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Replaces `path` with `contents` through the class, as every writer does.
bool Replace(const std::string& path, const std::string& contents, SafeFileOptions options,
             std::string& error) {
    SafeFileReplacement replacement(path, options);
    return replacement.Create(error) &&
           replacement.Write(contents.data(), contents.size(), error) && replacement.Commit(error);
}

// Both kinds of temporary file: without a name where the file system has them, and named.
class SafeFileKinds : public ::testing::TestWithParam<bool> {
protected:
    SafeFileOptions Options() const {
        SafeFileOptions options;
        options.unnamedTemporary = GetParam();
        return options;
    }
    test::TempFolder m_folder;
};

INSTANTIATE_TEST_SUITE_P(Temporary, SafeFileKinds, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

struct ModeCase {
    const char* name;
    mode_t mode;  // of the existing file; 0: no file before
};

TEST_P(SafeFileKinds, AReplacedFileKeepsItsModeAndANewFileGetsTheUsualOne) {
    for (const ModeCase c :
         {ModeCase{"private", 0600}, ModeCase{"group readable", 0640}, ModeCase{"executable", 0755},
          ModeCase{"read only for others", 0604}, ModeCase{"new", 0}}) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.File(std::string(c.name) + ".csv");
        if (c.mode != 0) {
            m_folder.Write(std::string(c.name) + ".csv", "old");
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        }
        std::string error;
        ASSERT_TRUE(Replace(path, "new contents", Options(), error)) << error;
        EXPECT_EQ(test::ReadWholeFile(path), "new contents");
        const mode_t expected = c.mode != 0 ? c.mode : (0666 & ~CurrentUmask());
        EXPECT_EQ(StatOf(path).st_mode & 07777, expected);
    }
}

TEST_P(SafeFileKinds, TheFinishedFileCarriesNoMarkOfATemporaryFile) {
    const std::string path = m_folder.File("out.csv");
    std::string error;
    ASSERT_TRUE(Replace(path, "contents", Options(), error)) << error;
    char value[16];
    EXPECT_LT(::getxattr(path.c_str(), "user.brimsol.temporary", value, sizeof value), 0);
    EXPECT_TRUE(errno == ENODATA || errno == ENOTSUP) << std::strerror(errno);
}

TEST_P(SafeFileKinds, AReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const std::string path = m_folder.Write("theirs.wav", "old");
    ASSERT_EQ(::chown(path.c_str(), 4242, 4343), 0);
    std::string error;
    ASSERT_TRUE(Replace(path, "new", Options(), error)) << error;
    EXPECT_EQ(StatOf(path).st_uid, 4242u);
    EXPECT_EQ(StatOf(path).st_gid, 4343u);
}

TEST_P(SafeFileKinds, AFileWithOtherHardLinksIsRefusedUnlessAllowedAndTheLinksStaySeparate) {
    const std::string path = m_folder.Write("linked.csv", "old");
    const std::string other = m_folder.File("other-name.csv");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    const std::set<std::string> before = FolderNames(m_folder.Path());

    std::string error;
    EXPECT_FALSE(Replace(path, "new", Options(), error));
    EXPECT_EQ(error, "the file has 1 other hard link, which replacing it would separate from it");
    EXPECT_EQ(test::ReadWholeFile(path), "old");
    EXPECT_EQ(StatOf(path).st_nlink, 2u);
    EXPECT_EQ(FolderNames(m_folder.Path()), before);

    SafeFileOptions allowed = Options();
    allowed.replaceLinkedFile = true;
    ASSERT_TRUE(Replace(path, "new", allowed, error)) << error;
    EXPECT_EQ(test::ReadWholeFile(path), "new");
    EXPECT_EQ(test::ReadWholeFile(other), "old");
    EXPECT_EQ(FolderNames(m_folder.Path()), before);
}

// The writers of the program pass the choice about linked files through to the replacement.
struct LinkedWriterCase {
    const char* name;
    // Writes the file at `path`, replacing a linked file only when `replaceLinked`.
    bool (*write)(const std::string& path, bool replaceLinked, std::string& error);
};

void PrintTo(const LinkedWriterCase& c, std::ostream* os) {
    *os << c.name;
}

bool RenderLinked(const std::string& path, bool replaceLinked, std::string& error) {
    ToneTable table;
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, "1000");
    MakeWaveSettings settings{0.01, 1, 1.0};
    settings.replaceLinkedFile = replaceLinked;
    const MakeWaveResult result = MakeWaveFile(table, settings, path);
    error = result.message;
    return result.status == MakeWaveResult::Status::Written;
}

bool SaveTableLinked(const std::string& path, bool replaceLinked, std::string& error) {
    SafeFileOptions options;
    options.replaceLinkedFile = replaceLinked;
    return WriteToneTableCsv(ToneTable(), TableSettings{}, path, error, options);
}

class LinkedWriters : public ::testing::TestWithParam<LinkedWriterCase> {};

TEST_P(LinkedWriters, RefuseALinkedFileByDefaultAndReplaceItWhenAskedLeavingTheOtherLinkAsItWas) {
    test::TempFolder folder;
    const std::string path = folder.Write("linked.out", "old");
    const std::string other = folder.File("other.out");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    EXPECT_EQ(OtherHardLinks(path), 1u);

    std::string error;
    EXPECT_FALSE(GetParam().write(path, false, error));
    EXPECT_EQ(error, "Cannot write file " + path +
                         ": the file has 1 other hard link, which replacing it would separate "
                         "from it");
    EXPECT_EQ(test::ReadWholeFile(path), "old");
    EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"linked.out", "other.out"}));

    ASSERT_TRUE(GetParam().write(path, true, error)) << error;
    EXPECT_NE(test::ReadWholeFile(path), "old");
    EXPECT_EQ(test::ReadWholeFile(other), "old");
    EXPECT_EQ(OtherHardLinks(path), 0u);
    EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"linked.out", "other.out"}));
}

INSTANTIATE_TEST_SUITE_P(Writers, LinkedWriters,
                         ::testing::Values(LinkedWriterCase{"render", RenderLinked},
                                           LinkedWriterCase{"table_save", SaveTableLinked}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SafeFile, OtherHardLinksCountsTheLinksOfTheFileASymbolicLinkNamesAndNothingElse) {
    test::TempFolder folder;
    const std::string path = folder.Write("file", "x");
    EXPECT_EQ(OtherHardLinks(path), 0u);
    ASSERT_EQ(::link(path.c_str(), folder.File("second").c_str()), 0);
    ASSERT_EQ(::link(path.c_str(), folder.File("third").c_str()), 0);
    ASSERT_EQ(::symlink("file", folder.File("symbolic").c_str()), 0);
    EXPECT_EQ(OtherHardLinks(path), 2u);
    EXPECT_EQ(OtherHardLinks(folder.File("symbolic")), 2u);
    EXPECT_EQ(OtherHardLinks(folder.File("missing")), 0u);
    EXPECT_EQ(OtherHardLinks(folder.Path().string()), 0u);  // a folder is not a file to replace
}

TEST_P(SafeFileKinds, NothingIsLeftInTheFolderWhenTheReplacementIsDropped) {
    const std::string path = m_folder.Write("keep.csv", "old");
    {
        SafeFileReplacement replacement(path, Options());
        std::string error;
        ASSERT_TRUE(replacement.Create(error)) << error;
        ASSERT_TRUE(replacement.Write("partial", 7, error)) << error;
    }
    EXPECT_EQ(FolderNames(m_folder.Path()), std::set<std::string>{"keep.csv"});
    EXPECT_EQ(test::ReadWholeFile(path), "old");
}

TEST(SafeFile, AnExistingFileThatMayNotBeWrittenIsRefusedWithTheReason) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
    test::TempFolder folder;
    const std::string path = folder.Write("read-only.csv", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::string error;
    EXPECT_FALSE(Replace(path, "new", {}, error));
    EXPECT_EQ(error, "Permission denied");
    EXPECT_EQ(test::ReadWholeFile(path), "old");
}

TEST(SafeFile, SameFileSeesOneFileThroughEveryPath) {
    test::TempFolder folder;
    const std::string path = folder.Write("t.csv", "x");
    fs::create_directory(folder.File("sub"));
    fs::create_symlink(path, folder.File("sub/link.csv"));
    ASSERT_EQ(::link(path.c_str(), folder.File("hard.csv").c_str()), 0);
    EXPECT_TRUE(SameFile(path, folder.File("sub/../t.csv")));
    EXPECT_TRUE(SameFile(path, folder.File("sub/link.csv")));
    EXPECT_TRUE(SameFile(path, folder.File("hard.csv")));
    folder.Write("u.csv", "x");
    EXPECT_FALSE(SameFile(path, folder.File("u.csv")));
    EXPECT_FALSE(SameFile(path, folder.File("missing.csv")));
}

// A second user who may write the folder swaps every temporary name it sees for a symbolic
// link to a private file elsewhere, as fast as it can, while files are replaced again and
// again. The private file must never be written, truncated or made readable.
class SymlinkRace : public ::testing::TestWithParam<const char*> {};

TEST_P(SymlinkRace, SwappingTheTemporaryNameForALinkNeverWritesThroughIt) {
    const std::string writer = GetParam();
    test::TempFolder folder;
    test::TempFolder elsewhere;
    const std::string victim = elsewhere.Write("secret", "private contents");
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const std::string target = folder.File("out.wav");

    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread attacker([&] {
        int serial = 0;
        while (!stop.load()) {
            DIR* dir = ::opendir(folder.Path().c_str());
            if (dir == nullptr) continue;
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name.rfind(".out.wav.", 0) != 0) continue;
                const std::string link = folder.File("link" + std::to_string(serial++));
                if (::symlink(victim.c_str(), link.c_str()) != 0) continue;
                if (::rename(link.c_str(), folder.File(name).c_str()) == 0) ++swaps;
                ::unlink(link.c_str());
            }
            ::closedir(dir);
        }
    });

    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        if (writer == "table") {
            std::string error;
            WriteToneTableCsv(ToneTable(), target, error);
        } else if (writer == "named temporary") {
            SafeFileOptions options;
            options.unnamedTemporary = false;
            std::string error;
            Replace(target, std::string(4096, 'x'), options, error);
        } else {
            MakeWaveFile(ToneTable(), MakeWaveSettings{0.01, 1, 1.0}, target);
        }
        // Whatever the writer did, a link at the target is the attacker's, not a written file.
        std::error_code ec;
        if (fs::is_symlink(target, ec)) fs::remove(target, ec);
    }
    stop.store(true);
    attacker.join();

    EXPECT_EQ(test::ReadWholeFile(victim), "private contents");
    EXPECT_EQ(StatOf(victim).st_mode & 07777, 0600u);
    RecordProperty("swaps", swaps.load());
}

INSTANTIATE_TEST_SUITE_P(Writers, SymlinkRace,
                         ::testing::Values("table", "render", "named temporary"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// Runs `work` in a child process and kills it (SIGKILL) once it has written a byte to the
// descriptor `work` is given, its sign that it is where it should die. The child's wait
// status; nothing when it ended without giving the sign.
std::optional<int> KillWhenReady(const std::function<void(int ready)>& work) {
    int ready[2];
    if (::pipe(ready) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(ready[0]);
        work(ready[1]);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool reached = ::read(ready[0], &byte, 1) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    if (!reached) return std::nullopt;
    return status;
}

void SignalReady(int ready) {
    const char byte = 1;
    (void)!::write(ready, &byte, 1);
}

// Killed while it renders, a run leaves nothing in the folder: the temporary file has no name.
TEST(SafeFile, AKilledRenderLeavesNothingInTheFolder) {
    test::TempFolder folder;
    const std::string path = folder.Write("keep.wav", "old");
    const std::optional<int> status = KillWhenReady([&path](int ready) {
        MakeWaveProgress progress;
        progress.report = [ready](double) { SignalReady(ready); };  // the output is open
        ToneTable table;
        table.SetCellText(1, kColMainFrequency, "440");
        table.SetCellText(1, kColMainVolume, "1000");
        MakeWaveFile(table, MakeWaveSettings{1000.0, 1, 1.0}, path, progress);
    });
    ASSERT_TRUE(status.has_value()) << "the render never began";
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{"keep.wav"});
    EXPECT_EQ(test::ReadWholeFile(path), "old");
}

// Moves the modification time of `path` (not through a link) `seconds` into the past.
void Age(const std::string& path, int seconds) {
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    timespec times[2] = {info.st_atim, info.st_mtim};
    times[0].tv_sec -= seconds;
    times[1].tv_sec -= seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Where the file system has no unnamed files, a writer killed while it writes leaves its named
// temporary file behind; the next replacement of the same file removes it, and nothing else.
TEST(SafeFile, AKilledWritersTemporaryFileIsRemovedByTheNextReplacementOfTheSameFile) {
    test::TempFolder folder;
    const std::string path = folder.Write("keep.wav", "old");
    SafeFileOptions named;
    named.unnamedTemporary = false;
    const std::optional<int> status = KillWhenReady([&path, &named](int ready) {
        SafeFileReplacement replacement(path, named);
        std::string error;
        if (replacement.Create(error) && replacement.Write("partial", 7, error)) {
            SignalReady(ready);
            ::pause();
        }
    });
    ASSERT_TRUE(status.has_value()) << "the writer never began";
    std::set<std::string> left = FolderNames(folder.Path());
    ASSERT_EQ(left.size(), 2u);
    left.erase("keep.wav");
    const std::string stale = *left.begin();
    EXPECT_EQ(stale.rfind(".keep.wav.brimsol-", 0), 0u) << stale;

    // Just left, it is not yet taken for stale: it could be a writer's that has not locked it.
    std::string error;
    ASSERT_TRUE(Replace(path, "new", named, error)) << error;
    EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"keep.wav", stale}));

    Age(folder.File(stale), 60);
    ASSERT_TRUE(Replace(path, "newer", named, error)) << error;
    EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{"keep.wav"});
    EXPECT_EQ(test::ReadWholeFile(path), "newer");
}

// What the clean-up leaves alone, each made to look old: anything it cannot be sure of.
struct KeptCase {
    const char* name;
    // Makes the entry `entry` in `folder`; returns false when the case cannot be set up here.
    bool (*make)(const test::TempFolder& folder, const std::string& entry);
    const char* entry;
};

void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.name;
}

bool MakePlainFile(const test::TempFolder& folder, const std::string& entry) {
    folder.Write(entry, "someone's data");
    return true;
}

bool MakeLinkedFile(const test::TempFolder& folder, const std::string& entry) {
    folder.Write(entry, "someone's data");
    return ::link(folder.File(entry).c_str(), folder.File("second-name").c_str()) == 0;
}

bool MakeSymbolicLink(const test::TempFolder& folder, const std::string& entry) {
    folder.Write("pointed-at", "someone's data");
    return ::symlink("pointed-at", folder.File(entry).c_str()) == 0;
}

bool MakeOthersFile(const test::TempFolder& folder, const std::string& entry) {
    if (::geteuid() != 0) return false;
    folder.Write(entry, "someone's data");
    return ::chown(folder.File(entry).c_str(), 4242, 4242) == 0;
}

// The mark that this program's writers give their temporary files where the file system
// keeps extended attributes.
bool MarkAsThisProgramsTemporary(const std::string& path) {
    return ::setxattr(path.c_str(), "user.brimsol.temporary", "brimsol", 7, 0) == 0;
}

bool MakeUnmarkedLookAlike(const test::TempFolder& folder, const std::string& entry) {
    folder.Write(entry, "someone's data");
    return true;
}

bool MakeUnmarkedLookAlikeThatBeginsLikeAWaveFile(const test::TempFolder& folder,
                                                  const std::string& entry) {
    folder.Write(entry, std::string("RIFF\0\0\0\0WAVEfmt ", 16) + "someone's data");
    return true;
}

// Another process that holds a POSIX lock (lockf) on a file, until the test ends.
pid_t g_lockHolder = -1;

bool MakeMarkedFileUnderAPosixLock(const test::TempFolder& folder, const std::string& entry) {
    const std::string path = folder.Write(entry, "someone's data");
    if (!MarkAsThisProgramsTemporary(path)) return false;
    int ready[2];
    if (::pipe(ready) != 0) return false;
    g_lockHolder = ::fork();
    if (g_lockHolder < 0) return false;
    if (g_lockHolder == 0) {
        const int fd = ::open(path.c_str(), O_RDWR);
        const char byte = fd >= 0 && ::lockf(fd, F_LOCK, 0) == 0 ? 1 : 0;
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    const bool locked = ::read(ready[0], &byte, 1) == 1 && byte == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    return locked;
}

class StaleTemporaries : public ::testing::TestWithParam<KeptCase> {
protected:
    void TearDown() override {
        if (g_lockHolder > 0) {
            ::kill(g_lockHolder, SIGKILL);
            ::waitpid(g_lockHolder, nullptr, 0);
        }
        g_lockHolder = -1;
    }
};

TEST_P(StaleTemporaries, AreRemovedOnlyWhenCertainlyThisProgramsOwnForTheSameFile) {
    const KeptCase& c = GetParam();
    test::TempFolder folder;
    const std::string path = folder.Write("keep.wav", "old");
    if (!c.make(folder, c.entry)) GTEST_SKIP() << "cannot be set up here";
    Age(folder.File(c.entry), 60);
    const std::set<std::string> before = FolderNames(folder.Path());
    const std::string contents = test::ReadWholeFile(folder.File(c.entry));
    SafeFileOptions named;
    named.unnamedTemporary = false;
    std::string error;
    ASSERT_TRUE(Replace(path, "new", named, error)) << error;
    EXPECT_EQ(FolderNames(folder.Path()), before);
    if (std::string(c.name) != "symbolic_link") {
        EXPECT_EQ(test::ReadWholeFile(folder.File(c.entry)), contents);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kept, StaleTemporaries,
    ::testing::Values(
        KeptCase{"another_files_temporary", MakePlainFile, ".other.wav.brimsol-Ab12Cd"},
        KeptCase{"another_programs_pattern", MakePlainFile, ".keep.wav.Ab12Cd"},
        KeptCase{"a_longer_name", MakePlainFile, ".keep.wav.brimsol-Ab12Cd.bak"},
        KeptCase{"a_file_with_another_link", MakeLinkedFile, ".keep.wav.brimsol-Ab12Cd"},
        KeptCase{"symbolic_link", MakeSymbolicLink, ".keep.wav.brimsol-Ab12Cd"},
        KeptCase{"another_users_file", MakeOthersFile, ".keep.wav.brimsol-Ab12Cd"},
        KeptCase{"an_unmarked_look_alike", MakeUnmarkedLookAlike, ".keep.wav.brimsol-Ab12Cd"},
        KeptCase{"an_unmarked_look_alike_that_begins_like_an_unfinished_wave_file",
                 MakeUnmarkedLookAlikeThatBeginsLikeAWaveFile, ".keep.wav.brimsol-Ab12Cd"},
        KeptCase{"a_marked_file_under_another_processes_posix_lock", MakeMarkedFileUnderAPosixLock,
                 ".keep.wav.brimsol-Ab12Cd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafeFile, ALiveWritersTemporaryFileIsNeverRemovedHoweverOld) {
    test::TempFolder folder;
    const std::string path = folder.Write("keep.wav", "old");
    SafeFileOptions named;
    named.unnamedTemporary = false;
    SafeFileReplacement slow(path, named);
    std::string error;
    ASSERT_TRUE(slow.Create(error)) << error;
    ASSERT_TRUE(slow.Write("slow", 4, error)) << error;
    Age(folder.File(slow.TemporaryName()), 3600);  // an hour-long render, say

    ASSERT_TRUE(Replace(path, "quick", named, error)) << error;
    EXPECT_EQ(FolderNames(folder.Path()),
              (std::set<std::string>{"keep.wav", slow.TemporaryName()}));
    ASSERT_TRUE(slow.Commit(error)) << error;
    EXPECT_EQ(test::ReadWholeFile(path), "slow");
    EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{"keep.wav"});
}

// Another party moves a file of its own onto the temporary name while the file is written:
// the writer notices, says so, and neither renames nor removes that file, whether it goes on
// to commit or is cancelled.
struct ForeignCase {
    const char* name;
    bool commit;  // else the replacement is dropped, as a cancel drops it
};

void PrintTo(const ForeignCase& c, std::ostream* os) {
    *os << c.name;
}

class ForeignFileOnTheTemporaryName : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignFileOnTheTemporaryName, SurvivesAndTheTargetKeepsItsContents) {
    test::TempFolder folder;
    const std::string path = folder.Write("keep.wav", "old");
    SafeFileOptions named;
    named.unnamedTemporary = false;
    SafeFileReplacement replacement(path, named);
    std::string error;
    ASSERT_TRUE(replacement.Create(error)) << error;
    ASSERT_TRUE(replacement.Write("ours", 4, error)) << error;
    const std::string temporary = replacement.TemporaryName();
    const std::string foreign = folder.Write("theirs", "their data");
    ASSERT_EQ(::rename(foreign.c_str(), folder.File(temporary).c_str()), 0);

    if (GetParam().commit) {
        EXPECT_FALSE(replacement.Commit(error));
        EXPECT_EQ(error, "the temporary file " + temporary +
                             " was replaced by another file while it was written; that file "
                             "was left as it is");
    } else {
        replacement.Discard();
    }
    EXPECT_EQ(test::ReadWholeFile(folder.File(temporary)), "their data");
    EXPECT_EQ(test::ReadWholeFile(path), "old");
    EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"keep.wav", temporary}));
}

INSTANTIATE_TEST_SUITE_P(Writer, ForeignFileOnTheTemporaryName,
                         ::testing::Values(ForeignCase{"detected_at_the_commit", true},
                                           ForeignCase{"after_a_cancel", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Symbolic links at the output or on its way, planted by a second user: a link that the
// kernel's protected_symlinks rule would refuse is refused with the reason, and the file it
// points at stays as it was; every other link is followed as before.
constexpr uid_t kOtherUser = 12345;

// Makes the link `link` -> `target` as the second user, in a child process. False when this
// process may not change to that user.
bool SymlinkAsOtherUser(const std::string& target, const std::string& link) {
    if (::geteuid() != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 &&
                        ::setuid(kOtherUser) == 0 && ::symlink(target.c_str(), link.c_str()) == 0;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct LinkCase {
    const char* name;
    mode_t folderMode;    // of the folder that holds the link
    bool folderIsTheirs;  // that folder belongs to the second user
    bool linkIsTheirs;    // else the link is this user's own
    bool linkIsAFolder;   // the link stands for the output's folder, not the output
    bool followed;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

// A fixture that also lets the second user into the scratch folders.
class LinksInSharedFolders : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link as another user here";
        ::chmod(m_folder.Path().c_str(), 0755);
        m_shared = m_folder.File("shared");
        ASSERT_EQ(::mkdir(m_shared.c_str(), 0755), 0);
        // Writable by everyone while the link is planted; the case's mode comes after.
        ASSERT_EQ(::chmod(m_shared.c_str(), 01777), 0);
        if (GetParam().folderIsTheirs) {
            ASSERT_EQ(::chown(m_shared.c_str(), kOtherUser, kOtherUser), 0);
        }
        m_private = m_folder.File("private");
        ASSERT_EQ(::mkdir(m_private.c_str(), 0755), 0);
        m_victim = m_folder.Write("private/victim.wav", "the victim's data");
    }

    // The path that the writer is asked to replace, after the link is made as the case says.
    std::string PlantLink() {
        const LinkCase& c = GetParam();
        const std::string link = m_shared + (c.linkIsAFolder ? "/folder" : "/out.wav");
        const std::string target = c.linkIsAFolder ? m_private : m_victim;
        if (c.linkIsTheirs) {
            if (!SymlinkAsOtherUser(target, link)) return {};
        } else if (::symlink(target.c_str(), link.c_str()) != 0) {
            return {};
        }
        if (::chmod(m_shared.c_str(), c.folderMode) != 0) return {};
        m_link = link;
        m_linkTarget = target;
        return c.linkIsAFolder ? link + "/victim.wav" : link;
    }

    void ExpectOutcome(bool written, const std::string& message, const std::string& path) {
        const LinkCase& c = GetParam();
        std::error_code ec;
        EXPECT_TRUE(fs::is_symlink(m_link, ec)) << "the link itself is never replaced";
        EXPECT_EQ(fs::read_symlink(m_link, ec).string(), m_linkTarget);
        if (c.followed) {
            EXPECT_TRUE(written) << message;
            EXPECT_NE(test::ReadWholeFile(m_victim), "the victim's data");
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(message, "Cannot write file " + path + ": the symbolic link " + m_link +
                                   " in the shared folder " + m_shared +
                                   " belongs to another user and is not followed");
            EXPECT_EQ(test::ReadWholeFile(m_victim), "the victim's data");
        }
        EXPECT_EQ(FolderNames(m_private), std::set<std::string>{"victim.wav"});
    }

    test::TempFolder m_folder;
    std::string m_shared, m_private, m_victim, m_link, m_linkTarget;
};

TEST_P(LinksInSharedFolders, ARenderFollowsOnlyTheLinksThatTheKernelsRuleAllows) {
    const std::string path = PlantLink();
    if (path.empty()) GTEST_SKIP() << "cannot make a link as user " << kOtherUser << " here";
    ToneTable table;
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, "1000");
    const MakeWaveResult result = MakeWaveFile(table, MakeWaveSettings{0.01, 1, 1.0}, path);
    ExpectOutcome(result.status == MakeWaveResult::Status::Written, result.message, path);
}

TEST_P(LinksInSharedFolders, ATableSaveFollowsOnlyTheLinksThatTheKernelsRuleAllows) {
    const std::string path = PlantLink();
    if (path.empty()) GTEST_SKIP() << "cannot make a link as user " << kOtherUser << " here";
    std::string error;
    const bool written = WriteToneTableCsv(ToneTable(), path, error);
    ExpectOutcome(written, error, path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinksInSharedFolders,
    ::testing::Values(
        LinkCase{"another_users_link_in_a_sticky_folder_is_refused", 01777, false, true, false,
                 false},
        LinkCase{"another_users_link_to_the_folder_in_a_sticky_folder_is_refused", 01777, false,
                 true, true, false},
        LinkCase{"ones_own_link_in_a_sticky_folder_is_followed", 01777, false, false, false, true},
        LinkCase{"the_folder_owners_link_in_its_sticky_folder_is_followed", 01777, true, true,
                 false, true},
        LinkCase{"another_users_link_in_a_folder_without_the_sticky_bit_is_followed", 0777, false,
                 true, false, true},
        LinkCase{"another_users_link_in_a_sticky_folder_others_cannot_write_is_followed", 01775,
                 false, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafeFile, ALinkAtTheTargetIsFollowedAndTheFileLandsInItsTargetsFolder) {
    test::TempFolder folder;
    fs::create_directory(folder.File("real"));
    folder.Write("real/out.wav", "old");
    fs::create_directory_symlink("real", folder.File("via"));
    fs::create_symlink("via/out.wav", folder.File("out.wav"));
    SafeFileReplacement replacement(folder.File("out.wav"));
    std::string error;
    ASSERT_TRUE(replacement.Create(error)) << error;
    EXPECT_EQ(replacement.TargetPath(), fs::canonical(folder.File("real")).string() + "/out.wav");
    ASSERT_TRUE(replacement.Write("new", 3, error)) << error;
    ASSERT_TRUE(replacement.Commit(error)) << error;
    EXPECT_EQ(test::ReadWholeFile(folder.File("real/out.wav")), "new");
    EXPECT_TRUE(fs::is_symlink(folder.File("out.wav")));
}

TEST(SafeFile, ALoopOfLinksAndANameThatIsAFolderAreRefusedWithTheSystemsReason) {
    test::TempFolder folder;
    fs::create_symlink("b", folder.File("a"));
    fs::create_symlink("a", folder.File("b"));
    fs::create_symlink(".", folder.File("here"));
    for (const auto& [name, reason] :
         {std::pair<std::string, std::string>{"a", "Too many levels of symbolic links"},
          {"here", "Is a directory"},
          {"a/x.wav", "Too many levels of symbolic links"},
          {"missing/x.wav", "No such file or directory"}}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(Replace(folder.File(name), "new", {}, error));
        EXPECT_EQ(error, reason);
    }
    EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"a", "b", "here"}));
}

}  // namespace
}  // namespace brimsol
