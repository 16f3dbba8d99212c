// The desktop program with a table of a million rows, on the offscreen platform: the whole
// window (CBrimsolDlg), driven as a user drives it, each step timed by the wall clock.
//
//   open     Open of the file until the grid holds every row and the window is idle again;
//            open_longest_stall_ms is the longest the event loop was kept from running
//            meanwhile (the call itself included): what a user feels as a frozen window
//   scroll   one page down, drawn; the median of 40 jumps to spread positions, and the jump
//            to the last row
//   edit     one typed cell (through the model, as an editor commits), until the window is
//            idle again; the median of 5
//
//   brimsol_huge_table_bench [ROWS] [--keep TABLE]
//
// The table is the template's header with ROWS rows (default 1,000,000) of sine voices,
// written to a temporary folder unless --keep names the file to write (and keep).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CBrimsolDlg.h"
#include "DocumentController.h"
#include "ToneTableModel.h"
#include "table/ToneTable.h"

namespace {

constexpr int kDefaultRows = 1000000;
constexpr int kScrollJumps = 40;
constexpr int kEdits = 5;

// Settings, the header, and rows that name sine partials at varying frequencies.
bool WriteTable(const QString& path, int rows) {
    std::string text =
        "Duration (in seconds),1\nMain Freq starts at harmonic N,1\n"
        "Volume Adjust,1\nPlay Wave File,no\n";
    for (int c = 0; c < brimsol::kColumnCount; ++c) {
        if (c > 0) text += ',';
        text += brimsol::ToneTable::HeaderText(c);
    }
    text += '\n';
    for (int r = 0; r < rows; ++r) {
        text += "sine.wav,";
        text += std::to_string(1 + r % 30);
        text += ",,,";
        text += std::to_string(100 + r % 9000);
        text += ".5,";
        text += std::to_string(r % 7);
        text += '\n';
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// Lets the window handle everything queued, then draw.
void Settle(QWidget& window) {
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = kDefaultRows;
    QString kept;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "--keep" && i + 1 < argc) {
            kept = QString::fromLocal8Bit(argv[++i]);
        } else {
            rows = arg.toInt();
        }
    }
    QTemporaryDir dir;
    const QString path = kept.isEmpty() ? dir.filePath("huge.brimsol.csv") : kept;
    if (!QFile::exists(path) && !WriteTable(path, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    CBrimsolDlg window;
    window.resize(1120, 700);
    window.show();
    Settle(window);

    QElapsedTimer clock;
    QElapsedTimer stall;
    clock.start();
    stall.start();
    if (!window.OpenTableFile(path)) {
        std::fprintf(stderr, "not opened\n");
        return 1;
    }
    double longestStallMs = double(stall.nsecsElapsed()) / 1e6;
    // A large table is read on a worker: wait until it is in the grid, the loop woken every
    // 10 ms by a timer so that a stall shows as a long gap between two wake-ups.
    QTimer tick;
    tick.start(10);
    while (window.Model()->rowCount() < rows) {
        stall.restart();
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        longestStallMs = std::max(longestStallMs, double(stall.nsecsElapsed()) / 1e6);
        if (clock.elapsed() > 600000) return 1;
    }
    tick.stop();
    Settle(window);
    const double openMs = double(clock.nsecsElapsed()) / 1e6;

    QTableView* grid = window.Grid();
    QScrollBar* bar = grid->verticalScrollBar();
    std::vector<double> jumps;
    for (int i = 0; i < kScrollJumps; ++i) {
        clock.restart();
        bar->setValue(int((long long)(bar->maximum()) * ((i * 37) % kScrollJumps) / kScrollJumps));
        grid->viewport()->repaint();
        QApplication::processEvents();
        jumps.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    clock.restart();
    grid->scrollToBottom();
    grid->viewport()->repaint();
    QApplication::processEvents();
    const double bottomMs = double(clock.nsecsElapsed()) / 1e6;

    std::vector<double> edits;
    for (int i = 0; i < kEdits; ++i) {
        const QModelIndex cell = window.Model()->index(rows / 2 + i, brimsol::kColMainVolume);
        grid->setCurrentIndex(cell);
        QApplication::processEvents();
        clock.restart();
        window.Model()->setData(cell, QString::number(100 + i));
        Settle(window);
        edits.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (window.Model()->Text(rows / 2 + i, brimsol::kColMainVolume) !=
            std::to_string(100 + i)) {
            std::fprintf(stderr, "edit not applied\n");
            return 1;
        }
    }

    std::printf(
        "rows %d\nopen_ms %.1f\nopen_longest_stall_ms %.1f\nscroll_jump_median_ms "
        "%.2f\nscroll_to_end_ms %.2f\n"
        "edit_median_ms %.1f\n",
        rows, openMs, longestStallMs, Median(jumps), bottomMs, Median(edits));
    // The window asks nothing on the way out.
    window.Document()->SetModified(false);
    return 0;
}
