/*
 * Holds the status as kept lines in m_lines plus a count m_notKept of lines dropped or only
 * announced. SetText and Append both pass through AddLines and then Refresh, which rebuilds
 * everything shown from those two members: the label, the "more" button and its tooltip, the
 * label's tooltip and, once it exists, the details box. The box is created on the first
 * ShowDetails and then reused, and each later Refresh rewrites its text so it stays current while
 * open.
 */
#include "StatusLine.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// The label's tooltip lists the shown lines plus this many, and the button's tooltip lists this
// many lines after the shown ones.
constexpr qsizetype kTooltipLines = 20;  // the lines after the shown ones, in the tooltip
constexpr int kDetailsWidth = 640;       // pixels, the box when it first opens
constexpr int kDetailsHeight = 400;

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setObjectName("status");
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(false);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // One height for one to three lines; a line wider than the window is cut off on the
    // right instead of widening the window (the box shows it whole).
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_label->setMinimumWidth(1);
    const int margins = m_label->contentsMargins().top() + m_label->contentsMargins().bottom();
    // The height is fixed for kShownLines lines plus the label's own margins, so a status of one
    // line takes as much room as one of three.
    m_label->setFixedHeight(kShownLines * m_label->fontMetrics().lineSpacing() + margins);
    layout->addWidget(m_label, 1);

    m_more = new QPushButton(this);
    m_more->setObjectName("statusMore");
    m_more->setFlat(true);
    m_more->setFocusPolicy(Qt::StrongFocus);
    m_more->hide();
    connect(m_more, &QPushButton::clicked, this, &StatusLine::ShowDetails);
    layout->addWidget(m_more, 0, Qt::AlignTop);
}

void StatusLine::SetText(const QString& text, qsizetype moreLines) {
    m_lines.clear();
    m_notKept = 0;
    AddLines(text, moreLines);
    Refresh();
}

void StatusLine::Append(const QString& text, qsizetype moreLines) {
    AddLines(text, moreLines);
    Refresh();
}

void StatusLine::AddLines(const QString& text, qsizetype moreLines) {
    // A negative moreLines counts as zero, and the count is taken even when the text is empty.
    m_notKept += std::max<qsizetype>(0, moreLines);
    if (text.isEmpty()) {
        // An empty text clears the status, and adds no line to one that has lines.
        return;
    }
    qsizetype start = 0;
    // The test is <= rather than <, so a text ending in '\n' gives a last empty line: "a\nb\n"
    // adds "a", "b" and "".
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = text.size();
        // Once kMaxKeptLines lines are kept, further lines are only counted. A kept line longer
        // than kMaxLineChars keeps its first 5000 characters and gains an ellipsis.
        if (m_lines.size() < kMaxKeptLines) {
            QString line = text.mid(start, std::min(end - start, kMaxLineChars));
            if (end - start > kMaxLineChars) line += QChar(0x2026);  // the rest is cut
            m_lines << line;
        } else {
            ++m_notKept;
        }
        start = end + 1;
    }
}

QString StatusLine::ShownText() const {
    return m_label->text();
}

QString StatusLine::ListText(qsizetype from, qsizetype count) const {
    const qsizetype end = std::min(m_lines.size(), from + count);
    QStringList listed = m_lines.mid(from, std::max<qsizetype>(0, end - from));
    const qsizetype rest = LineCount() - std::max(end, from);
    if (rest > 0) listed << tr("... and %n more not listed here", nullptr, int(rest));
    return listed.join(QLatin1Char('\n'));
}

void StatusLine::Refresh() {
    m_label->setText(m_lines.mid(0, kShownLines).join(QLatin1Char('\n')));
    // Hidden lines are both the kept lines past the third and the lines only counted; %n takes an
    // int, hence the clamp to INT_MAX.
    const qsizetype hidden = LineCount() - std::min<qsizetype>(m_lines.size(), kShownLines);
    if (hidden > 0) {
        m_more->setText(tr("&and %n more", nullptr, int(std::min<qsizetype>(hidden, INT_MAX))));
        m_more->setToolTip(ListText(kShownLines, kTooltipLines));
        m_more->show();
    } else {
        m_more->hide();
    }
    m_label->setToolTip(m_lines.size() > 0 ? ListText(0, kShownLines + kTooltipLines) : QString());
    if (m_details != nullptr) m_detailsText->setPlainText(ListText(0, kMaxKeptLines));
}

void StatusLine::ShowDetails() {
    if (m_details == nullptr) {
        // Parented to the top-level window and kept after closing, so later calls only refill,
        // show and raise it.
        m_details = new QDialog(window());
        m_details->setObjectName("statusDetails");
        m_details->setWindowTitle(tr("Status Messages"));
        auto* layout = new QVBoxLayout(m_details);
        m_detailsText = new QPlainTextEdit(m_details);
        m_detailsText->setObjectName("statusDetailsText");
        m_detailsText->setReadOnly(true);
        m_detailsText->setLineWrapMode(QPlainTextEdit::NoWrap);
        layout->addWidget(m_detailsText);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, m_details);
        connect(buttons, &QDialogButtonBox::rejected, m_details, &QDialog::close);
        layout->addWidget(buttons);
        m_details->resize(kDetailsWidth, kDetailsHeight);
    }
    m_detailsText->setPlainText(ListText(0, kMaxKeptLines));
    m_details->show();
    m_details->raise();
    m_details->activateWindow();
    m_detailsText->setFocus();
}
