// The sound panel offscreen: the plots draw what they are given without a warning, at any
// size and zoom; Preview and live audition play the table through SDL's disk driver, whose
// output file holds exactly what reached the device.
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "PreviewController.h"
#include "SoundPanel.h"
#include "SpectrumView.h"
#include "WaveformView.h"
#include "job/MakeWaveJob.h"
#include "job/MemoryRender.h"
#include "support/RiffBytes.h"

using namespace brimsol;

namespace {

// Tests the sound panel's waveform and spectrum plots offscreen, and checks PreviewController's
// Preview, Audition, Replay and Stop against what reaches the audio device. init points SDL's disk
// audio driver at a new raw file for each test case, so DeviceSamples can read back every 16-bit
// sample sent to the device. Those samples are compared with Rendered, the engine's in-memory
// render of the same table and settings; PlayedWhole and Find locate one inside the other.
// RecordWarnings, installed once in initTestCase, gathers Qt warnings into g_warnings, and cleanup
// fails any test case that left one. Some cases call PreviewController's static helpers
// (CanPlayThrough, ResultText, PlaybackText) directly with hand-built values instead of playing
// anything.
QStringList g_warnings;

// Info messages are echoed to stderr so the timings logged with qInfo show in the test output.
// Debug and info messages never count as warnings.
void RecordWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtInfoMsg) std::fprintf(stderr, "QINFO: %s\n", qPrintable(message));
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (message.contains("propagateSizeHints")) return;  // the offscreen platform's own note
    g_warnings << message;
}

// Fills row 1 of a fresh table with "sine.wav" and the given frequency and volume, as cell text.
ToneTable SineTable(const char* frequency, const char* volume) {
    ToneTable table;
    table.SetCellText(1, kColWaveFile, "sine.wav");
    table.SetCellText(1, kColMainFrequency, frequency);
    table.SetCellText(1, kColMainVolume, volume);
    return table;
}

// The buffer is sized for the duration and zero-filled before RenderToneTableInto writes into it,
// so the render is the whole sound the preview should play.
std::vector<std::int16_t> Rendered(const ToneTable& table, const MakeWaveSettings& settings) {
    std::vector<std::int16_t> samples(SampleCountForDuration(settings.duration), 0);
    RenderToneTableInto(table, settings, samples.data(),
                        static_cast<std::uint32_t>(samples.size()));
    return samples;
}

// Reads the raw device file as little-endian 16-bit samples. An odd last byte is dropped, and an
// unreadable file gives an empty vector.
std::vector<std::int16_t> DeviceSamples(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> s(static_cast<std::size_t>(bytes.size() / 2));
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                         (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return s;
}

// Returns the index of the first occurrence of `needle` at or after `from`, or std::string::npos
// when there is none or `from` is past the end.
std::size_t Find(const std::vector<std::int16_t>& hay, const std::vector<std::int16_t>& needle,
                 std::size_t from = 0) {
    if (from > hay.size()) return std::string::npos;
    const auto at = std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(),
                                needle.begin(), needle.end());
    return at == hay.end() ? std::string::npos : static_cast<std::size_t>(at - hay.begin());
}

// True when `device` holds `sound` whole: silence, then every sample of the sound in order
// with nothing between them, then silence. `why` says where it differs. The sound's own
// leading zeros are part of it, so the start is located by its first sample that is not 0.
bool PlayedWhole(const std::vector<std::int16_t>& device, const std::vector<std::int16_t>& sound,
                 QString& why) {
    const auto isSound = [](std::int16_t s) { return s != 0; };
    const auto soundFirst = std::find_if(sound.begin(), sound.end(), isSound);
    const auto deviceFirst = std::find_if(device.begin(), device.end(), isSound);
    if (soundFirst == sound.end() || deviceFirst == device.end()) {
        why = "no sound on the device";
        return false;
    }
    // This is the device index of the sound's sample 0. For example, a first non-zero at sound
    // index 3 and device index 1003 gives a start of 1000.
    const std::ptrdiff_t start = (deviceFirst - device.begin()) - (soundFirst - sound.begin());
    // start is negative when the device has fewer leading zeros than the sound itself.
    if (start < 0 || static_cast<std::size_t>(start) + sound.size() > device.size()) {
        why = QString("the sound does not fit on the device at %1").arg(start);
        return false;
    }
    for (std::size_t i = 0; i < sound.size(); ++i) {
        if (device[static_cast<std::size_t>(start) + i] != sound[i]) {
            why = QString("sample %1 of %2 is %3 on the device, not %4 (a gap?)")
                      .arg(i)
                      .arg(sound.size())
                      .arg(device[static_cast<std::size_t>(start) + i])
                      .arg(sound[i]);
            return false;
        }
    }
    // Everything after the sound's last sample must be zero.
    const auto tail = device.begin() + start + static_cast<std::ptrdiff_t>(sound.size());
    if (std::find_if(tail, device.end(), isSound) != device.end()) {
        why = "sound after the end of the sound";
        return false;
    }
    return true;
}

// Waits `ms` on the render's thread after every block: a machine too busy to render as fast
// as the sound plays.
std::function<void()> SlowRenderer(int ms) {
    // An empty function means no hook, so the render runs at full speed.
    if (ms == 0) return {};
    return [ms] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

// The sample a crossfade gives at step k of kCrossfadeSamples: equal power, the old sound
// weighted cos and the new one sin of a quarter turn times (k + 1) / (kCrossfadeSamples + 1).
double FadeSum(double from, double to, int k) {
    // 1.5707963267948966 is a quarter turn in radians. Because k runs from 0 to kCrossfadeSamples
    // - 1, the angle stays strictly between 0 and a quarter turn, so both sounds weigh in at every
    // step.
    const double a = 1.5707963267948966 * (k + 1) / (kCrossfadeSamples + 1);
    return std::cos(a) * from + std::sin(a) * to;
}

// Walks the folder recursively and includes hidden and system files, so a file written anywhere
// under it is listed.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    return files;
}

// Bounds are inclusive and clamped to the image. QColor::rgb() always reports alpha as opaque, so
// only red, green and blue are compared.
int CountPixels(const QImage& image, int x0, int x1, int y0, int y1, const QColor& colour) {
    int count = 0;
    for (int x = std::max(x0, 0); x <= std::min(x1, image.width() - 1); ++x)
        for (int y = std::max(y0, 0); y <= std::min(y1, image.height() - 1); ++y)
            if (image.pixelColor(x, y).rgb() == colour.rgb()) ++count;
    return count;
}

}  // namespace

class TestSoundPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qInstallMessageHandler(RecordWarnings); }
    void init() {
        g_warnings.clear();
        QVERIFY(m_root.isValid());
        // Each test case and each data row gets its own file (device-1.raw, device-2.raw and so
        // on), so one case's sound never mixes with another's. The variables are set before the
        // case opens the device.
        m_device = QDir(m_root.path()).filePath(QString("device-%1.raw").arg(++m_deviceCount));
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_device));
    }
    // Any warning recorded during the case fails it, and the message lists them all.
    void cleanup() { QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join("\n"))); }

    void thePlotsDrawAtAnySizeWithoutWarnings_data();
    void thePlotsDrawAtAnySizeWithoutWarnings();
    void theWaveformMarksClampedSamplesWhereTheyAre();
    void theWaveformZoomsDownToSingleSamplesAndBack();
    void theSpectrumMarksTheSelectedRowsPartials();
    void previewPlaysTheTableWithoutWritingAnyFile_data();
    void previewPlaysTheTableWithoutWritingAnyFile();
    void aPreviewStartsOnceTheRenderStaysAheadOfThePlayback_data();
    void aPreviewStartsOnceTheRenderStaysAheadOfThePlayback();
    void aPreviewWarnsAboutASourceThatIsNot16BitPcmAsMakeWaveFileDoes();
    void stopEndsThePreviewAndClosesTheDevice();
    void anEditDuringAuditionChangesWhatReachesTheDevice();
    void anAuditionSwitchCrossfadesAtTheSamePosition_data();
    void anAuditionSwitchCrossfadesAtTheSamePosition();
    void aCursorMoveDuringAuditionNeitherRendersNorRestarts();
    void replayAfterAuditionPlaysOnce();
    void aSnapshotWithAProblemRendersNothingAndSaysWhy();
    void theForecastTurnsRedAboveFullScale_data();
    void theForecastTurnsRedAboveFullScale();
    void theStatusTextsNameLevelsClippingAndSilence_data();
    void theStatusTextsNameLevelsClippingAndSilence();

private:
    QTemporaryDir m_root;
    QString m_device;
    int m_deviceCount = 0;
};

void TestSoundPanel::thePlotsDrawAtAnySizeWithoutWarnings_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("samples");
    QTest::newRow("a small plot of a short sound") << 120 << 60 << 96;
    QTest::newRow("a wide plot of one second") << 1400 << 300 << 96000;
    QTest::newRow("a plot wider than the sound has samples") << 800 << 200 << 50;
    QTest::newRow("no sound at all") << 400 << 100 << 0;
}

void TestSoundPanel::thePlotsDrawAtAnySizeWithoutWarnings() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, samples);
    // 20000 × sin(0.05 i) has a period of about 126 samples; the row with 0 samples gives an empty
    // vector.
    auto s = std::make_shared<std::vector<std::int16_t>>(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        (*s)[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(20000 * std::sin(i * 0.05));
    WaveformView waveform;
    waveform.SetSummary(std::make_shared<const WaveformSummary>(s));
    waveform.resize(width, height);
    SpectrumView spectrum;
    spectrum.SetSpectrum(std::make_shared<const MagnitudeSpectrum>(
        MagnitudeSpectrum::Compute(s->data(), s->size(), 96000)));
    // 1e6 Hz and -1 Hz lie outside any plot range; they must be drawn or skipped without a
    // warning.
    spectrum.SetMarkedFrequencies({440, 880, 1e6, -1});
    spectrum.resize(width, height);
    const QImage a = waveform.grab().toImage();
    const QImage b = spectrum.grab().toImage();
    QCOMPARE(a.size(), QSize(width, height));
    QCOMPARE(b.size(), QSize(width, height));
    if (samples > 0) {
        // The whole sound spans the width after a resize.
        QCOMPARE(waveform.FirstSample(), 0.0);
        // For example, 96000 samples over 1400 pixels is about 68.6 samples per pixel, and 50
        // samples over 800 pixels is 0.0625.
        QVERIFY(std::abs(waveform.SamplesPerPixel() * width - samples) < 1e-6);
    }
}

void TestSoundPanel::theWaveformMarksClampedSamplesWhereTheyAre() {
    auto s = std::make_shared<std::vector<std::int16_t>>(96000, 0);
    (*s)[12345] = 32767;
    (*s)[70000] = -32768;
    WaveformView view;
    view.resize(640, 200);
    view.SetSummary(std::make_shared<const WaveformSummary>(s));
    const QImage image = view.grab().toImage();
    const QColor red(220, 30, 30);
    // These are the pixel columns of the two clamped samples: 12345 × 640 / 96000 = 82 and 70000 ×
    // 640 / 96000 = 466.
    const int x1 = 12345 * 640 / 96000, x2 = 70000 * 640 / 96000;
    QVERIFY(CountPixels(image, x1, x1, 0, 4, red) > 0);
    QVERIFY(CountPixels(image, x2, x2, 0, 4, red) > 0);
    // The top five rows hold red only in those two columns, so no unclamped sample is marked.
    QCOMPARE(CountPixels(image, 0, 639, 0, 4, red),
             CountPixels(image, x1, x1, 0, 4, red) + CountPixels(image, x2, x2, 0, 4, red));
}

void TestSoundPanel::theWaveformZoomsDownToSingleSamplesAndBack() {
    // 20 s is 1,920,000 samples of a 2000-step ramp. Across 500 pixels the view starts at 3840
    // samples per pixel.
    auto s = std::make_shared<std::vector<std::int16_t>>(96000 * 20);
    for (std::size_t i = 0; i < s->size(); ++i) (*s)[i] = static_cast<std::int16_t>(i % 2000);
    WaveformView view;
    view.resize(500, 150);
    view.SetSummary(std::make_shared<const WaveformSummary>(s));
    // Forty doublings would pass one sample per pixel many times over; the zoom has to stop at
    // kMaxPixelsPerSample.
    for (int i = 0; i < 40; ++i) view.ZoomAt(250, 2.0);
    QCOMPARE(view.SamplesPerPixel(), 1.0 / WaveformView::kMaxPixelsPerSample);
    view.grab();
    view.ScrollBy(1e9);  // past the end stays inside the sound
    // Scrolling far past the end stays within the sound: the last shown sample is at most one past
    // the last sample.
    QVERIFY(view.FirstSample() + 500 * view.SamplesPerPixel() <= s->size() + 1e-6);
    view.grab();
    // Key 0 shows the whole sound again.
    QTest::keyClick(&view, Qt::Key_0);
    QCOMPARE(view.FirstSample(), 0.0);
    QVERIFY(std::abs(view.SamplesPerPixel() * 500 - s->size()) < 1e-6);
}

void TestSoundPanel::theSpectrumMarksTheSelectedRowsPartials() {
    SoundPanel panel;
    ToneTable table = SineTable("400", "1000");
    table.SetCellText(1, HarmonicColumn(2), "500");
    table.SetCellText(1, HarmonicColumn(4), "250");
    panel.SelectRow(table, 1, 4);  // N = 4: harmonics of 100 Hz from 400 on
    // The main partial sits at 400 Hz, and the non-empty harmonics 2 and 4 sit at 500 and 700 Hz,
    // 100 Hz apart per step. The empty harmonic 3 gets no mark.
    QCOMPARE(panel.Spectrum()->MarkedFrequencies(), (std::vector<double>{400, 500, 700}));
    // Row 0 selects no voice, so no frequency is marked.
    panel.SelectRow(table, 0, 4);
    QVERIFY(panel.Spectrum()->MarkedFrequencies().empty());

    SpectrumView view;
    view.SetMarkedFrequencies({1000});
    view.resize(600, 200);
    const QImage image = view.grab().toImage();
    // This is the x of 1000 Hz in a plot area that starts 34 px from the left and ends 4 px before
    // the right edge. The Highlight-coloured mark must cover more than 10 pixels in a 3-pixel-wide
    // band there.
    const int x = static_cast<int>(34 + SpectrumView::FrequencyToX(1000, 600 - 34 - 4));
    QVERIFY(CountPixels(image, x - 1, x + 1, 10, 150, view.palette().color(QPalette::Highlight)) >
            10);
}

void TestSoundPanel::previewPlaysTheTableWithoutWritingAnyFile_data() {
    QTest::addColumn<int>("blockDelayMs");
    QTest::addColumn<double>("duration");
    QTest::addColumn<int>("voices");  // of 25 partials each; 1: a single sine
    // A single sine voice at volume 8000; the five-voice row uses volume 1000 for each voice
    // instead.
    QTest::newRow("a render faster than the playback") << 0 << 0.2 << 1;
    QTest::newRow("five voices of 25 partials for 3 s") << 0 << 3.0 << 5;
    // 10 ms blocks that take 20 ms: the render runs at half the speed of the playback.
    QTest::newRow("a render at half the speed of the playback") << 20 << 0.3 << 1;
    QTest::newRow("a render at a fifth of the speed of the playback") << 50 << 0.2 << 1;
}

void TestSoundPanel::previewPlaysTheTableWithoutWritingAnyFile() {
    QFETCH(int, blockDelayMs);
    QFETCH(double, duration);
    QFETCH(int, voices);
    // The user's folders: home, the current folder and the temporary folder.
    const QString user = QDir(m_root.path()).filePath("user");
    QDir().mkpath(user + "/home");
    QDir().mkpath(user + "/work");
    QDir().mkpath(user + "/tmp");
    // HOME, TMPDIR and the working folder all point into `user`, so any file the preview wrote
    // there would appear.
    qputenv("HOME", QFile::encodeName(user + "/home"));
    qputenv("TMPDIR", QFile::encodeName(user + "/tmp"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(user + "/work");

    ToneTable table = SineTable("500", voices > 1 ? "1000" : "8000");
    if (table.RowCount() < voices + 1) table.SetRowCount(voices + 1);
    for (int row = 1; voices > 1 && row <= voices; ++row) {
        table.SetCellText(row, kColWaveFile, "sine.wav");
        table.SetCellText(row, kColMainVolume, "1000");
        // Voice frequencies are 113, 223, 333, 443 and 553 Hz, each with 24 harmonics at 200.
        table.SetCellText(row, kColMainFrequency, std::to_string(110 * row + 3));
        for (int k = 2; k <= kHarmonicCount; ++k) table.SetCellText(row, HarmonicColumn(k), "200");
    }
    MakeWaveSettings settings;
    settings.duration = duration;
    SoundPanel panel;
    // The block hook slows the render thread for the slow rows.
    panel.Controller()->SetBlockHook(SlowRenderer(blockDelayMs));
    panel.SetSnapshot({table, settings});
    QSignalSpy rendered(panel.Controller(), &PreviewController::rendered);
    panel.PreviewAction()->trigger();
    // Waits for the render, then for the device to close, which it does when a sound played once
    // reaches its end.
    QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!panel.Controller()->Player().IsDeviceOpen(), 10000);
    QDir::setCurrent(previous);

    const auto expected = Rendered(table, settings);
    const auto device = DeviceSamples(m_device);
    QString why;
    QVERIFY2(PlayedWhole(device, expected, why),
             qPrintable("the table's samples reached the device whole: " + why));
    const auto sound = rendered.first().at(0).value<std::shared_ptr<const RenderedSound>>();
    qInfo("preview: playback started %.1f ms after the request", sound->firstSoundMs);
    // Nothing was created under home, the working folder or the temporary folder.
    QCOMPARE(FilesUnder(user), QStringList());
    QVERIFY(panel.Waveform()->Summary() != nullptr);
    QCOMPARE(panel.Waveform()->Summary()->SampleCount(), expected.size());
}

void TestSoundPanel::aPreviewWarnsAboutASourceThatIsNot16BitPcmAsMakeWaveFileDoes() {
    const std::string shape =
        QFile::encodeName(QDir(m_root.path()).filePath("s24.wav")).toStdString();
    // A 24-bit mono PCM source at 96000 Hz, written with the test helpers.
    test::WriteFileBytes(shape, test::PcmWaveBytes(test::Pattern(30), 1, 96000, 24));
    ToneTable table = SineTable("440", "1000");
    table.SetCellText(1, kColWaveFile, shape);
    MakeWaveSettings settings;
    settings.duration = 0.1;
    const std::string output =
        QFile::encodeName(QDir(m_root.path()).filePath("s24-out.wav")).toStdString();
    // MakeWaveFile gives the reference: exactly one format warning for the 24-bit source.
    const MakeWaveResult file = MakeWaveFile(table, settings, output);
    QCOMPARE(file.status, MakeWaveResult::Status::Written);
    QCOMPARE(file.formatWarnings.size(), std::size_t{1});

    PreviewController controller;
    QSignalSpy rendered(&controller, &PreviewController::rendered);
    controller.Preview(table, settings);
    QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, 10000);
    const auto sound = rendered.first().at(0).value<std::shared_ptr<const RenderedSound>>();
    // The preview reports the same warning with the same words, from DescribeFormatWarning.
    QCOMPARE(sound->warnings,
             QStringList{QString::fromStdString(DescribeFormatWarning(file.formatWarnings[0]))});
    controller.Stop();
    // Stop closes the device before it returns.
    QVERIFY(!controller.Player().IsDeviceOpen());
}

void TestSoundPanel::stopEndsThePreviewAndClosesTheDevice() {
    const ToneTable table = SineTable("300", "5000");
    MakeWaveSettings settings;
    settings.duration = 5;
    SoundPanel panel;
    panel.SetSnapshot({table, settings});
    panel.PreviewAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(panel.Controller()->Player().IsPlaying(), 10000);
    // 200 ms into a 5 s sound.
    QTest::qWait(200);
    panel.StopAction()->trigger();
    QVERIFY(!panel.Controller()->Player().IsDeviceOpen());
    const qint64 size = QFileInfo(m_device).size();
    QTest::qWait(300);
    // Nothing more reaches the file after Stop.
    QCOMPARE(QFileInfo(m_device).size(), size);
    // Less than 2 s of 96 kHz 16-bit mono is under 384,000 bytes, against 960,000 for the full 5
    // s.
    QVERIFY(size < 2 * 96000 * 2);  // far from the 5 s of the sound
}

void TestSoundPanel::anEditDuringAuditionChangesWhatReachesTheDevice() {
    ToneTable table = SineTable("440", "6000");
    MakeWaveSettings settings;
    settings.duration = 0.3;
    SoundPanel panel;
    panel.SetSnapshot({table, settings});
    const auto before = Rendered(table, settings);
    QSignalSpy rendered(panel.Controller(), &PreviewController::rendered);
    panel.AuditionAction()->setChecked(true);
    QVERIFY(panel.Controller()->IsAuditioning());
    QTRY_VERIFY_WITH_TIMEOUT(panel.Controller()->Player().IsPlaying(), 10000);
    QTest::qWait(500);  // more than one pass of the loop

    table.SetCellText(1, kColMainFrequency, "660");
    table.SetCellText(1, kColMainVolume, "9000");
    const auto after = Rendered(table, settings);
    // A new snapshot while auditioning starts a render of the edited table.
    panel.SetSnapshot({table, settings});
    QTRY_VERIFY_WITH_TIMEOUT(rendered.count() >= 2, 10000);
    QTest::qWait(500);
    QVERIFY(panel.Controller()->Player().IsPlaying());
    const auto last = rendered.last().at(0).value<std::shared_ptr<const RenderedSound>>();
    qInfo("audition: first block of the edited table reached the player %.1f ms after the edit",
          last->firstSoundMs);
    panel.StopAction()->trigger();
    QVERIFY(!panel.AuditionAction()->isChecked());

    const auto device = DeviceSamples(m_device);
    // Samples 1 to 2999 of each render are used. Sample 0 is left out, so a match at index i means
    // that pass began at i - 1.
    const std::vector<std::int16_t> oldStart(before.begin() + 1, before.begin() + 3000);
    const std::vector<std::int16_t> newStart(after.begin() + 1, after.begin() + 3000);
    const std::size_t a = Find(device, oldStart);
    // Searching from nearly one loop length past the first match finds the loop's second pass.
    const std::size_t a2 = Find(device, oldStart, a + before.size() - 10);
    const std::size_t b = Find(device, newStart);
    QVERIFY2(a != std::string::npos, "the first table reached the device");
    QVERIFY2(a2 != std::string::npos, "the first table looped");
    QVERIFY2(b != std::string::npos && b > a2, "the edited table reached the device after it");
    // No pass of the old table starts after the edited one.
    QVERIFY2(Find(device, oldStart, b) == std::string::npos, "nothing of the old table after it");
    // The edited render starts one sample before its match and appears there in full.
    QVERIFY2(Find(device, after, b - 1) == b - 1, "the edited table whole");
}

void TestSoundPanel::aPreviewStartsOnceTheRenderStaysAheadOfThePlayback_data() {
    QTest::addColumn<int>("ready");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<bool>("canStart");
    const int second = 96000;
    // kLeadSamples is a sample count, like `ready` and `count`.
    const int lead = static_cast<int>(PreviewController::kLeadSamples);
    // A sound rendered in full starts whatever the render rate was.
    QTest::newRow("a sound rendered whole starts") << 50 << 50 << 1.0 << true;
    QTest::newRow("nothing rendered does not start") << 0 << second << 0.0 << false;
    QTest::newRow("less than the lead does not start, however fast")
        << lead - 1 << 10 * second << 0.001 << false;
    // Twice as fast as the playback: the lead is rendered in well under 0.3 s.
    QTest::newRow("twice as fast starts with the lead")
        << lead << 10 * second << lead / (2.0 * second) << true;
    // Rendered at exactly playback speed, 2 s in 2 s leaves no margin, so playback waits.
    QTest::newRow("as fast as the playback waits for the margin")
        << 2 * second << 10 * second << 2.0 << false;
    // At half speed, counted as 3/8 of the playback's: with 6.25 of 10 s rendered, the rest
    // takes as long to render as the whole sound to play; the lead is still missing then.
    QTest::newRow("half speed, just short of enough, waits")
        << 625 * second / 100 << 10 * second << 12.5 << false;
    // The elapsed time is (625 + 9) / 50 = 12.68 s, for 6.25 s plus the lead and 100 samples
    // rendered.
    QTest::newRow("half speed with enough rendered starts")
        << 625 * second / 100 + lead + 100 << 10 * second << (625.0 + 9) / 50 << true;
}

void TestSoundPanel::aPreviewStartsOnceTheRenderStaysAheadOfThePlayback() {
    QFETCH(int, ready);
    QFETCH(int, count);
    QFETCH(double, elapsed);
    QFETCH(bool, canStart);
    QCOMPARE(PreviewController::CanPlayThrough(static_cast<std::uint32_t>(ready),
                                               static_cast<std::uint32_t>(count), elapsed),
             canStart);
}

void TestSoundPanel::anAuditionSwitchCrossfadesAtTheSamePosition_data() {
    QTest::addColumn<double>("oldDuration");
    QTest::addColumn<double>("newDuration");
    QTest::addColumn<int>("blockDelayMs");
    QTest::newRow("a new sound as long as the old") << 0.3 << 0.3 << 0;
    // The old loop is 0.5 s, 48000 samples, and the new one is 0.2 s, 19200 samples.
    QTest::newRow("a shorter new sound, entered modulo its length") << 0.5 << 0.2 << 0;
    QTest::newRow("a new sound rendered slower than it plays") << 0.3 << 0.3 << 15;
}

void TestSoundPanel::anAuditionSwitchCrossfadesAtTheSamePosition() {
    QFETCH(double, oldDuration);
    QFETCH(double, newDuration);
    QFETCH(int, blockDelayMs);
    ToneTable table = SineTable("440", "6000");
    MakeWaveSettings settings;
    settings.duration = oldDuration;
    SoundPanel panel;
    panel.SetSnapshot({table, settings});
    const auto before = Rendered(table, settings);
    QSignalSpy rendered(panel.Controller(), &PreviewController::rendered);
    panel.AuditionAction()->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(panel.Controller()->Player().IsPlaying(), 10000);
    // Past the new sound's length in the old loop, so that the switch lands beyond it.
    const auto oldLength = static_cast<std::uint32_t>(before.size());
    const auto position = [&] { return panel.Controller()->Player().State().position; };
    // For 0.3 s the window is 15840 to 21600 of 28800 samples; for 0.5 s it is 26400 to 36000,
    // beyond the new sound's 19200.
    QTRY_VERIFY_WITH_TIMEOUT(position() > oldLength * 55 / 100 && position() < oldLength * 75 / 100,
                             10000);

    // Set after the first render, so only the new sound's render is slowed.
    panel.Controller()->SetBlockHook(SlowRenderer(blockDelayMs));
    table.SetCellText(1, kColMainFrequency, "660");
    table.SetCellText(1, kColMainVolume, "9000");
    settings.duration = newDuration;
    const auto after = Rendered(table, settings);
    panel.SetSnapshot({table, settings, 1});
    QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 2, 10000);
    QTest::qWait(400);
    panel.StopAction()->trigger();

    const auto device = DeviceSamples(m_device);
    const std::vector<std::int16_t> oldStart(before.begin() + 1, before.begin() + 3000);
    const std::size_t found = Find(device, oldStart);
    QVERIFY2(found != std::string::npos && found > 0, "the first table reached the device");
    // One before the match, because the pattern began at sample 1; this is where the first pass
    // starts.
    const std::size_t a = found - 1;
    // Where the device first leaves the old loop.
    std::size_t leave = a;
    while (leave < device.size() && device[leave] == before[(leave - a) % before.size()]) ++leave;
    const std::size_t fade = kCrossfadeSamples;
    const std::size_t checked = fade + 9600;  // the fade and 100 ms of the new loop after it
    QVERIFY2(leave + checked < device.size(), "the device left the old loop");

    // The crossfade's first sample lies at most one fade before that: its first weights
    // hardly change the old sound.
    const std::size_t newLength = after.size();
    std::size_t fadeStart = std::string::npos;
    std::size_t from = 0, into = 0;
    // Candidate fade starts run from one fade before `leave` (or from `a`, when the loop began
    // less than a fade earlier) up to `leave`.
    for (std::size_t s = leave > a + fade ? leave - fade : a; s <= leave; ++s) {
        // p is the position in the old loop. The new loop is entered at p modulo its own length;
        // for example, p = 30000 with 19200 new samples gives q = 10800.
        const std::size_t p = (s - a) % before.size();
        const std::size_t q = p % newLength;
        bool fits = true;
        for (int k = 0; k < kCrossfadeSamples && fits; ++k) {
            const double want =
                FadeSum(before[(p + k) % before.size()], after[(q + k) % newLength], k);
            // A tolerance of 1 allows for rounding to 16-bit samples.
            fits = std::abs(device[s + k] - want) <= 1.0;
        }
        // Then 9600 samples, 100 ms, must equal the new loop exactly.
        for (std::size_t j = fade; j < checked && fits; ++j)
            fits = device[s + j] == after[(q + j) % newLength];
        if (fits) {
            fadeStart = s;
            from = p;
            into = q;
            break;
        }
    }
    QVERIFY2(fadeStart != std::string::npos,
             "the old sound crossfades into the new one at the same time position, each sample "
             "within 1 of the weighted sum");
    qInfo("switch at %zu samples into the old loop of %zu, %zu into the new one of %zu", from,
          before.size(), into, newLength);
    // Nothing but the new loop after the fade, and never a zero run inside it.
    for (std::size_t n = fadeStart + fade; n < device.size(); ++n) {
        if (device[n] != after[(into + (n - fadeStart)) % newLength]) {
            // After the first mismatch the rest must be zeros, which is what Stop leaves; any
            // other mismatch is a break in the new loop.
            QVERIFY2(std::all_of(device.begin() + static_cast<std::ptrdiff_t>(n), device.end(),
                                 [](std::int16_t v) { return v == 0; }),
                     qPrintable(QString("the new loop broke at device sample %1").arg(n)));
            break;
        }
    }
}

void TestSoundPanel::aCursorMoveDuringAuditionNeitherRendersNorRestarts() {
    const ToneTable table = SineTable("440", "6000");
    MakeWaveSettings settings;
    settings.duration = 0.25;
    SoundPanel panel;
    panel.SetSnapshot({table, settings, 1});
    const auto sound = Rendered(table, settings);
    QSignalSpy rendered(panel.Controller(), &PreviewController::rendered);
    panel.AuditionAction()->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(panel.Controller()->Player().IsPlaying(), 10000);
    for (int row : {0, 2, 1}) {  // three arrow presses
        QTest::qWait(70);
        // Same table and settings; only the selected row changes.
        panel.SetSnapshot({table, settings, row});
        // A row change alone starts no render.
        QVERIFY(!panel.Controller()->IsRendering());
    }
    QTest::qWait(300);
    QCOMPARE(rendered.count(), 1);
    panel.StopAction()->trigger();

    const auto device = DeviceSamples(m_device);
    const std::vector<std::int16_t> start(sound.begin() + 1, sound.begin() + 3000);
    const std::size_t found = Find(device, start);
    QVERIFY(found != std::string::npos && found > 0);
    const std::size_t a = found - 1;
    std::size_t n = a;
    while (n < device.size() && device[n] == sound[(n - a) % sound.size()]) ++n;
    QVERIFY2(std::all_of(device.begin() + static_cast<std::ptrdiff_t>(n), device.end(),
                         [](std::int16_t v) { return v == 0; }),
             "the loop went on unbroken until Stop");
    // 500 × 96 = 48000 samples is 0.5 s at 96000 per second, longer than the three 70 ms waits, so
    // the loop played straight through them.
    QVERIFY2(n - a > 500 * 96, "the loop played through the cursor moves");
}

void TestSoundPanel::replayAfterAuditionPlaysOnce() {
    const ToneTable table = SineTable("330", "7000");
    MakeWaveSettings settings;
    settings.duration = 0.2;
    SoundPanel panel;
    panel.SetSnapshot({table, settings});
    QSignalSpy rendered(panel.Controller(), &PreviewController::rendered);
    panel.AuditionAction()->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(panel.Controller()->Player().IsPlaying(), 10000);
    QTest::qWait(300);
    // Replay while auditioning turns Audition off and plays the sound once, not looped.
    panel.ReplayAction()->trigger();
    QVERIFY(!panel.AuditionAction()->isChecked());
    QVERIFY(!panel.Controller()->IsAuditioning());
    QVERIFY(!panel.Controller()->Player().State().looping);
    // A sound played once ends and closes the device; a loop never would.
    QTRY_VERIFY_WITH_TIMEOUT(!panel.Controller()->Player().IsDeviceOpen(), 5000);
    QString why;
    QVERIFY2(PlayedWhole(DeviceSamples(m_device), Rendered(table, settings), why),
             qPrintable("the replay played the sound once, whole: " + why));
}

void TestSoundPanel::aSnapshotWithAProblemRendersNothingAndSaysWhy() {
    SoundPanel panel;
    ToneTable table;
    // Row 1 has a frequency and volume but no wave file.
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, "20000");
    MakeWaveSettings settings;
    panel.SetSnapshot({table, settings, 1});
    const QString forecast = panel.ForecastText();
    QSignalSpy status(&panel, &SoundPanel::statusText);
    QSignalSpy rendered(panel.Controller(), &PreviewController::rendered);
    const QString problem =
        QStringLiteral("Not rendered. Duration (in seconds): Please enter a number.");
    // An empty table and settings, row 0 and the problem text.
    panel.SetSnapshot({{}, {}, 0, problem});
    QCOMPARE(panel.ForecastText(), forecast);  // the last good forecast stays
    panel.PreviewAction()->trigger();
    // Both actions report the problem instead of playing, and Audition unchecks itself.
    panel.AuditionAction()->setChecked(true);
    QVERIFY(!panel.AuditionAction()->isChecked());
    // One status from each action, the first being the problem text itself.
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.at(0).at(0).toString(), problem);
    QTest::qWait(100);
    QCOMPARE(rendered.count(), 0);
    QVERIFY(!panel.Controller()->IsRendering());
}

void TestSoundPanel::theForecastTurnsRedAboveFullScale_data() {
    QTest::addColumn<double>("sum");
    QTest::addColumn<bool>("over");
    QTest::newRow("silence is not over") << 0.0 << false;
    // 32767 is 16-bit full scale.
    QTest::newRow("full scale exactly is not over") << 32767.0 << false;
    QTest::newRow("one above full scale is over") << 32768.0 << true;
    QTest::newRow("volume adjust 10 on 5000 is over") << 50000.0 << true;
}

void TestSoundPanel::theForecastTurnsRedAboveFullScale() {
    QFETCH(double, sum);
    QFETCH(bool, over);
    SoundPanel panel;
    panel.ShowForecast(sum);
    QCOMPARE(panel.ForecastExceedsFullScale(), over);
    // The forecast shows the sum in the current locale with no decimals.
    QVERIFY(panel.ForecastText().contains(QLocale().toString(sum, 'f', 0)));
}

void TestSoundPanel::theStatusTextsNameLevelsClippingAndSilence_data() {
    QTest::addColumn<int>("peak");
    QTest::addColumn<int>("clamped");
    QTest::addColumn<QString>("silence");
    QTest::addColumn<bool>("truncated");
    QTest::addColumn<QString>("expected");
    // 16384 is half of 32768: 20 × log10(0.5) ≈ -6.02 dB, shown as -6.0.
    QTest::newRow("a quiet sound")
        << 16384 << 0 << "" << false << "Peak -6.0 dBFS, no sample clamped";
    QTest::newRow("a clipped sound")
        << 32768 << 52400 << "" << false << "Peak 0.0 dBFS, 52,400 of 96,000 samples clamped";
    QTest::newRow("silence of zero amplitudes")
        << 0 << 0 << "every amplitude was 0" << false << "Silence: every amplitude was 0";
    QTest::newRow("a preview of a long table")
        << 1000 << 0 << "" << true << "(preview of the first 10 s of 60 s)";
}

void TestSoundPanel::theStatusTextsNameLevelsClippingAndSilence() {
    QFETCH(int, peak);
    QFETCH(int, clamped);
    QFETCH(QString, silence);
    QFETCH(bool, truncated);
    QFETCH(QString, expected);
    // English (United States), so counts are grouped with commas, as in 52,400 and 96,000.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    RenderedSound sound;
    sound.levels.sampleCount = 96000;
    sound.levels.peakMagnitude = peak;
    sound.levels.clampedCount = static_cast<std::uint64_t>(clamped);
    sound.silenceReason = silence;
    sound.truncated = truncated;
    sound.fullSeconds = 60;
    const QString text = PreviewController::ResultText(sound);
    QVERIFY2(text.contains(expected), qPrintable(text));

    PlaybackState state;
    state.playing = true;
    state.name = "tone.wav";
    // At 96000 samples per second these are 3 s and 70 s, shown as 0:03 and 1:10.
    state.position = 96000 * 3;
    state.length = 96000 * 70;
    QCOMPARE(PreviewController::PlaybackText(state), QString("Playing tone.wav, 0:03 of 1:10"));
    state.playing = false;
    // Once not playing, the text is just "Stopped", without the name or position.
    QCOMPARE(PreviewController::PlaybackText(state), QString("Stopped"));
}

QTEST_MAIN(TestSoundPanel)
#include "test_sound_panel.moc"
