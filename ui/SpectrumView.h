// SpectrumView: the magnitude spectrum of the last rendered sound in dBFS over a logarithmic
// frequency axis (20 Hz to 48 kHz, -120 to 0 dBFS), with the expected frequencies of the
// selected row's partials marked. Colours follow the palette. + and - (or the wheel, at the
// pointer) zoom the frequency axis by half its octaves, 0 shows it whole again.
#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "analysis/MagnitudeSpectrum.h"

class SpectrumView : public QWidget {
    Q_OBJECT

public:
    explicit SpectrumView(QWidget* parent = nullptr);

    /// Shows `spectrum`; null shows nothing, and one that could not be computed shows its
    /// Error() in place of the plot and as the tooltip.
    void SetSpectrum(std::shared_ptr<const brimsol::MagnitudeSpectrum> spectrum);
    const brimsol::MagnitudeSpectrum* Spectrum() const { return m_spectrum.get(); }
    /// The frequencies (Hz) to mark, e.g. the partials of the selected row; empty for none.
    void SetMarkedFrequencies(std::vector<double> frequencies);
    const std::vector<double>& MarkedFrequencies() const { return m_marks; }

    /// The x position of `frequency` in a plot of `width` pixels over the whole axis.
    static double FrequencyToX(double frequency, double width);

    /// Halves (ZoomIn) or doubles (ZoomOut) the octaves shown, about the frequency at plot
    /// position `x` (the middle by default), within 20 Hz to 48 kHz; ZoomToFit shows all.
    void ZoomIn(double x = -1);
    void ZoomOut(double x = -1);
    void ZoomToFit();
    /// The frequencies at the plot's left and right edges.
    double LowestShown() const { return m_low; }
    double HighestShown() const { return m_high; }

    /// A label of the axes: its text, drawn into `box` with `alignment`.
    struct AxisLabel {
        QRectF box;
        QString text;
        int alignment = 0;
    };
    /// The rectangle of the plot itself, inside the labels' margins, which are measured with
    /// the widget's font.
    QRectF PlotRect() const;
    /// The dB labels left of the plot and the frequency labels below it, each box as wide and
    /// high as its text in the widget's font, inside the widget; a label that would overlap
    /// the one before it is left out.
    std::vector<AxisLabel> AxisLabels() const;
    /// The colour of the marked partials: the palette's Highlight, or a blend of it that
    /// stands out against the plot's background (QPalette::Base).
    QColor MarkColour() const;

    QSize sizeHint() const override { return {640, 160}; }
    QSize minimumSizeHint() const override { return {120, 60}; }

    static constexpr double kLowestFrequency = 20.0;
    static constexpr double kHighestFrequency = 48000.0;
    static constexpr double kFloorDbfs = -120.0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::shared_ptr<const brimsol::MagnitudeSpectrum> m_spectrum;
    std::vector<double> m_marks;
    double m_low = kLowestFrequency;
    double m_high = kHighestFrequency;

    /// The x position of `frequency` in a plot of `width` pixels over the frequencies shown.
    double ShownToX(double frequency, double width) const;
    /// Shows `factor` times the octaves shown now, keeping the frequency at plot position x.
    void ZoomAt(double x, double factor);
};
