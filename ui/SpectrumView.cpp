// Each pixel column shows the strongest bin between its two edge frequencies; where a column
// is narrower than a bin (low frequencies), the level is interpolated between bins.
#include "SpectrumView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLeftMargin = 34;    // dB labels
constexpr int kBottomMargin = 14;  // frequency labels

}  // namespace

SpectrumView::SpectrumView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setObjectName("spectrum");
    setAccessibleName(tr("Spectrum"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SpectrumView::SetSpectrum(std::shared_ptr<const brimsol::MagnitudeSpectrum> spectrum) {
    m_spectrum = std::move(spectrum);
    // The error in full, where a small view cuts it.
    setToolTip(m_spectrum ? QString::fromStdString(m_spectrum->Error()) : QString());
    update();
}

void SpectrumView::SetMarkedFrequencies(std::vector<double> frequencies) {
    m_marks = std::move(frequencies);
    update();
}

double SpectrumView::FrequencyToX(double frequency, double width) {
    const double span = std::log(kHighestFrequency / kLowestFrequency);
    return std::log(frequency / kLowestFrequency) / span * width;
}

void SpectrumView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Base));
    const QRectF plot(kLeftMargin, 2, std::max(width() - kLeftMargin - 4, 10),
                      std::max(height() - kBottomMargin - 4, 10));
    const auto yOf = [&](double dbfs) {
        const double t = std::clamp(dbfs, kFloorDbfs, 0.0) / kFloorDbfs;  // 0 at the top
        return plot.top() + t * plot.height();
    };
    const auto xOf = [&](double f) { return plot.left() + FrequencyToX(f, plot.width()); };

    // Grid: every 20 dB, and the decades and their halves.
    QColor grid = pal.color(QPalette::Mid);
    grid.setAlpha(110);
    painter.setPen(grid);
    for (double db = 0; db >= kFloorDbfs; db -= 20)
        painter.drawLine(QPointF(plot.left(), yOf(db)), QPointF(plot.right(), yOf(db)));
    for (double decade = 10; decade <= kHighestFrequency; decade *= 10) {
        for (double m : {2.0, 5.0, 10.0}) {
            const double f = decade * m;
            if (f < kLowestFrequency || f > kHighestFrequency) continue;
            painter.drawLine(QPointF(xOf(f), plot.top()), QPointF(xOf(f), plot.bottom()));
        }
    }
    painter.setPen(pal.color(QPalette::WindowText));
    for (double db = 0; db >= kFloorDbfs; db -= 40) {
        painter.drawText(QRectF(0, yOf(db) - 7, kLeftMargin - 3, 14),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(db, 'f', 0));
    }
    const struct {
        double f;
        const char* text;
    } labels[] = {{100, "100"}, {1000, "1k"}, {10000, "10k"}, {48000, "48k Hz"}};
    for (const auto& label : labels) {
        const double x = xOf(label.f);
        QRectF box(x - 30, plot.bottom() + 1, 60, kBottomMargin);
        if (label.f == 48000) box.moveRight(plot.right());
        painter.drawText(box, (label.f == 48000 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignTop,
                         label.text);
    }

    // The selected row's partials.
    QColor mark = pal.color(QPalette::Highlight);
    painter.setPen(QPen(mark, 1, Qt::DashLine));
    for (double f : m_marks) {
        if (!(f >= kLowestFrequency && f <= kHighestFrequency)) continue;
        painter.drawLine(QPointF(xOf(f), plot.top()), QPointF(xOf(f), plot.bottom()));
    }

    if (m_spectrum && !m_spectrum->Error().empty()) {
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(plot.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromStdString(m_spectrum->Error()));
        return;
    }
    if (!m_spectrum || m_spectrum->BinCount() < 2) {
        painter.setPen(pal.color(QPalette::PlaceholderText));
        painter.drawText(plot, Qt::AlignCenter, tr("No spectrum yet"));
        return;
    }
    const std::vector<double>& levels = m_spectrum->Levels();
    const double binWidth = m_spectrum->BinWidth();
    const auto levelAt = [&](double f) {  // linear between bins
        const double k = f / binWidth;
        const auto lo = static_cast<std::size_t>(std::floor(k));
        if (lo + 1 >= levels.size()) return levels.back();
        const double t = k - static_cast<double>(lo);
        const double a = std::max(levels[lo], kFloorDbfs), b = std::max(levels[lo + 1], kFloorDbfs);
        return a + (b - a) * t;
    };
    QPainterPath path;
    const int columns = static_cast<int>(plot.width());
    const double span = std::log(kHighestFrequency / kLowestFrequency);
    for (int c = 0; c <= columns; ++c) {
        const double f0 = kLowestFrequency * std::exp(span * c / columns);
        const double f1 = kLowestFrequency * std::exp(span * (c + 1) / columns);
        double level = levelAt(f0);
        const auto k0 = static_cast<std::size_t>(std::ceil(f0 / binWidth));
        const auto k1 =
            std::min(levels.size(), static_cast<std::size_t>(std::floor(f1 / binWidth)) + 1);
        for (std::size_t k = k0; k < k1; ++k) level = std::max(level, levels[k]);
        const QPointF p(plot.left() + c, yOf(level));
        if (c == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pal.color(QPalette::Text), 1.2));
    painter.drawPath(path);
}
