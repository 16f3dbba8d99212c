// Editing the table as a spreadsheet: a paste of 1,000 cells (20 rows of 50 number cells, the
// table growing from 2 rows to 20 on the way), its undo and its redo, through the editor and
// a grid on the offscreen platform, against the undo of one typed cell.
//
//   TableEditor/paste_1000_cells   parse, check every cell, push the step (rows and texts)
//   TableEditor/undo_paste_1000    the step undone: texts back, the grown rows removed
//   TableEditor/redo_paste_1000    the step made again
//   TableEditor/undo_one_cell      the undo of one typed cell, for scale
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMimeData>
#include <QTableView>
#include <QUndoStack>

#include <memory>
#include <string>

#include "TableEditor.h"
#include "ToneTableModel.h"
#include "table/ToneTable.h"

namespace {

constexpr int kPasteRows = 20;
constexpr int kPasteColumns = 50;  // Main Frequency and the 49 columns after it

struct Editing {
    ToneTableModel model;
    QTableView grid;
    std::unique_ptr<TableEditor> editor;
    QMimeData block;

    Editing() {
        grid.setModel(&model);
        editor = std::make_unique<TableEditor>(&grid, &model);
        grid.resize(1200, 600);
        grid.show();
        QString text;
        for (int r = 0; r < kPasteRows; ++r) {
            for (int c = 0; c < kPasteColumns; ++c) {
                if (c > 0) text += '\t';
                // 440 Hz, then amplitudes and phases that differ from cell to cell.
                text += c == 0 ? QStringLiteral("440") : QString::number((r * 7 + c) % 6) + ".5";
            }
            text += "\r\n";
        }
        block.setText(text);
        grid.setCurrentIndex(model.index(0, brimsol::kColMainFrequency));
    }
};

void BM_Paste(benchmark::State& state) {
    Editing e;
    for (auto _ : state) {
        e.editor->PasteMimeData(&e.block);
        state.PauseTiming();
        e.editor->UndoStack()->undo();
        e.grid.setCurrentIndex(e.model.index(0, brimsol::kColMainFrequency));
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Paste)->Name("TableEditor/paste_1000_cells")->Unit(benchmark::kMicrosecond);

void BM_UndoPaste(benchmark::State& state) {
    Editing e;
    e.editor->PasteMimeData(&e.block);
    if (e.model.Table().RowCount() != kPasteRows + 1) state.SkipWithError("the paste did not grow");
    for (auto _ : state) {
        e.editor->UndoStack()->undo();
        state.PauseTiming();
        QApplication::processEvents();
        e.editor->UndoStack()->redo();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoPaste)->Name("TableEditor/undo_paste_1000")->Unit(benchmark::kMicrosecond);

void BM_RedoPaste(benchmark::State& state) {
    Editing e;
    e.editor->PasteMimeData(&e.block);
    for (auto _ : state) {
        state.PauseTiming();
        e.editor->UndoStack()->undo();
        QApplication::processEvents();
        state.ResumeTiming();
        e.editor->UndoStack()->redo();
    }
}
BENCHMARK(BM_RedoPaste)->Name("TableEditor/redo_paste_1000")->Unit(benchmark::kMicrosecond);

void BM_UndoOneCell(benchmark::State& state) {
    Editing e;
    e.model.setData(e.model.index(0, brimsol::kColMainVolume), QStringLiteral("250"));
    for (auto _ : state) {
        e.editor->UndoStack()->undo();
        state.PauseTiming();
        QApplication::processEvents();
        e.editor->UndoStack()->redo();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoOneCell)->Name("TableEditor/undo_one_cell")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
