// Row operations of the tone table: insertion, removal and whole-row texts keep every other
// row's cells where they were, and a table file leaves out all but one trailing blank row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/ToneTable.h"

namespace brimsol {
namespace {

// A table whose voice rows are marked by their Main Volume ("1", "2", ...) and a text in the
// last column, so that a row moved or lost shows in both.
ToneTable NumberedTable(int voiceRows) {
    ToneTable table;
    // The extra row is the header. Row 1 keeps its start-up cells until it is overwritten below.
    table.SetRowCount(voiceRows + 1);
    for (int row = 1; row <= voiceRows; ++row) {
        table.SetCellText(row, kColWaveFile, "sine.wav");
        table.SetCellText(row, kColMainVolume, std::to_string(row));
        table.SetCellText(row, kColumnCount - 1, std::to_string(row) + ".5");
    }
    return table;
}

// Collects the Main Volume of rows 1 and up. It checks that each row's last column matches, so a
// row is shown to have moved whole; an empty row must have an empty last column.
std::vector<std::string> Volumes(const ToneTable& table) {
    std::vector<std::string> volumes;
    for (int row = 1; row < table.RowCount(); ++row) {
        volumes.push_back(table.CellText(row, kColMainVolume));
        EXPECT_EQ(table.CellText(row, kColumnCount - 1),
                  volumes.back().empty() ? "" : volumes.back() + ".5")
            << row;
    }
    return volumes;
}

using Strings = std::vector<std::string>;

// InsertRows(at, n) puts n empty rows before row at. Inserting at RowCount() appends, and
// inserting at 1 goes before the first voice row. For example, {1, 2, 3} with two rows inserted at
// 2 becomes {1, "", "", 2, 3}, while the header stays row 0.
TEST(ToneTableRows, InsertedRowsAreEmptyAndMoveTheLaterRowsDown) {
    ToneTable table = NumberedTable(3);
    table.InsertRows(2, 2);
    EXPECT_EQ(Volumes(table), (Strings{"1", "", "", "2", "3"}));
    EXPECT_EQ(table.CellText(2, kColWaveFile), "");
    table.InsertRows(table.RowCount(), 1);
    EXPECT_EQ(Volumes(table), (Strings{"1", "", "", "2", "3", ""}));
    table.InsertRows(1, 1);
    EXPECT_EQ(Volumes(table), (Strings{"", "1", "", "", "2", "3", ""}));
    EXPECT_EQ(table.CellText(0, kColWaveFile), "Wave file name");
}

// Inserting at the header, past RowCount(), or zero rows is a no-op.
TEST(ToneTableRows, InsertionOutsideTheVoiceRowsChangesNothing) {
    ToneTable table = NumberedTable(2);
    const ToneTable before = table;
    table.InsertRows(0, 1);
    table.InsertRows(table.RowCount() + 1, 1);
    table.InsertRows(1, 0);
    EXPECT_EQ(table, before);
}

// RemoveRows(2, 2) removes rows 2 and 3, so {1, 2, 3, 4, 5} becomes {1, 4, 5}; removing row 3 then
// drops the last row.
TEST(ToneTableRows, RemovedRowsTakeTheirCellsAndTheLaterRowsMoveUp) {
    ToneTable table = NumberedTable(5);
    table.RemoveRows(2, 2);
    EXPECT_EQ(Volumes(table), (Strings{"1", "4", "5"}));
    table.RemoveRows(3, 1);
    EXPECT_EQ(Volumes(table), (Strings{"1", "4"}));
    // After removal, a cell set on row 2 lands only there, with nothing moved from another row.
    table.SetCellText(2, kColMainFrequency, "440");
    EXPECT_EQ(table.CellText(2, kColMainFrequency), "440");
    EXPECT_EQ(table.CellText(1, kColMainFrequency), "");
}

TEST(ToneTableRows, RemovalOfTheHeaderOrBeyondTheTableChangesNothing) {
    ToneTable table = NumberedTable(3);
    const ToneTable before = table;
    table.RemoveRows(0, 1);
    // Rows 2 to 4 run past the last row, 3, and the whole range is refused, not clipped.
    table.RemoveRows(2, 3);
    table.RemoveRows(4, 1);
    table.RemoveRows(1, 0);
    EXPECT_EQ(table, before);
}

TEST(ToneTableRows, RowCellsPutBackElsewhereGiveTheSameRow) {
    ToneTable table = NumberedTable(3);
    const std::vector<std::string> second = table.RowCells(2);
    ASSERT_EQ(second.size(), static_cast<std::size_t>(kColumnCount));
    table.RemoveRows(2, 1);
    table.InsertRows(3, 1);
    // Removing row 2 leaves {1, 3}; inserting at 3 appends an empty row, and filling it with the
    // saved cells gives {1, 3, 2}.
    table.SetRowCells(3, second);
    EXPECT_EQ(Volumes(table), (Strings{"1", "3", "2"}));
}

struct SaveCase {
    const char* name;
    std::vector<std::string> waveNames;  // rows 1 and up; "+" marks a row with an amplitude
    int expectedRows;                    // header included
};

class RowsToSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(RowsToSave, AllButOneTrailingBlankRowAreLeftOut) {
    const SaveCase& c = GetParam();
    ToneTable table;
    table.SetRowCount(static_cast<int>(c.waveNames.size()) + 1);
    for (std::size_t i = 0; i < c.waveNames.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        std::string name = c.waveNames[i];
        // A trailing + puts 100 in harmonic 2 of that row, so a blank wave row with an amplitude
        // is no longer an empty row.
        if (!name.empty() && name.back() == '+') {
            name.pop_back();
            table.SetCellText(row, HarmonicColumn(2), "100");
        }
        table.SetCellText(row, kColWaveFile, name);
    }
    // RowCountToSave counts the header, every row up to the last non-blank one, and at most one
    // trailing blank row.
    EXPECT_EQ(RowCountToSave(table), c.expectedRows);
}

// BLANK counts as blank, so the name is matched in any case. Blank rows between voices are kept, a
// table of blank rows keeps one, and a table with only the header saves only the header.
INSTANTIATE_TEST_SUITE_P(
    Tables, RowsToSave,
    ::testing::Values(
        SaveCase{"the_start_up_table_keeps_its_blank_row", {"sine.wav", "blank"}, 3},
        SaveCase{"many_trailing_blank_rows_become_one", {"sine.wav", "blank", "BLANK", "blank"}, 3},
        SaveCase{"no_trailing_blank_row_keeps_all", {"sine.wav", "sine.wav"}, 3},
        SaveCase{"blank_rows_between_voices_stay", {"sine.wav", "blank", "blank", "sine.wav"}, 5},
        SaveCase{"a_blank_row_with_an_amplitude_is_kept", {"sine.wav", "blank+", "blank"}, 4},
        SaveCase{"a_table_of_blank_rows_keeps_one", {"blank", "blank", "blank"}, 2},
        SaveCase{"the_header_alone_stays_the_header_alone", {}, 1}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brimsol
