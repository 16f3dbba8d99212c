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
#include <cmath>
#include <cstdlib>
#include <memory>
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

QStringList g_warnings;

void RecordWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (message.contains("propagateSizeHints")) return;  // the offscreen platform's own note
    g_warnings << message;
}

ToneTable SineTable(const char* frequency, const char* volume) {
    ToneTable table;
    table.SetCellText(1, kColWaveFile, "sine.wav");
    table.SetCellText(1, kColMainFrequency, frequency);
    table.SetCellText(1, kColMainVolume, volume);
    return table;
}

std::vector<std::int16_t> Rendered(const ToneTable& table, const MakeWaveSettings& settings) {
    std::vector<std::int16_t> samples(SampleCountForDuration(settings.duration), 0);
    RenderToneTableInto(table, settings, samples.data(),
                        static_cast<std::uint32_t>(samples.size()));
    return samples;
}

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

std::size_t Find(const std::vector<std::int16_t>& hay, const std::vector<std::int16_t>& needle,
                 std::size_t from = 0) {
    if (from > hay.size()) return std::string::npos;
    const auto at = std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(),
                                needle.begin(), needle.end());
    return at == hay.end() ? std::string::npos : static_cast<std::size_t>(at - hay.begin());
}

// The samples without their zeros. A preview plays while it renders, so on a busy machine the
// device gets silence wherever the renderer fell behind; what it plays around the gaps must
// still be the sound, in order.
std::vector<std::int16_t> WithoutSilence(std::vector<std::int16_t> samples) {
    samples.erase(std::remove(samples.begin(), samples.end(), std::int16_t{0}), samples.end());
    return samples;
}

QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    return files;
}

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
        m_device = QDir(m_root.path()).filePath(QString("device-%1.raw").arg(++m_deviceCount));
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_device));
    }
    void cleanup() { QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join("\n"))); }

    void thePlotsDrawAtAnySizeWithoutWarnings_data();
    void thePlotsDrawAtAnySizeWithoutWarnings();
    void theWaveformMarksClampedSamplesWhereTheyAre();
    void theWaveformZoomsDownToSingleSamplesAndBack();
    void theSpectrumMarksTheSelectedRowsPartials();
    void previewPlaysTheTableWithoutWritingAnyFile();
    void aPreviewWarnsAboutASourceThatIsNot16BitPcmAsMakeWaveFileDoes();
    void stopEndsThePreviewAndClosesTheDevice();
    void anEditDuringAuditionChangesWhatReachesTheDevice();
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
    auto s = std::make_shared<std::vector<std::int16_t>>(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        (*s)[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(20000 * std::sin(i * 0.05));
    WaveformView waveform;
    waveform.SetSummary(std::make_shared<const WaveformSummary>(s));
    waveform.resize(width, height);
    SpectrumView spectrum;
    spectrum.SetSpectrum(std::make_shared<const MagnitudeSpectrum>(
        MagnitudeSpectrum::Compute(s->data(), s->size(), 96000)));
    spectrum.SetMarkedFrequencies({440, 880, 1e6, -1});
    spectrum.resize(width, height);
    const QImage a = waveform.grab().toImage();
    const QImage b = spectrum.grab().toImage();
    QCOMPARE(a.size(), QSize(width, height));
    QCOMPARE(b.size(), QSize(width, height));
    if (samples > 0) {
        // The whole sound spans the width after a resize.
        QCOMPARE(waveform.FirstSample(), 0.0);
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
    const int x1 = 12345 * 640 / 96000, x2 = 70000 * 640 / 96000;
    QVERIFY(CountPixels(image, x1, x1, 0, 4, red) > 0);
    QVERIFY(CountPixels(image, x2, x2, 0, 4, red) > 0);
    QCOMPARE(CountPixels(image, 0, 639, 0, 4, red),
             CountPixels(image, x1, x1, 0, 4, red) + CountPixels(image, x2, x2, 0, 4, red));
}

void TestSoundPanel::theWaveformZoomsDownToSingleSamplesAndBack() {
    auto s = std::make_shared<std::vector<std::int16_t>>(96000 * 20);
    for (std::size_t i = 0; i < s->size(); ++i) (*s)[i] = static_cast<std::int16_t>(i % 2000);
    WaveformView view;
    view.resize(500, 150);
    view.SetSummary(std::make_shared<const WaveformSummary>(s));
    for (int i = 0; i < 40; ++i) view.ZoomAt(250, 2.0);
    QCOMPARE(view.SamplesPerPixel(), 1.0 / WaveformView::kMaxPixelsPerSample);
    view.grab();
    view.ScrollBy(1e9);  // past the end stays inside the sound
    QVERIFY(view.FirstSample() + 500 * view.SamplesPerPixel() <= s->size() + 1e-6);
    view.grab();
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
    QCOMPARE(panel.Spectrum()->MarkedFrequencies(), (std::vector<double>{400, 500, 700}));
    panel.SelectRow(table, 0, 4);
    QVERIFY(panel.Spectrum()->MarkedFrequencies().empty());

    SpectrumView view;
    view.SetMarkedFrequencies({1000});
    view.resize(600, 200);
    const QImage image = view.grab().toImage();
    const int x = static_cast<int>(34 + SpectrumView::FrequencyToX(1000, 600 - 34 - 4));
    QVERIFY(CountPixels(image, x - 1, x + 1, 10, 150, view.palette().color(QPalette::Highlight)) >
            10);
}

void TestSoundPanel::previewPlaysTheTableWithoutWritingAnyFile() {
    // The user's folders: home, the current folder and the temporary folder.
    const QString user = QDir(m_root.path()).filePath("user");
    QDir().mkpath(user + "/home");
    QDir().mkpath(user + "/work");
    QDir().mkpath(user + "/tmp");
    qputenv("HOME", QFile::encodeName(user + "/home"));
    qputenv("TMPDIR", QFile::encodeName(user + "/tmp"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(user + "/work");

    const ToneTable table = SineTable("500", "8000");
    MakeWaveSettings settings;
    settings.duration = 0.2;
    SoundPanel panel;
    panel.SetSnapshot({table, settings});
    QSignalSpy rendered(panel.Controller(), &PreviewController::rendered);
    panel.PreviewAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!panel.Controller()->Player().IsDeviceOpen(), 10000);
    QDir::setCurrent(previous);

    const auto expected = Rendered(table, settings);
    const auto device = DeviceSamples(m_device);
    QVERIFY2(Find(WithoutSilence(device), WithoutSilence(expected)) != std::string::npos,
             "the table's samples reached the device");
    QCOMPARE(FilesUnder(user), QStringList());
    QVERIFY(panel.Waveform()->Summary() != nullptr);
    QCOMPARE(panel.Waveform()->Summary()->SampleCount(), expected.size());
}

void TestSoundPanel::aPreviewWarnsAboutASourceThatIsNot16BitPcmAsMakeWaveFileDoes() {
    const std::string shape =
        QFile::encodeName(QDir(m_root.path()).filePath("s24.wav")).toStdString();
    test::WriteFileBytes(shape, test::PcmWaveBytes(test::Pattern(30), 1, 96000, 24));
    ToneTable table = SineTable("440", "1000");
    table.SetCellText(1, kColWaveFile, shape);
    MakeWaveSettings settings;
    settings.duration = 0.1;
    const std::string output =
        QFile::encodeName(QDir(m_root.path()).filePath("s24-out.wav")).toStdString();
    const MakeWaveResult file = MakeWaveFile(table, settings, output);
    QCOMPARE(file.status, MakeWaveResult::Status::Written);
    QCOMPARE(file.formatWarnings.size(), std::size_t{1});

    PreviewController controller;
    QSignalSpy rendered(&controller, &PreviewController::rendered);
    controller.Preview(table, settings);
    QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, 10000);
    const auto sound = rendered.first().at(0).value<std::shared_ptr<const RenderedSound>>();
    QCOMPARE(sound->warnings,
             QStringList{QString::fromStdString(DescribeFormatWarning(file.formatWarnings[0]))});
    controller.Stop();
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
    QTest::qWait(200);
    panel.StopAction()->trigger();
    QVERIFY(!panel.Controller()->Player().IsDeviceOpen());
    const qint64 size = QFileInfo(m_device).size();
    QTest::qWait(300);
    QCOMPARE(QFileInfo(m_device).size(), size);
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
    const std::vector<std::int16_t> oldStart(before.begin() + 1, before.begin() + 3000);
    const std::vector<std::int16_t> newStart(after.begin() + 1, after.begin() + 3000);
    const std::size_t a = Find(device, oldStart);
    const std::size_t a2 = Find(device, oldStart, a + before.size() - 10);
    const std::size_t b = Find(device, newStart);
    QVERIFY2(a != std::string::npos, "the first table reached the device");
    QVERIFY2(a2 != std::string::npos, "the first table looped");
    QVERIFY2(b != std::string::npos && b > a2, "the edited table reached the device after it");
    QVERIFY2(Find(device, oldStart, b) == std::string::npos, "nothing of the old table after it");
    QVERIFY2(Find(device, after, b - 1) == b - 1, "the edited table whole");
}

void TestSoundPanel::aSnapshotWithAProblemRendersNothingAndSaysWhy() {
    SoundPanel panel;
    ToneTable table;
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, "20000");
    MakeWaveSettings settings;
    panel.SetSnapshot({table, settings, 1});
    const QString forecast = panel.ForecastText();
    QSignalSpy status(&panel, &SoundPanel::statusText);
    QSignalSpy rendered(panel.Controller(), &PreviewController::rendered);
    const QString problem =
        QStringLiteral("Not rendered. Duration (in seconds): Please enter a number.");
    panel.SetSnapshot({{}, {}, 0, problem});
    QCOMPARE(panel.ForecastText(), forecast);  // the last good forecast stays
    panel.PreviewAction()->trigger();
    panel.AuditionAction()->setChecked(true);
    QVERIFY(!panel.AuditionAction()->isChecked());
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
    QVERIFY(panel.ForecastText().contains(QLocale().toString(sum, 'f', 0)));
}

void TestSoundPanel::theStatusTextsNameLevelsClippingAndSilence_data() {
    QTest::addColumn<int>("peak");
    QTest::addColumn<int>("clamped");
    QTest::addColumn<QString>("silence");
    QTest::addColumn<bool>("truncated");
    QTest::addColumn<QString>("expected");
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
    state.position = 96000 * 3;
    state.length = 96000 * 70;
    QCOMPARE(PreviewController::PlaybackText(state), QString("Playing tone.wav, 0:03 of 1:10"));
    state.playing = false;
    QCOMPARE(PreviewController::PlaybackText(state), QString("Stopped"));
}

QTEST_MAIN(TestSoundPanel)
#include "test_sound_panel.moc"
