// Every open, write, seek, fsync, rename, link, unlink, readlink, fstatat and close of a render
// and of a table save failed in turn, one per run, until a run makes no more calls than the
// one failed: to a new file, over a file, through a symbolic link, and with named temporary
// files (a file system without unnamed ones). Each failure is reported naming the file and a
// reason, leaves the folder as it was and an existing file byte for byte as it was, and leaves
// no descriptor open.
#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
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

namespace fs = std::filesystem;

using test::FolderNames;

int OpenDescriptors() {
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
    ::closedir(dir);
    return count;
}

struct SweepCase {
    const char* name;
    bool existing;  // an old file is at the path
    // Writes the file at the path; true on success, else `message` says why.
    std::function<bool(const std::string& path, std::string& message)> write;
    const char* linkTo = nullptr;  // the path is a symbolic link to this file beside it
    bool named = false;            // the file system has no unnamed files
};

void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << c.name;
}

bool Render(const std::string& path, std::string& message) {
    const MakeWaveResult result = MakeWaveFile(ToneTable(), MakeWaveSettings{0.5, 1, 1.0}, path);
    message = result.message;
    return result.status == MakeWaveResult::Status::Written;
}

bool SaveTable(const std::string& path, std::string& message) {
    ToneTable table;
    table.SetRowCount(2000);  // more than one write's worth
    for (int row = 1; row < 2000; ++row) table.SetCellText(row, kColWaveFile, "blank");
    return WriteToneTableCsv(table, path, message);
}

class FaultSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(FaultSweep, EveryFailedCallIsReportedAndLeavesEverythingAsItWas) {
    const SweepCase& c = GetParam();
    test::TempFolder folder;
    const std::string path = folder.File("out.file");
    const std::string old = "the old contents";
    std::string written;  // what a successful run writes
    {
        test::TempFolder scratch;
        std::string message;
        ASSERT_TRUE(c.write(scratch.File("out.file"), message)) << message;
        written = test::ReadWholeFile(scratch.File("out.file"));
    }

    long failures = 0;
    std::set<std::string> failedCalls;  // the functions whose failure was reported
    for (long n = 1;; ++n) {
        SCOPED_TRACE("call " + std::to_string(n) + " fails");
        if (c.linkTo != nullptr) {
            std::error_code ec;
            if (!fs::is_symlink(path, ec)) fs::create_symlink(c.linkTo, path);
            folder.Write(c.linkTo, old);
        } else if (c.existing) {
            folder.Write("out.file", old);
        } else {
            fs::remove(path);
        }
        const std::set<std::string> before = FolderNames(folder.Path());
        const int descriptors = OpenDescriptors();
        std::string message;
        test::SetUnnamedFilesUnsupported(c.named);
        test::ArmFault(n);
        const bool ok = c.write(path, message);
        const long calls = test::DisarmFault();
        test::SetUnnamedFilesUnsupported(false);
        EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor was left open";
        if (calls < n) {
            EXPECT_TRUE(ok) << message;  // nothing failed
            break;
        }
        if (ok) {
            // Failures after the rename cannot undo it: the new file is complete and in place.
            EXPECT_EQ(test::ReadWholeFile(path), written);
            std::set<std::string> after = before;
            after.insert(c.linkTo != nullptr ? c.linkTo : "out.file");
            EXPECT_EQ(FolderNames(folder.Path()), after);
            continue;
        }
        ++failures;
        failedCalls.insert(test::FailedCall());
        const std::string prefix = "Cannot write file " + path + ": ";
        EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
        EXPECT_GT(message.size(), prefix.size()) << "no reason given";
        EXPECT_EQ(FolderNames(folder.Path()), before);
        if (c.existing) {
            EXPECT_EQ(test::ReadWholeFile(path), old);
        }
    }
    EXPECT_GT(failures, 3) << "the sweep reached too few calls";
    // The file reaches the disk before it takes the name, and takes it by a rename.
    EXPECT_TRUE(failedCalls.count("fsync")) << "the file is never flushed to the disk";
    EXPECT_TRUE(failedCalls.count("renameat") || failedCalls.count("rename"));
    EXPECT_TRUE(failedCalls.count("write"));
    RecordProperty("failures", static_cast<int>(failures));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FaultSweep,
    ::testing::Values(SweepCase{"render_over_a_file", true, Render},
                      SweepCase{"render_to_a_new_file", false, Render},
                      SweepCase{"table_save_over_a_file", true, SaveTable},
                      SweepCase{"table_save_to_a_new_file", false, SaveTable},
                      SweepCase{"render_through_a_link", true, Render, "target.file"},
                      SweepCase{"table_save_through_a_link", true, SaveTable, "target.file"},
                      SweepCase{"render_over_a_file_named_temporary", true, Render, nullptr, true},
                      SweepCase{"table_save_to_a_new_file_named_temporary", false, SaveTable,
                                nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brimsol
