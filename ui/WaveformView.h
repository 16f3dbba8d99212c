// WaveformView: the waveform of the last rendered sound, min/max per pixel column from a
// WaveformSummary, zoomable from the whole sound down to single samples (mouse wheel or the
// + and - keys; 0 shows all). Samples that stand at 32767 or -32768 are marked in red, and
// the play position is drawn as a line. Colours follow the palette.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

#include "analysis/WaveformSummary.h"

class WaveformView : public QWidget {
    Q_OBJECT

public:
    explicit WaveformView(QWidget* parent = nullptr);

    /// Shows `summary` whole; null shows nothing.
    void SetSummary(std::shared_ptr<const brimsol::WaveformSummary> summary);
    const brimsol::WaveformSummary* Summary() const { return m_summary.get(); }
    /// The play position in samples, or a negative value for none.
    void SetPlayPosition(double sample);

    /// The first sample shown at the left edge and the samples per pixel column.
    double FirstSample() const { return m_first; }
    double SamplesPerPixel() const { return m_perPixel; }
    /// Zooms by `factor` (> 1 zooms in) keeping the sample under `x` in place.
    void ZoomAt(double x, double factor);
    void ZoomIn() { ZoomAt(width() / 2.0, 2.0); }
    void ZoomOut() { ZoomAt(width() / 2.0, 0.5); }
    /// Shows the whole sound.
    void ZoomToFit();
    /// Moves the view by `pixels` columns (positive: later in the sound).
    void ScrollBy(double pixels);

    QSize sizeHint() const override { return {640, 160}; }
    QSize minimumSizeHint() const override { return {120, 60}; }

    /// The smallest zoom: this many pixels per sample.
    static constexpr double kMaxPixelsPerSample = 32.0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Clamp();
    double FitPerPixel() const;

    std::shared_ptr<const brimsol::WaveformSummary> m_summary;
    double m_first = 0;
    double m_perPixel = 1;
    bool m_fitted = true;  // follows the width while the whole sound is shown
    double m_playPosition = -1;
    double m_dragX = 0;
};
