/*
 * Table-driven tests of the three dialog field checks, of the range messages and number formatting
 * they share, and of reading numbers under a decimal-comma locale. Each case gives the text,
 * whether it passes, the value read and the expected message. The number read is compared only
 * when the check passed or failed on range, because for text that does not begin with a number the
 * tests make no claim about it. Both range ends are inclusive: 0.001 and 1000 pass for the
 * duration, 1 and 100 for the harmonic count.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "job/DialogFields.h"

namespace brimsol {
namespace {

const std::string kDurationRange = "Please enter a number between 0.001 and 1000.";
const std::string kHarmonicRange = "Please enter an integer between 1 and 100.";

// value is a double even for the harmonic cases; it is cast to std::int32_t at the comparison, so
// 2147483647.0 and -2147483648.0 stay exact.
struct FieldCase {
    const char* text;
    bool ok;
    double value;         // the value read, when the text begins with a number
    std::string message;  // when !ok
};

// Only the leading number counts, after leading spaces and an optional '+': "2s" reads 2 and "
// 3.5 seconds" reads 3.5. Text with no leading number, a bare ".", "inf", "nan" and an overflowing
// "1e999" all give kMsgEnterNumber, not the range message.
TEST(DurationField, ReadsTheLeadingNumberAndChecksTheRange) {
    const FieldCase cases[] = {
        {"1", true, 1.0, ""},
        {"0.001", true, 0.001, ""},
        {"1000", true, 1000.0, ""},
        {"1e3", true, 1000.0, ""},
        {"2s", true, 2.0, ""},
        {"  3.5 seconds", true, 3.5, ""},
        {"+2", true, 2.0, ""},
        {"0.0009", false, 0.0009, kDurationRange},
        {"1000.5", false, 1000.5, kDurationRange},
        {"0", false, 0.0, kDurationRange},
        {"1001", false, 1001.0, kDurationRange},
        {"-1", false, -1.0, kDurationRange},
        {"", false, 0.0, kMsgEnterNumber},
        {"x", false, 0.0, kMsgEnterNumber},
        {"s2", false, 0.0, kMsgEnterNumber},
        {".", false, 0.0, kMsgEnterNumber},
        {"inf", false, 0.0, kMsgEnterNumber},
        {"nan", false, 0.0, kMsgEnterNumber},
        {"1e999", false, 0.0, kMsgEnterNumber},
    };
    for (const FieldCase& c : cases) {
        const FieldCheck check = CheckDurationField(c.text);
        EXPECT_EQ(check.ok, c.ok) << '"' << c.text << '"';
        EXPECT_EQ(check.message, c.message) << '"' << c.text << '"';
        if (c.ok || c.message == kDurationRange) {
            EXPECT_EQ(check.number, c.value) << '"' << c.text << '"';
        }
    }
}

// The leading integer is read and any fraction dropped, so "3.7" gives 3. Values that fit in 32
// bits but fall outside 1..100 give the range message with the integer kept; "2147483648" and
// "-2147483649", one past each 32-bit end, give kMsgEnterInteger instead.
TEST(HarmonicNField, ReadsTheLeadingIntegerAndChecksTheRange) {
    const FieldCase cases[] = {
        {"1", true, 1, ""},
        {"100", true, 100, ""},
        {"3.7", true, 3, ""},
        {" 12abc", true, 12, ""},
        {"+5", true, 5, ""},
        {"0", false, 0, kHarmonicRange},
        {"101", false, 101, kHarmonicRange},
        {"-3", false, -3, kHarmonicRange},
        {"2147483647", false, 2147483647.0, kHarmonicRange},
        {"-2147483648", false, -2147483648.0, kHarmonicRange},
        {"x", false, 0, kMsgEnterInteger},
        {"", false, 0, kMsgEnterInteger},
        {".5", false, 0, kMsgEnterInteger},
        {"-", false, 0, kMsgEnterInteger},
        {"2147483648", false, 0, kMsgEnterInteger},
        {"-2147483649", false, 0, kMsgEnterInteger},
        {"99999999999999999999", false, 0, kMsgEnterInteger},
    };
    for (const FieldCase& c : cases) {
        const FieldCheck check = CheckHarmonicNField(c.text);
        EXPECT_EQ(check.ok, c.ok) << '"' << c.text << '"';
        EXPECT_EQ(check.message, c.message) << '"' << c.text << '"';
        if (c.ok || c.message == kHarmonicRange) {
            EXPECT_EQ(check.integer, static_cast<std::int32_t>(c.value)) << c.text;
        }
    }
}

// Any finite number passes, negatives and zero included, and trailing text is ignored as in the
// other fields ("2.5x" gives 2.5); a second sign as in "--1" makes the text unreadable.
TEST(VolumeAdjustField, TakesAnyNumberNegativeAndZeroIncluded) {
    const FieldCase cases[] = {
        {"1", true, 1.0, ""},
        {"0", true, 0.0, ""},
        {"-1", true, -1.0, ""},
        {"-.5", true, -0.5, ""},
        {"1e6", true, 1e6, ""},
        {"2.5x", true, 2.5, ""},
        {"", false, 0, kMsgEnterNumber},
        {"abc", false, 0, kMsgEnterNumber},
        {"--1", false, 0, kMsgEnterNumber},
    };
    for (const FieldCase& c : cases) {
        const FieldCheck check = CheckVolumeAdjustField(c.text);
        EXPECT_EQ(check.ok, c.ok) << '"' << c.text << '"';
        EXPECT_EQ(check.message, c.message) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(check.number, c.value) << '"' << c.text << '"';
        }
    }
}

// The range messages print their limits through the same formatting as the fields: whole numbers
// without a decimal point, at most 15 significant digits (one third gives fifteen 3s), and
// exponent form for 1e20.
TEST(FieldMessages, RangeMessagesShowTheLimitsAsTheFieldsShowNumbers) {
    EXPECT_EQ(NumberRangeMessage(0.001, 1000), kDurationRange);
    EXPECT_EQ(IntegerRangeMessage(1, 100), kHarmonicRange);
    EXPECT_EQ(FormatFieldNumber(1.0), "1");
    EXPECT_EQ(FormatFieldNumber(0.001), "0.001");
    EXPECT_EQ(FormatFieldNumber(2.5), "2.5");
    EXPECT_EQ(FormatFieldNumber(0.1), "0.1");
    EXPECT_EQ(FormatFieldNumber(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(FormatFieldNumber(1e20), "1e+20");
    EXPECT_EQ(FormatFieldNumber(-0.5), "-0.5");
}

// The expectations run whichever locale was set; if neither decimal-comma locale exists they
// simply run in the previous one, and the skip is issued only after the locale has been restored.
TEST(FieldReading, DoesNotDependOnTheRegionalDecimalPoint) {
    // Where a locale with a decimal comma is installed, reading and showing still use '.'.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns a pointer to storage that later calls may overwrite, so the name is copied
    // before the locale is changed.
    const std::string saved = previous ? previous : "C";
    const bool changed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                         std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    EXPECT_EQ(ReadFieldNumber("2.5"), 2.5);
    EXPECT_EQ(FormatFieldNumber(2.5), "2.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!changed) GTEST_SKIP() << "no locale with a decimal comma installed";
}

}  // namespace
}  // namespace brimsol
