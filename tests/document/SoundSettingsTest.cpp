// The sound settings of a table file (rate, format, mix, dither, fades): read from their
// records in any letter case, overridden by the options' texts, checked one by one and then
// together, and written back only where they differ from their defaults.
#include <gtest/gtest.h>

#include <string>

#include "document/ToneDocument.h"
#include "support/TempFolder.h"

namespace brimsol {
namespace {

// The setting records come before the column header line, so the header and one voice row are
// appended after whatever records a test passes.
const std::string kHeader = "Wave file name,Main Volume,AM modulation,FM modulation\nsine,1\n";

// A load failure is reported as a test failure, but the document is still returned so the test can
// go on.
ToneDocument Loaded(const std::string& records) {
    ToneDocument document;
    const ToneDocument::LoadResult loaded = document.LoadText(records + kHeader, "t.csv");
    EXPECT_TRUE(loaded.ok) << loaded.error;
    return document;
}

TEST(SoundSettings, RecordsInAnyLetterCaseBecomeTheRenderSettings) {
    // Both the names and the values are matched in any letter case. 4294967295 is the largest seed
    // accepted, as the refusal cases below confirm.
    const ToneDocument document = Loaded(
        "SAMPLE RATE (HZ),44100\nsample format,32-Bit Float\nMix,PRECISE\nDither,none\n"
        "Dither seed,4294967295\nFade in (ms),10\nfade OUT (ms),2.5\nFade shape,Linear\n");
    const SettingsCheck check = document.CheckedSettings();
    // The streamed message is evaluated only when the assertion fails, so errors is read only when
    // check.ok is false.
    ASSERT_TRUE(check.ok) << check.errors.front().message;
    EXPECT_EQ(check.settings.sampleRate, 44100u);
    EXPECT_EQ(check.settings.format, SampleFormat::Float32);
    EXPECT_EQ(check.settings.mix, SoundMix::Precise);
    EXPECT_FALSE(check.settings.dither);
    EXPECT_EQ(check.settings.ditherSeed, 4294967295u);
    EXPECT_EQ(check.settings.fadeInMs, 10.0);
    EXPECT_EQ(check.settings.fadeOutMs, 2.5);
    EXPECT_EQ(check.settings.fadeShape, FadeShape::Linear);
}

TEST(SoundSettings, WithoutRecordsTheDefaultsAreTheClassicSound) {
    // With no records at all, the settings are the plain sound: seed 1 and a raised-cosine fade.
    const SettingsCheck check = Loaded("").CheckedSettings();
    ASSERT_TRUE(check.ok);
    EXPECT_TRUE(IsPlainSound(check.settings));
    EXPECT_EQ(check.settings.ditherSeed, 1u);
    EXPECT_EQ(check.settings.fadeShape, FadeShape::RaisedCosine);
}

TEST(SoundSettings, AnOptionOverridesTheRecordAndTheCombinationIsCheckedAfterwards) {
    // On their own, precise mix, TPDF dither and 24-bit format check out. Each override below
    // breaks one pairing.
    const ToneDocument document = Loaded("Mix,precise\nDither,TPDF\nSample format,24-bit\n");
    EXPECT_TRUE(document.CheckedSettings().ok);
    SettingOverrides classic;
    classic.mix = "classic";
    const SettingsCheck refused = document.CheckedSettings(classic);
    ASSERT_FALSE(refused.ok);
    // Classic mix with TPDF dither is reported against the Dither field and flagged as a
    // combination error, not as a bad value.
    EXPECT_EQ(refused.errors.front().field, SettingField::Dither);
    EXPECT_TRUE(refused.errors.front().combination);
    EXPECT_EQ(refused.errors.front().message, kMsgDitherNeedsPreciseMix);
    SettingOverrides toFloat;
    toFloat.sampleFormat = "float";
    const SettingsCheck floatRefused = document.CheckedSettings(toFloat);
    ASSERT_FALSE(floatRefused.ok);
    EXPECT_EQ(floatRefused.errors.front().message, kMsgNoDitherForFloat);
    // With dither off, a seed is still accepted and is still taken into the settings.
    SettingOverrides noDither;
    noDither.dither = "none";
    noDither.mix = "classic";
    noDither.ditherSeed = "7";
    const SettingsCheck seedAlone = document.CheckedSettings(noDither);
    EXPECT_TRUE(seedAlone.ok) << "a dither seed without dither is accepted";
    EXPECT_EQ(seedAlone.settings.ditherSeed, 7u);
}

struct BadValue {
    const char* name;
    SettingField field;
    const char* text;
    const char* message;
};

// gtest prints a failing parameter through this function, so a failure shows the case's name. The
// instantiation below sets no name generator.
void PrintTo(const BadValue& c, std::ostream* os) {
    *os << c.name;
}

class SoundSettingValues : public ::testing::TestWithParam<BadValue> {};

TEST_P(SoundSettingValues, ABadValueIsRefusedWithItsRange) {
    const BadValue& c = GetParam();
    SettingOverrides overrides;
    // Only the fields listed here can be tested this way; any other field fails the test at once.
    switch (c.field) {
        case SettingField::SampleRate:
            overrides.sampleRate = c.text;
            break;
        case SettingField::SampleFormat:
            overrides.sampleFormat = c.text;
            break;
        case SettingField::Mix:
            overrides.mix = c.text;
            break;
        case SettingField::Dither:
            overrides.dither = c.text;
            break;
        case SettingField::DitherSeed:
            overrides.ditherSeed = c.text;
            break;
        case SettingField::FadeIn:
            overrides.fadeIn = c.text;
            break;
        case SettingField::FadeShape:
            overrides.fadeShape = c.text;
            break;
        default:
            FAIL() << "no such case";
    }
    // A fresh document has no records, so the override is the only bad value. Its error must
    // therefore come first and be marked as coming from an override.
    const SettingsCheck check = ToneDocument().CheckedSettings(overrides);
    ASSERT_FALSE(check.ok);
    EXPECT_EQ(check.errors.front().field, c.field);
    EXPECT_TRUE(check.errors.front().fromOverride);
    EXPECT_EQ(check.errors.front().message, c.message);
}

// Rates must be whole numbers from 8000 to 384000, and seeds from 0 to 4294967295. A negative fade
// gets the range sentence, but a fade that is no number gets the shorter one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundSettingValues,
    ::testing::Values(
        BadValue{"a rate below 8000 Hz", SettingField::SampleRate, "7999",
                 "Please enter an integer between 8000 and 384000."},
        BadValue{"a rate above 384000 Hz", SettingField::SampleRate, "384001",
                 "Please enter an integer between 8000 and 384000."},
        BadValue{"a rate with a fraction", SettingField::SampleRate, "44100.5",
                 "Please enter an integer between 8000 and 384000."},
        BadValue{"a format of 32 bits without float", SettingField::SampleFormat, "32",
                 "Please enter 16-bit, 24-bit or 32-bit float."},
        BadValue{"a mix of another name", SettingField::Mix, "fast",
                 "Please enter classic or precise."},
        BadValue{"rectangular dither", SettingField::Dither, "rpdf", "Please enter none or TPDF."},
        BadValue{"a seed beyond 32 bits", SettingField::DitherSeed, "4294967296",
                 "Please enter an integer between 0 and 4294967295."},
        BadValue{"a negative seed", SettingField::DitherSeed, "-1",
                 "Please enter an integer between 0 and 4294967295."},
        BadValue{"a negative fade", SettingField::FadeIn, "-1",
                 "Please enter a number between 0 and 1000000."},
        BadValue{"a fade that is no number", SettingField::FadeIn, "x", "Please enter a number."},
        BadValue{"a square fade", SettingField::FadeShape, "square",
                 "Please enter raised cosine or linear."}));

TEST(SoundSettingsFile, SaveWritesOnlyTheSettingsThatDifferFromTheirDefaults) {
    test::TempFolder folder;
    // 96000, classic and cosine are missing from the saved text below. So they match their
    // defaults, and "cosine" reads as the raised-cosine shape.
    ToneDocument document = Loaded(
        "Sample rate (Hz),96000\nSample format,24\nMix,classic\nFade in (ms),5\n"
        "Fade shape,cosine\n");
    const std::string path = folder.File("t.csv");
    ASSERT_TRUE(document.Save(path).ok);
    const std::string text = test::ReadWholeFile(path);
    // Only the records before the column header are compared. The four field records are always
    // written; of the sound settings, only the format and the fade-in remain, with "24" written
    // back as "24-bit".
    EXPECT_EQ(text.substr(0, text.find("Wave file name,")),
              "Duration (in seconds),1\nMain Freq starts at harmonic N,1\nVolume Adjust,1\n"
              "Play Wave File,yes\nSample format,24-bit\nFade in (ms),5\n");
    ToneDocument back;
    // Reloading the saved file gives the same format and fade-in.
    ASSERT_TRUE(back.Load(path).ok);
    EXPECT_EQ(back.CheckedSettings().settings.format, SampleFormat::Pcm24);
    EXPECT_EQ(back.CheckedSettings().settings.fadeInMs, 5.0);
}

TEST(SoundSettingsFile, TheFieldsTextsLeaveTheSoundSettingsAsTheFileHasThem) {
    ToneDocument document = Loaded("Sample rate (Hz),48000\nMix,precise\n");
    TableSettings fields;
    fields.duration = "2";
    fields.harmonicN = "1";
    fields.volumeAdjust = "1";
    fields.playWaveFile = false;
    // Setting the field texts changes only duration, harmonic N, volume adjust and play. The rate
    // and mix checked next still come from the file's records.
    document.SetFieldSettings(fields);
    const SettingsCheck check = document.CheckedSettings();
    ASSERT_TRUE(check.ok);
    EXPECT_EQ(check.settings.duration, 2.0);
    EXPECT_EQ(check.settings.sampleRate, 48000u);
    EXPECT_EQ(check.settings.mix, SoundMix::Precise);
}

}  // namespace
}  // namespace brimsol
