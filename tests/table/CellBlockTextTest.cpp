// Clipboard text in the form spreadsheets write it: tab- or comma-separated records, CRLF or
// LF, quoted cells with separators, quotes and line breaks inside.
#include <gtest/gtest.h>

#include <string>

#include "table/CellBlockText.h"

namespace brimsol {
namespace {

// `name` becomes the test name through the generator that ends the instantiation, so it may hold
// only letters, digits and underscores.
struct ParseCase {
    const char* name;
    std::string text;
    char separator;
    CellBlock expected;
};

class CellBlockParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CellBlockParse, YieldsTheRowsAndCellsASpreadsheetMeant) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(ParseCellBlockText(c.text, c.separator), c.expected);
}

// The cases fix the reader's edge rules: a final line break adds no row, a lone CR ends a row, a
// quote only opens quoting at the start of a cell, an unclosed quote runs to the end, and short
// rows are padded with empty cells to the widest row.
INSTANTIATE_TEST_SUITE_P(
    Texts, CellBlockParse,
    ::testing::Values(
        ParseCase{"an_empty_text_is_no_rows", "", '\t', {}},
        ParseCase{"a_single_value_is_one_cell", "440", '\t', {{"440"}}},
        ParseCase{"a_single_value_with_its_line_break_is_one_cell", "440\r\n", '\t', {{"440"}}},
        ParseCase{"crlf_rows_of_tabs", "a\tb\r\nc\td\r\n", '\t', {{"a", "b"}, {"c", "d"}}},
        ParseCase{"lf_and_lone_cr_end_rows_too", "a\nb\rc", '\t', {{"a"}, {"b"}, {"c"}}},
        ParseCase{"empty_cells_between_and_after_tabs", "\t1\t\r\n", '\t', {{"", "1", ""}}},
        ParseCase{"a_quoted_cell_holds_a_tab_and_a_line_break",
                  "\"x\ty\r\nz\"\t2\r\n",
                  '\t',
                  {{"x\ty\r\nz", "2"}}},
        ParseCase{
            "doubled_quotes_stand_for_one", "\"say \"\"hi\"\"\"\t1", '\t', {{"say \"hi\"", "1"}}},
        ParseCase{"text_after_a_closing_quote_is_kept", "\"a\"b\tc", '\t', {{"ab", "c"}}},
        ParseCase{"a_quote_inside_a_cell_is_taken_as_written", "5\"\t6", '\t', {{"5\"", "6"}}},
        ParseCase{"an_unclosed_quote_runs_to_the_end", "\"abc\td", '\t', {{"abc\td"}}},
        ParseCase{"short_rows_are_padded_to_the_widest",
                  "a\tb\tc\nd\n",
                  '\t',
                  {{"a", "b", "c"}, {"d", "", ""}}},
        ParseCase{"an_empty_line_inside_is_a_row_of_one_empty_cell",
                  "a\n\nb\n",
                  '\t',
                  {{"a"}, {""}, {"b"}}},
        ParseCase{
            "csv_splits_at_commas_and_keeps_tabs", "\"1,5\",a\tb\r\n", ',', {{"1,5", "a\tb"}}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// In this block only cells holding the separator, a quote, a line break or a leading space are
// quoted; "440" and the empty cell stay bare.
TEST(CellBlockFormat, QuotesOnlyTheCellsThatNeedItAndEndsEveryRowWithCrlf) {
    const CellBlock block = {{"440", "a\tb", "say \"hi\""}, {"", " lead", "two\nlines"}};
    EXPECT_EQ(FormatCellBlockText(block, '\t'),
              "440\t\"a\tb\"\t\"say \"\"hi\"\"\"\r\n\t\" lead\"\t\"two\nlines\"\r\n");
    // With ',' the comma forces quotes while the tab no longer does.
    EXPECT_EQ(FormatCellBlockText({{"1,5", "a\tb"}}, ','), "\"1,5\",a\tb\r\n");
}

// Covers both separators, a row of four empty cells, a cell of spaces only and a cell holding
// CRLF; each must survive format then parse unchanged.
TEST(CellBlockFormat, WhatIsFormattedParsesBackToTheSameBlock) {
    const CellBlock block = {
        {"sine.wav", "", "x\ty", "\"q\""}, {"blank", "1.5", "a\r\nb", "  "}, {"", "", "", ""}};
    // The separator is streamed into the failure message to tell the two runs apart.
    for (char separator : {'\t', ','})
        EXPECT_EQ(ParseCellBlockText(FormatCellBlockText(block, separator), separator), block)
            << separator;
}

}  // namespace
}  // namespace brimsol
