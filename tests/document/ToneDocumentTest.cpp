// The table file as a document: its settings turned into render settings in one place, its
// file read and written, and the file's identity, which tells a change by another program
// and an output that would overwrite the table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/ToneDocument.h"
#include "support/TempFolder.h"

namespace brimsol {
namespace {

// The header row names four columns; Table() and several tests put settings lines before it and
// table rows after it.
const std::string kHeader = "Wave file name,Main Volume,AM modulation,FM modulation\n";

// One case of the parameterized settings test: `held` is what the document stores (duration,
// harmonic N, volume adjust, play wave file), `overrides` replace single texts (duration, harmonic
// N, volume adjust), and the remaining fields are the expected check results.
struct SettingsCase {
    const char* name;
    TableSettings held;
    SettingOverrides overrides;
    bool ok;
    double duration;
    std::int32_t harmonicN;
    double volumeAdjust;
    std::string firstError;  // "" when none
    // Only compared when firstError is not empty, so cases without an error leave it false.
    bool errorFromOverride;
    // Compared in every case, including the failing ones.
    int warningCount;
};

// Makes gtest print a failing case by its name rather than as a dump of its bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class DocumentSettings : public ::testing::TestWithParam<SettingsCase> {};

// The expected settings are compared even when the check fails, so the failing cases also pin what
// the settings hold then: the start-up values 1.0, 1 and 1.0.
TEST_P(DocumentSettings, TurnsTheTextsIntoRenderSettingsInOnePlace) {
    const SettingsCase& c = GetParam();
    ToneDocument document;
    document.SetSettings(c.held);
    const SettingsCheck check = document.CheckedSettings(c.overrides);
    EXPECT_EQ(check.ok, c.ok);
    EXPECT_EQ(check.settings.duration, c.duration);
    EXPECT_EQ(check.settings.harmonicN, c.harmonicN);
    EXPECT_EQ(check.settings.volumeAdjust, c.volumeAdjust);
    if (c.firstError.empty()) {
        EXPECT_TRUE(check.errors.empty());
    } else {
        // ASSERT rather than EXPECT, so that front() is never reached on an empty error list.
        ASSERT_FALSE(check.errors.empty());
        EXPECT_EQ(check.errors.front().message, c.firstError);
        EXPECT_EQ(check.errors.front().fromOverride, c.errorFromOverride);
    }
    EXPECT_EQ(static_cast<int>(check.warnings.size()), c.warningCount);
}

// Worked example, third case: the override "5" replaces the held "2", giving a duration of 5.0.
// The held "3" has no override and gives harmonic N 3. The override "0" gives a volume adjust of
// 0.0, so zero is accepted there, while a duration of "0" fails the 0.001 to 1000 range in the
// fourth case. In the last case all three held texts are bad, yet the reported error is the
// duration's.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentSettings,
    ::testing::Values(SettingsCase{"a document without settings takes the start-up defaults",
                                   {},
                                   {},
                                   true,
                                   1.0,
                                   1,
                                   1.0,
                                   "",
                                   false,
                                   0},
                      SettingsCase{"the document's texts are read as the dialog reads them",
                                   {"2s", "3.7", "-0.5", false},
                                   {},
                                   true,
                                   2.0,
                                   3,
                                   -0.5,
                                   "",
                                   false,
                                   1},
                      SettingsCase{"an override stands in for the document's text",
                                   {"2", "3", "4", true},
                                   {"5", std::nullopt, "0"},
                                   true,
                                   5.0,
                                   3,
                                   0.0,
                                   "",
                                   false,
                                   0},
                      SettingsCase{"a bad document text is named as the document's",
                                   {"0", std::nullopt, std::nullopt, std::nullopt},
                                   {},
                                   false,
                                   1.0,
                                   1,
                                   1.0,
                                   "Please enter a number between 0.001 and 1000.",
                                   false,
                                   0},
                      SettingsCase{"a bad override is named as the override's",
                                   {},
                                   {std::nullopt, "x", std::nullopt},
                                   false,
                                   1.0,
                                   1,
                                   1.0,
                                   "Please enter an integer.",
                                   true,
                                   0},
                      SettingsCase{"an override hides a bad document text",
                                   {"abc", std::nullopt, std::nullopt, std::nullopt},
                                   {"2", std::nullopt, std::nullopt},
                                   true,
                                   2.0,
                                   1,
                                   1.0,
                                   "",
                                   false,
                                   0},
                      SettingsCase{"an empty text in the document fails as an empty field does",
                                   {std::nullopt, std::nullopt, "", std::nullopt},
                                   {},
                                   false,
                                   1.0,
                                   1,
                                   1.0,
                                   "Please enter a number.",
                                   false,
                                   0},
                      SettingsCase{"the first failing setting comes first",
                                   {"0", "0", "x", std::nullopt},
                                   {},
                                   false,
                                   1.0,
                                   1,
                                   1.0,
                                   "Please enter a number between 0.001 and 1000.",
                                   false,
                                   0}));

// Each warning carries its field, whether the text came from an override, the text and a message.
// Here the document's duration warning comes before the override's harmonic N warning.
TEST(DocumentSettingsWarnings, NameTheFieldTheTextAndHowItWasRead) {
    ToneDocument document;
    document.SetSettings({"1,5", std::nullopt, std::nullopt, std::nullopt});
    const SettingsCheck check = document.CheckedSettings({std::nullopt, "2x", std::nullopt});
    // ASSERT guards the indexing of both entries below.
    ASSERT_EQ(check.warnings.size(), 2u);
    EXPECT_EQ(check.warnings[0].field, SettingField::Duration);
    EXPECT_FALSE(check.warnings[0].fromOverride);
    EXPECT_EQ(check.warnings[0].message, "\"1,5\" is read as 1");
    EXPECT_EQ(check.warnings[1].field, SettingField::HarmonicN);
    EXPECT_TRUE(check.warnings[1].fromOverride);
    EXPECT_EQ(check.warnings[1].text, "2x");
}

// SettingText gives the held text as written, or "1" when the field holds nothing. PlayWaveFile is
// true until the settings say otherwise.
TEST(DocumentSettingsText, AFieldShowsTheDocumentsTextOrTheDefault) {
    ToneDocument document;
    EXPECT_EQ(document.SettingText(SettingField::Duration), "1");
    EXPECT_EQ(document.SettingText(SettingField::HarmonicN), "1");
    EXPECT_EQ(document.SettingText(SettingField::VolumeAdjust), "1");
    EXPECT_TRUE(document.PlayWaveFile());
    // SetSettings replaces every field at once, so the harmonic N left as nullopt falls back to
    // the default text.
    document.SetSettings({"2s", std::nullopt, "0.5", false});
    EXPECT_EQ(document.SettingText(SettingField::Duration), "2s");
    EXPECT_EQ(document.SettingText(SettingField::HarmonicN), "1");
    EXPECT_FALSE(document.PlayWaveFile());
}

// Each test gets a fresh temporary folder. Table() builds the file text: optional settings lines,
// then the header, then three rows. Row 1 is sine.wav at volume 1, row 2 is am.wav at volume 2
// with am.wav again in the AM column, and row 3 is "blank". These are table rows 1 to 3, with the
// header at row 0.
class DocumentFile : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::string Table(const std::string& settings = "") const {
        return settings + kHeader + "sine.wav,1\nam.wav,2,am.wav\nblank\n";
    }
};

// am.wav is not written into the folder, so it is reported missing twice, once for each column it
// appears in. Resolved() puts it under the document's folder, while sine.wav stays as written.
TEST_F(DocumentFile, LoadTakesTheTableTheSettingsAndTheFile) {
    const std::string path =
        folder.Write("t.csv", Table("Duration (in seconds),2.5\nVolume Adjust,\n"));
    ToneDocument document;
    const ToneDocument::LoadResult loaded = document.Load(path);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(document.Path(), path);
    EXPECT_EQ(document.Folder(), folder.Path().string());
    EXPECT_EQ(document.Table().CellText(2, kColWaveFile), "am.wav");
    EXPECT_EQ(document.Settings().duration, "2.5");
    // A file's empty value is no value: the default applies, in both programs.
    EXPECT_EQ(document.Settings().volumeAdjust, std::nullopt);
    // With no overrides passed, the empty file value checks to the start-up volume adjust of 1.0.
    EXPECT_EQ(document.CheckedSettings().settings.volumeAdjust, 1.0);
    ASSERT_EQ(loaded.missingFiles.size(), 2u);
    EXPECT_EQ(loaded.missingFiles[0].name, "am.wav");
    EXPECT_EQ(document.Resolved().CellText(2, kColWaveFile), folder.File("am.wav"));
    EXPECT_EQ(document.Resolved().CellText(1, kColWaveFile), "sine.wav");
    EXPECT_FALSE(document.ChangedOnDisk());
}

// The row count of 2 is the header plus the single added "blank" row.
TEST_F(DocumentFile, ATableOfTheHeaderAloneGetsOneBlankRowToGrowFrom) {
    const std::string path = folder.Write("header.csv", "Wave file name,Main Volume\n");
    ToneDocument document;
    ASSERT_TRUE(document.Load(path).ok);
    ASSERT_EQ(document.Table().RowCount(), 2);
    EXPECT_EQ(document.Table().CellText(1, kColWaveFile), "blank");
}

TEST_F(DocumentFile, ARefusedFileLeavesTheDocumentAsItWas) {
    const std::string good = folder.Write("good.csv", Table());
    const std::string bad = folder.Write("bad.csv", kHeader + "sine.wav,abc\n");
    ToneDocument document;
    ASSERT_TRUE(document.Load(good).ok);
    const ToneDocument::LoadResult loaded = document.Load(bad);
    EXPECT_FALSE(loaded.ok);
    EXPECT_NE(loaded.error.find("bad.csv:2"), std::string::npos) << loaded.error;
    EXPECT_EQ(document.Path(), good);
    EXPECT_EQ(document.Table().CellText(2, kColWaveFile), "am.wav");
}

// Saving writes the checked values, not the held texts: "2s" becomes 2, "1e0" becomes 1, and false
// becomes "no". The settings block comes before the header.
TEST_F(DocumentFile, SaveWritesTheSettingsAsCheckedAndTheRowsToKeep) {
    ToneDocument document;
    ToneTable table;
    table.SetCellText(1, kColMainFrequency, "440");
    // Selects the last row five times, each time at the current last row. The row counts compared
    // after the save show the rows this adds.
    for (int row = 0; row < 5; ++row) table.OnSelectionChanged(table.RowCount() - 1);
    document.SetTable(table);
    document.SetSettings({"2s", "3", "1e0", false});
    const std::string path = folder.File("t.csv");
    const ToneDocument::SaveResult saved = document.Save(path);
    ASSERT_TRUE(saved.ok) << saved.error;
    const std::string text = test::ReadWholeFile(path);
    EXPECT_EQ(text.substr(0, text.find("Wave file name,")),
              "Duration (in seconds),2\nMain Freq starts at harmonic N,3\nVolume Adjust,1\n"
              "Play Wave File,no\n");
    // The rows that growth added are left out, all but one; the document keeps them.
    ToneDocument back;
    ASSERT_TRUE(back.Load(path).ok);
    // The count of 3 is the header, the row holding 440 and one blank row.
    EXPECT_EQ(back.Table().RowCount(), 3);
    EXPECT_EQ(document.Table().RowCount(), table.RowCount());
    // After a save the document holds the checked text, so "2s" now reads "2".
    EXPECT_EQ(document.Settings().duration, "2");
    EXPECT_EQ(document.Path(), path);
    EXPECT_FALSE(document.ChangedOnDisk());
}

// A harmonic N of "101" is outside 1 to 100. The save is refused, it names the field, and the file
// keeps its bytes unchanged.
TEST_F(DocumentFile, ASettingThatFailsItsCheckWritesNothing) {
    const std::string path = folder.Write("t.csv", Table());
    ToneDocument document;
    ASSERT_TRUE(document.Load(path).ok);
    document.SetSettings({std::nullopt, "101", std::nullopt, std::nullopt});
    const ToneDocument::SaveResult saved = document.Save(path);
    EXPECT_FALSE(saved.ok);
    ASSERT_TRUE(saved.badSetting.has_value());
    EXPECT_EQ(saved.badSetting->field, SettingField::HarmonicN);
    EXPECT_EQ(saved.error, "Please enter an integer between 1 and 100.");
    EXPECT_EQ(test::ReadWholeFile(path), Table());
}

// am.wav exists only in a/, so after saving into b/ its relative name becomes ../a/am.wav and
// nothing is reported missing. sine.wav is left alone. The resolved path joins b/ and the relative
// name without collapsing "..".
TEST_F(DocumentFile, SaveAsElsewhereRebasesRelativeNamesAndListsTheMissingOnes) {
    std::filesystem::create_directories(folder.Path() / "a");
    std::filesystem::create_directories(folder.Path() / "b");
    folder.Write("a/am.wav", "x");
    const std::string path = folder.Write("a/t.csv", Table());
    ToneDocument document;
    ASSERT_TRUE(document.Load(path).ok);
    const ToneDocument::SaveResult saved = document.Save(folder.File("b/t.csv"));
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_TRUE(saved.rebased);
    EXPECT_EQ(document.Table().CellText(2, kColWaveFile), "../a/am.wav");
    EXPECT_EQ(document.Table().CellText(1, kColWaveFile), "sine.wav");
    EXPECT_TRUE(saved.missingFiles.empty());
    EXPECT_EQ(document.Resolved().CellText(2, kColAmModulation), folder.File("b/../a/am.wav"));
    // In place, nothing moves.
    const ToneDocument::SaveResult again = document.Save(folder.File("b/t.csv"));
    ASSERT_TRUE(again.ok);
    EXPECT_FALSE(again.rebased);
}

// The check runs through four steps: a rename over the file counts as a change; a save by the
// document itself clears it; a same-length write in place counts as a change once its modification
// time is later; and removing the file counts as a change.
TEST_F(DocumentFile, AnotherProgramsWriteShowsAsAChangeOnDisk) {
    const std::string path = folder.Write("t.csv", Table());
    ToneDocument document;
    EXPECT_FALSE(document.ChangedOnDisk());  // no file, nothing to change
    ASSERT_TRUE(document.Load(path).ok);
    EXPECT_FALSE(document.ChangedOnDisk());

    // A spreadsheet saves by writing a new file and renaming it over the old one.
    const std::string other = folder.Write("t.csv.new", Table() + "sine.wav,3\n");
    std::filesystem::rename(other, path);
    EXPECT_TRUE(document.ChangedOnDisk());
    ASSERT_TRUE(document.Save(path).ok);
    EXPECT_FALSE(document.ChangedOnDisk());

    // An editor that writes in place, with the same length.
    const std::string before = test::ReadWholeFile(path);
    std::string changed = before;
    // The last byte is the newline, so the byte before it is flipped between '1' and '2'. This
    // guarantees different contents of the same length whatever that byte was.
    changed[changed.size() - 2] = changed[changed.size() - 2] == '1' ? '2' : '1';
    ::usleep(20000);  // a later modification time than the save's
    std::ofstream(path, std::ios::binary | std::ios::trunc) << changed;
    EXPECT_TRUE(document.ChangedOnDisk());
    ASSERT_TRUE(document.Load(path).ok);
    EXPECT_FALSE(document.ChangedOnDisk());

    std::filesystem::remove(path);
    EXPECT_TRUE(document.ChangedOnDisk());
}

// A symbolic link, a hard link and a path with ".." all count as the document's own file, while
// another file or a missing name does not. After a rename only the new name counts, so the check
// follows the file itself rather than its path text.
TEST_F(DocumentFile, TheOwnFileIsKnownByAnyPathOrLink) {
    std::filesystem::create_directories(folder.Path() / "sub");
    const std::string path = folder.Write("t.csv", Table());
    const std::string otherFile = folder.Write("other.wav", "x");
    std::filesystem::create_symlink(path, folder.File("link.wav"));
    std::filesystem::create_hard_link(path, folder.File("hard.csv"));
    ToneDocument document;
    EXPECT_FALSE(document.IsOwnFile(path));  // no file yet
    ASSERT_TRUE(document.Load(path).ok);
    EXPECT_TRUE(document.IsOwnFile(path));
    EXPECT_TRUE(document.IsOwnFile(folder.File("link.wav")));
    EXPECT_TRUE(document.IsOwnFile(folder.File("hard.csv")));
    EXPECT_TRUE(document.IsOwnFile(folder.File("sub/../t.csv")));
    EXPECT_FALSE(document.IsOwnFile(otherFile));
    EXPECT_FALSE(document.IsOwnFile(folder.File("new.wav")));

    // Moved away by another program, the table is still the document's own under its new name.
    std::filesystem::rename(path, folder.File("moved.csv"));
    EXPECT_TRUE(document.IsOwnFile(folder.File("moved.csv")));
    EXPECT_FALSE(document.IsOwnFile(path));
}

// NamesFile is false for an empty identity and for one marked as not a regular file, even when the
// path exists. It is true only for the regular file's own identity.
TEST(DocumentFileNames, APipeOrNothingIsNeverTheTablesFile) {
    test::TempFolder folder;
    const std::string path = folder.Write("t.csv", "x");
    EXPECT_FALSE(NamesFile(FileIdentity{}, path));
    FileIdentity fifo = FileIdentity::Of(path);
    fifo.regular = false;
    EXPECT_FALSE(NamesFile(fifo, path));
    EXPECT_TRUE(NamesFile(FileIdentity::Of(path), path));
    EXPECT_EQ(OutputIsTableMessage("t.csv"),
              "the output file \"t.csv\" is the table file; writing it would destroy the table");
}

// Text loaded without a file has an empty folder, so relative names like am.wav stay bare. The
// rfind at position 0 checks that the error starts with the source name given.
TEST(DocumentText, AReadTextHasNoFileAndResolvesAgainstTheCurrentFolder) {
    ToneDocument document;
    const ToneDocument::LoadResult loaded =
        document.LoadText(kHeader + "am.wav,1\n", "standard input");
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_FALSE(document.HasFile());
    EXPECT_EQ(document.Folder(), "");
    EXPECT_EQ(document.Resolved().CellText(1, kColWaveFile), "am.wav");
    const ToneDocument::LoadResult bad = document.LoadText("nonsense\n", "standard input");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error.rfind("standard input", 0), 0u) << bad.error;
}

}  // namespace
}  // namespace brimsol
