// Columns are drawn from the summary when a column covers a sample or more; closer in, the
// samples themselves are drawn as points joined by lines. The vertical scale is fixed: full
// scale at the top and bottom, so clipping is seen at the edges.
#include "WaveformView.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "PlotColours.h"
#include "render/MixBuffer.h"

namespace {

// The size of the most negative 16-bit sample; the plot maps plus and minus this value to its
// edges.
constexpr double kFullScale = 32768.0;
constexpr int kAxisPadding = 2;  // pixels around the time labels' line at the bottom

QString TimeLabel(double sample) {
    // Samples are turned into seconds at 96000 a second. Example: 48000 gives "0.5000 s", 1440000
    // gives "15.00 s".
    const double seconds = sample / 96000.0;
    if (seconds < 10) return QString::number(seconds, 'f', 4) + " s";
    return QString::number(seconds, 'f', 2) + " s";
}

}  // namespace

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);  // Tab reaches it, so that + - 0 zoom without a mouse
    setObjectName("waveform");
    setAccessibleName(tr("Waveform"));
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WaveformView::SetSummary(std::shared_ptr<const brimsol::WaveformSummary> summary) {
    m_summary = std::move(summary);
    // The old play position is dropped so no marker from the last sound shows on the new one.
    m_playPosition = -1;
    ZoomToFit();
}

void WaveformView::SetPlayPosition(double sample) {
    if (sample == m_playPosition) return;
    m_playPosition = sample;
    update();
}

double WaveformView::FitPerPixel() const {
    const double count = m_summary ? static_cast<double>(m_summary->SampleCount()) : 0.0;
    // Example: 96000 samples in 640 pixels give 150 samples per pixel; both max calls keep a null
    // summary or a width of 0 from dividing by zero.
    return std::max(count, 1.0) / std::max(width(), 1);
}

void WaveformView::ZoomToFit() {
    m_first = 0;
    m_perPixel = FitPerPixel();
    m_fitted = true;
    update();
}

void WaveformView::Clamp() {
    const double count = m_summary ? static_cast<double>(m_summary->SampleCount()) : 0.0;
    const double fit = FitPerPixel();
    // The zoom stays between 1/32 sample per pixel and the fitting value. Example: 10 samples in
    // 640 pixels fit at 0.015625, below 0.03125, so the range shrinks to 0.03125.
    m_perPixel =
        std::clamp(m_perPixel, 1.0 / kMaxPixelsPerSample, std::max(fit, 1.0 / kMaxPixelsPerSample));
    // Zoomed out to the fit or beyond, the view counts as fitted, and resizeEvent refits it.
    m_fitted = m_perPixel >= fit;
    const double visible = m_perPixel * width();
    // The first sample is bounded so the shown span ends within the sound; when the span is longer
    // than the sound it starts at 0.
    m_first = std::clamp(m_first, 0.0, std::max(count - visible, 0.0));
}

void WaveformView::ZoomAt(double x, double factor) {
    // The negated test also refuses a NaN factor, along with zero and negative ones.
    if (!(factor > 0)) return;
    // The sample under `x` is found before the zoom. Example: m_first 1000, 100 per pixel, x 320
    // give anchor 33000; factor 2 gives 50 per pixel and m_first 33000 - 16000 = 17000.
    const double anchor = m_first + x * m_perPixel;
    m_perPixel /= factor;
    // The zoom is bounded before m_first is derived from it, and the second Clamp keeps the span
    // inside the sound.
    Clamp();
    m_first = anchor - x * m_perPixel;
    Clamp();
    update();
}

void WaveformView::ScrollBy(double pixels) {
    m_first += pixels * m_perPixel;
    Clamp();
    update();
}

void WaveformView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // While fitted the whole sound follows the new width; otherwise the zoom is kept and only the
    // first sample is bounded again.
    if (m_fitted) {
        m_first = 0;
        m_perPixel = FitPerPixel();
    } else {
        Clamp();
    }
}

void WaveformView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier)) {
        // One 120-unit wheel notch scrolls 60 pixels; the sign is flipped so that turning up or
        // left shows earlier samples.
        ScrollBy(-(delta.x() != 0 ? delta.x() : delta.y()) / 2.0);
    } else if (delta.y() != 0) {
        // One notch zooms by 2^0.5, about 1.41, and two notches by 2.
        ZoomAt(event->position().x(), std::pow(2.0, delta.y() / 240.0));
    }
    event->accept();
}

void WaveformView::keyPressEvent(QKeyEvent* event) {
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
        case Qt::Key_Left:
            // The arrow keys scroll an eighth of the width.
            ScrollBy(-width() / 8.0);
            break;
        case Qt::Key_Right:
            ScrollBy(width() / 8.0);
            break;
        default:
            // Other keys go to QWidget, which passes them on to the parent.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
    m_dragX = event->position().x();
    QWidget::mousePressEvent(event);
}

void WaveformView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // The view moves with the pointer: dragging right shows earlier samples.
        ScrollBy(m_dragX - event->position().x());
        m_dragX = event->position().x();
    }
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Base));
    // The time labels' line is as high as the font's.
    const int axisHeight = fontMetrics().height() + kAxisPadding;
    // The plot keeps at least 10 pixels even when the font leaves less room.
    const int plotHeight = std::max(height() - axisHeight, 10);
    const double mid = plotHeight / 2.0;
    // The "- 1" keeps full scale one pixel inside the plot. Example: a plot 140 high has mid 70,
    // and 32767 lands near y 1.
    const double scale = (plotHeight / 2.0 - 1) / kFullScale;
    const auto y = [&](double sample) { return mid - sample * scale; };

    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(QPointF(0, mid), QPointF(width(), mid));
    // A null or empty summary leaves only the middle line and a placeholder.
    if (!m_summary || m_summary->SampleCount() == 0) {
        painter.setPen(pal.color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, tr("No sound rendered yet"));
        return;
    }

    const QColor wave = pal.color(QPalette::Text);
    const QColor clip(220, 30, 30);
    const int w = width();
    // At one sample per pixel or more, each pixel column x is drawn from its min/max range.
    if (m_perPixel >= 1.0) {
        const auto columns = m_summary->Columns(m_first, m_perPixel, w);
        painter.setPen(wave);
        for (int x = 0; x < w; ++x) {
            const brimsol::SampleRange& r = columns[static_cast<std::size_t>(x)];
            // Empty ranges are skipped and draw nothing.
            if (r.IsEmpty()) continue;
            painter.drawLine(QPointF(x + 0.5, y(r.max)), QPointF(x + 0.5, y(r.min)));
        }
        painter.setPen(QPen(clip, 1));
        for (int x = 0; x < w; ++x) {
            const brimsol::SampleRange& r = columns[static_cast<std::size_t>(x)];
            // Columns whose range touches a limit get 4-pixel red ticks at the top and bottom
            // edges.
            if (!r.TouchesLimit()) continue;
            painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, 4));
            painter.drawLine(QPointF(x + 0.5, plotHeight - 4), QPointF(x + 0.5, plotHeight));
        }
    } else {
        // Single samples: points joined by lines, clamped ones in red.
        const std::size_t count = m_summary->SampleCount();
        // One sample past the right edge is included so the line reaches the edge. Example:
        // m_first 100.3, width 640 and 0.25 per pixel give samples 100 up to 262, capped at the
        // count.
        const auto begin = static_cast<std::size_t>(std::max(std::floor(m_first), 0.0));
        const auto end =
            std::min(count, static_cast<std::size_t>(std::ceil(m_first + w * m_perPixel)) + 1);
        QPainterPath path;
        for (std::size_t i = begin; i < end; ++i) {
            const QPointF p((static_cast<double>(i) - m_first) / m_perPixel,
                            y(m_summary->Sample(i)));
            if (i == begin)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(wave);
        painter.drawPath(path);
        // The dots grow with the zoom: 0.5 per pixel gives a radius of 0.5, and 12 or more pixels
        // per sample give the cap of 3.
        const double radius = std::min(3.0, 0.25 / m_perPixel);
        for (std::size_t i = begin; i < end; ++i) {
            const std::int16_t s = m_summary->Sample(i);
            painter.setBrush(s == brimsol::kFullScale || s == -32768 ? clip : wave);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF((static_cast<double>(i) - m_first) / m_perPixel, y(s)),
                                radius, radius);
        }
        // Antialiasing is turned off again for the play line and the labels.
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    if (m_playPosition >= 0) {
        const double x = (m_playPosition - m_first) / m_perPixel;
        // The play line is drawn only while its position lies in the shown span.
        if (x >= 0 && x <= w) {
            painter.setPen(QPen(
                plotcolours::Contrasting(pal.color(QPalette::Highlight), pal.color(QPalette::Base)),
                1));
            painter.drawLine(QPointF(x, 0), QPointF(x, plotHeight));
        }
    }

    painter.setPen(pal.color(QPalette::Text));  // on Base
    // The labels' strip lies below the plot, inset 2 pixels on each side.
    const QRect axis(2, plotHeight, w - 4, axisHeight);
    painter.drawText(axis, Qt::AlignLeft | Qt::AlignVCenter, TimeLabel(m_first));
    painter.drawText(axis, Qt::AlignRight | Qt::AlignVCenter, TimeLabel(m_first + w * m_perPixel));
    // Example: 150 per pixel reads "150.0 samples per pixel", and 0.25 reads "4.0 pixels per
    // sample".
    const QString zoom = m_perPixel >= 1
                             ? tr("%1 samples per pixel").arg(m_perPixel, 0, 'f', 1)
                             : tr("%1 pixels per sample").arg(1 / m_perPixel, 0, 'f', 1);
    painter.drawText(axis, Qt::AlignHCenter | Qt::AlignVCenter, zoom);
}
