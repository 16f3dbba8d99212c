// Each pixel column shows the strongest bin between its two edge frequencies; where a column
// is narrower than a bin (low frequencies), the level is interpolated between bins.
#include "SpectrumView.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "PlotColours.h"

namespace {

constexpr double kLabelGap = 3;      // pixels between a label and the plot
constexpr double kRightMargin = 4;   // pixels right of the plot
constexpr double kLabelStep = -40;   // dB between the level labels
constexpr double kMinimumPlot = 10;  // pixels, the plot's least width and height

QString DbText(double db) {
    return QString::number(db, 'f', 0);
}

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

double SpectrumView::ShownToX(double frequency, double width) const {
    return std::log(frequency / m_low) / std::log(m_high / m_low) * width;
}

void SpectrumView::ZoomAt(double x, double factor) {
    const QRectF plot = PlotRect();
    const double span = std::log(m_high / m_low);
    const double fullSpan = std::log(kHighestFrequency / kLowestFrequency);
    const double t = x < 0 ? 0.5 : std::clamp((x - plot.left()) / plot.width(), 0.0, 1.0);
    const double anchor = std::log(m_low) + t * span;
    // Not closer than a tenth of an octave, not wider than the whole axis.
    const double newSpan = std::max(span * factor, std::log(2.0) / 10);
    if (newSpan >= fullSpan) return ZoomToFit();
    const double low = std::clamp(anchor - t * newSpan, std::log(kLowestFrequency),
                                  std::log(kHighestFrequency) - newSpan);
    m_low = std::exp(low);
    m_high = std::exp(low + newSpan);
    update();
}

void SpectrumView::ZoomIn(double x) {
    ZoomAt(x, 0.5);
}

void SpectrumView::ZoomOut(double x) {
    ZoomAt(x, 2.0);
}

void SpectrumView::ZoomToFit() {
    m_low = kLowestFrequency;
    m_high = kHighestFrequency;
    update();
}

void SpectrumView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomIn();
            break;
        case Qt::Key_Minus:
            ZoomOut();
            break;
        case Qt::Key_0:
            ZoomToFit();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void SpectrumView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return QWidget::wheelEvent(event);
    ZoomAt(event->position().x(), std::pow(0.5, steps));
    event->accept();
}

QRectF SpectrumView::PlotRect() const {
    const QFontMetricsF metrics(font());
    double labelWidth = 0;
    for (double db = 0; db >= kFloorDbfs; db += kLabelStep)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(DbText(db)));
    const double left = std::ceil(labelWidth) + 2 * kLabelGap;
    // Half a line above the plot for the top dB label, which is centred on its level.
    const double top = std::ceil(metrics.height() / 2) + 1;
    const double bottom = std::ceil(metrics.height()) + kLabelGap;
    return QRectF(left, top, std::max(width() - left - kRightMargin, kMinimumPlot),
                  std::max(height() - top - bottom, kMinimumPlot));
}

std::vector<SpectrumView::AxisLabel> SpectrumView::AxisLabels() const {
    const QFontMetricsF metrics(font());
    const QRectF plot = PlotRect();
    const double lineHeight = std::ceil(metrics.height());
    std::vector<AxisLabel> labels;
    double previousBottom = -1e9;
    for (double db = 0; db >= kFloorDbfs; db += kLabelStep) {
        const double y = plot.top() + db / kFloorDbfs * plot.height();
        const QRectF box(kLabelGap, y - lineHeight / 2, plot.left() - 2 * kLabelGap, lineHeight);
        if (box.top() < previousBottom) continue;
        labels.push_back({box, DbText(db), Qt::AlignRight | Qt::AlignVCenter});
        previousBottom = box.bottom();
    }
    const struct {
        double f;
        const char* text;
    } frequencies[] = {{20, "20"},     {50, "50"},     {100, "100"},     {200, "200"},
                       {500, "500"},   {1000, "1k"},   {2000, "2k"},     {5000, "5k"},
                       {10000, "10k"}, {20000, "20k"}, {48000, "48k Hz"}};
    // The whole axis is labelled by decades; a zoomed one by 1, 2 and 5 of each decade.
    const bool zoomed = m_low > kLowestFrequency || m_high < kHighestFrequency;
    std::vector<AxisLabel> below;
    for (const auto& label : frequencies) {
        const bool decade =
            label.f == 100 || label.f == 1000 || label.f == 10000 || label.f == kHighestFrequency;
        if ((!zoomed && !decade) || label.f < m_low || label.f > m_high) continue;
        const QString text = QString::fromLatin1(label.text);
        const double textWidth = std::ceil(metrics.horizontalAdvance(text)) + 2;
        const double x = plot.left() + ShownToX(label.f, plot.width());
        QRectF box(x - textWidth / 2, plot.bottom() + 1, textWidth, lineHeight);
        if (label.f == kHighestFrequency) box.moveRight(plot.right());
        if (box.left() < 0 || box.right() > width()) continue;
        below.push_back({box, text, Qt::AlignHCenter | Qt::AlignTop});
    }
    // The highest frequency's label is kept; one that runs into the next is dropped.
    for (std::size_t i = 0; i < below.size(); ++i) {
        const bool overlapsNext =
            i + 1 < below.size() && below[i].box.right() > below[i + 1].box.left();
        if (!overlapsNext) labels.push_back(below[i]);
    }
    return labels;
}

QColor SpectrumView::MarkColour() const {
    return plotcolours::Contrasting(palette().color(QPalette::Highlight),
                                    palette().color(QPalette::Base));
}

void SpectrumView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Base));
    const QRectF plot = PlotRect();
    const auto yOf = [&](double dbfs) {
        const double t = std::clamp(dbfs, kFloorDbfs, 0.0) / kFloorDbfs;  // 0 at the top
        return plot.top() + t * plot.height();
    };
    const auto xOf = [&](double f) { return plot.left() + ShownToX(f, plot.width()); };

    // Grid: every 20 dB, and the decades and their halves.
    QColor grid = pal.color(QPalette::Mid);
    grid.setAlpha(110);
    painter.setPen(grid);
    for (double db = 0; db >= kFloorDbfs; db -= 20)
        painter.drawLine(QPointF(plot.left(), yOf(db)), QPointF(plot.right(), yOf(db)));
    for (double decade = 10; decade <= kHighestFrequency; decade *= 10) {
        for (double m : {2.0, 5.0, 10.0}) {
            const double f = decade * m;
            if (f < m_low || f > m_high) continue;
            painter.drawLine(QPointF(xOf(f), plot.top()), QPointF(xOf(f), plot.bottom()));
        }
    }
    // The labels are drawn on Base, so in the text colour meant for it.
    painter.setPen(pal.color(QPalette::Text));
    for (const AxisLabel& label : AxisLabels())
        painter.drawText(label.box, label.alignment, label.text);

    // The selected row's partials.
    painter.setPen(QPen(MarkColour(), 1, Qt::DashLine));
    for (double f : m_marks) {
        if (!(f >= m_low && f <= m_high)) continue;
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
    const double span = std::log(m_high / m_low);
    for (int c = 0; c <= columns; ++c) {
        const double f0 = m_low * std::exp(span * c / columns);
        const double f1 = m_low * std::exp(span * (c + 1) / columns);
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
