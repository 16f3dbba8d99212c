// StatusLine: the window's status text, bounded. It shows the first kShownLines lines at one
// fixed height, whatever comes and goes, and a button "and N more" when there are further
// lines; the button (a click, Tab then Space, or Alt+A) opens a box with every line kept, and
// its tooltip lists the next ones. It keeps at most kMaxKeptLines lines, each at most
// kMaxLineChars long, and only counts the lines after those, so that a table that names ten
// thousand missing files costs no more memory here than one that names two hundred.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class StatusLine : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShownLines = 3;
    static constexpr qsizetype kMaxKeptLines = 300;
    /// Longer lines are cut: room for a path of PATH_MAX bytes and a reason.
    static constexpr qsizetype kMaxLineChars = 5000;

    explicit StatusLine(QWidget* parent = nullptr);

    /// Replaces the status with `text`, one line per '\n', and `moreLines` further lines that
    /// are counted but not given.
    void SetText(const QString& text, qsizetype moreLines = 0);
    /// Adds the lines of `text` (and `moreLines` counted ones) below those there.
    void Append(const QString& text, qsizetype moreLines = 0);

    /// The lines shown, joined by '\n'.
    QString ShownText() const;
    /// Every line kept (at most kMaxKeptLines).
    const QStringList& KeptLines() const { return m_lines; }
    /// Every line, kept or only counted.
    qsizetype LineCount() const { return m_lines.size() + m_notKept; }
    /// The button that opens the box with every line; hidden while all lines are shown.
    QPushButton* MoreButton() const { return m_more; }
    /// Opens (or raises) the box with every line kept; not modal.
    void ShowDetails();
    /// The box, once it was opened; null before.
    QDialog* Details() const { return m_details; }

private:
    void AddLines(const QString& text, qsizetype moreLines);
    void Refresh();
    /// Every line kept, and the count of the rest, as the box and the tooltip show them.
    QString ListText(qsizetype from, qsizetype count) const;

    QLabel* m_label = nullptr;
    QPushButton* m_more = nullptr;
    QDialog* m_details = nullptr;
    QPlainTextEdit* m_detailsText = nullptr;
    QStringList m_lines;
    qsizetype m_notKept = 0;
};
