/*
 * Checks MessageText, which turns arbitrary bytes into a short printable form for messages.
 * Printable UTF-8 stays as it is, while control bytes, invalid or overlong UTF-8 and direction
 * overrides become \xNN escapes. A text longer than 80 characters keeps its start and end around
 * "...". The parameterized cases pair each input with the exact expected output, and a separate
 * test feeds in a ten-megabyte string to check the result's size and ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/MessageText.h"

namespace brimsol {
namespace {

// One case: the test name, the input bytes, and the exact text MessageText must return.
struct TextCase {
    const char* name;
    std::string text;
    std::string shown;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(MessageTextCases, ShowsOnlyPrintableTextOfBoundedLength) {
    EXPECT_EQ(MessageText(GetParam().text), GetParam().shown);
}

// 100 characters, 50 'a' then 50 'b': the expected cut keeps 38 from the start, then "...", then
// 39 from the end, so 38 + 3 + 39 = 80.
const std::string k100 = std::string(50, 'a') + std::string(50, 'b');

INSTANTIATE_TEST_SUITE_P(
    Texts, MessageTextCases,
    ::testing::Values(
        TextCase{"plain text stays", "sine.wav", "sine.wav"},
        TextCase{"UTF-8 stays", "gr\xc3\xbc\xc3\x9f \xe2\x99\xaa \xf0\x9f\x8e\xb5",
                 "gr\xc3\xbc\xc3\x9f \xe2\x99\xaa \xf0\x9f\x8e\xb5"},
        TextCase{"a NUL byte is escaped", std::string("sin\0e.wav", 9), "sin\\x00e.wav"},
        TextCase{"a terminal escape is escaped", "\x1b[2J\x1b]0;title\x07",
                 "\\x1b[2J\\x1b]0;title\\x07"},
        TextCase{"line breaks and tabs are escaped", "a\nb\r\tc", "a\\x0ab\\x0d\\x09c"},
        TextCase{"DEL and C1 controls are escaped", "a\x7f\xc2\x9b", "a\\x7f\\xc2\\x9b"},
        TextCase{"invalid UTF-8 is escaped byte by byte", "a\xff\xc3(\xe2\x82",
                 "a\\xff\\xc3(\\xe2\\x82"},
        TextCase{"overlong forms and surrogates are escaped", "\xc0\xaf\xed\xa0\x80",
                 "\\xc0\\xaf\\xed\\xa0\\x80"},
        TextCase{"a direction override is escaped", "evil\xe2\x80\xaevaw.exe",
                 "evil\\xe2\\x80\\xaevaw.exe"},
        TextCase{"80 characters stay whole", std::string(80, 'x'), std::string(80, 'x')},
        TextCase{"a longer text keeps its start and end", k100,
                 std::string(38, 'a') + "..." + std::string(39, 'b')},
        TextCase{"a cut never splits a character",
                 [] {
                     std::string s;
                     // 100 two-byte characters make 200 bytes; the expected cut counts characters,
                     // so it keeps 38 and 39 whole ones.
                     for (int i = 0; i < 100; ++i) s += "\xc3\xa9";
                     return s;
                 }(),
                 [] {
                     std::string s;
                     for (int i = 0; i < 38; ++i) s += "\xc3\xa9";
                     s += "...";
                     for (int i = 0; i < 39; ++i) s += "\xc3\xa9";
                     return s;
                 }()},
        TextCase{"escapes count as the characters they show", std::string(100, '\0'),
                 [] {
                     // The cut counts each escaped byte as one unit, so the same 38 and 39 split
                     // applies even though the output runs past 80 bytes.
                     std::string s;
                     for (int i = 0; i < 38; ++i) s += "\\x00";
                     s += "...";
                     for (int i = 0; i < 39; ++i) s += "\\x00";
                     return s;
                 }()}),
    [](const auto& info) {
        // gtest names may hold only letters, digits and underscores, so every other character
        // becomes '_'.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(MessageText, ATenMegabyteCellGivesAShortMessageQuickly) {
    // Only the first and last bytes differ, so checking them shows that both ends survive the cut.
    std::string cell(10 * 1024 * 1024, 'z');
    cell.front() = 'A';
    cell.back() = 'Z';
    const std::string shown = MessageText(cell);
    EXPECT_EQ(shown.size(), 80u);
    EXPECT_EQ(shown.front(), 'A');
    EXPECT_EQ(shown.back(), 'Z');
}

}  // namespace
}  // namespace brimsol
