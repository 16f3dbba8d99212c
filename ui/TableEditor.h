// TableEditor: the grid edited as a spreadsheet. It owns the undo stack and the Edit actions
// (undo, redo, cut, copy, paste, clear, fill down, select all, the row commands, choosing a
// wave file) and takes every change of the table onto the stack as one step per user action,
// typing included. Clipboard text is tab-separated as spreadsheets write it, with text/csv
// beside it. Whatever way a text arrives, a cell takes it only when its column's check
// passes; everything else keeps its old text and the status text says how many and why.
// Rows are view rows of the model (table row - 1) throughout.
#pragma once

#include <QList>
#include <QModelIndexList>
#include <QObject>
#include <QString>

#include <functional>

#include "table/CellBlockText.h"

class QAction;
class QMimeData;
class QTableView;
class CellChangeSet;
class QUndoStack;
class QUrl;
class ToneTableModel;

class TableEditor : public QObject {
    Q_OBJECT

public:
    /// Sets `grid` (showing `model`) up for range selection, drops and the Edit actions, and
    /// routes the model's accepted edits onto the undo stack. Both must outlive the editor.
    TableEditor(QTableView* grid, ToneTableModel* model, QObject* parent = nullptr);

    QUndoStack* UndoStack() const { return m_undo; }
    /// The Edit actions in menu order, separators included; each also in the grid's context
    /// menu, their shortcuts active while the grid has the focus (undo and redo in the whole
    /// window).
    QList<QAction*> Actions() const { return m_actions; }

    /// The folder that relative wave file names are relative to; by default the model's
    /// folder, or the current one while the model names none.
    void SetTableFolder(std::function<QString()> folder) { m_tableFolder = std::move(folder); }
    /// Seam of "Choose Wave File...": given the folder to start in, the chosen path or empty.
    /// By default a file dialog filtered to wave files.
    void SetWaveFileChooser(std::function<QString(const QString& folder)> chooser) {
        m_chooseWaveFile = std::move(chooser);
    }

    /// The name a file cell gets for `path`: relative to the table's folder where a relative
    /// path leads there, else absolute.
    QString WaveFileName(const QString& path) const;

    /// Pastes `data` (plain text as tab-separated cells, else text/csv) at the selection.
    void PasteMimeData(const QMimeData* data);
    /// Puts the wave files of `urls` (local .wav files) into the file column of `target`, one
    /// a row from there down; false when `target` is no file cell or no URL is a wave file.
    bool DropWaveFiles(const QModelIndex& target, const QList<QUrl>& urls);

public slots:
    void Undo();
    void Redo();
    void Copy();
    void Cut();
    void Paste();
    void Clear();
    void FillDown();
    void SelectAll();
    void InsertRowsAbove();
    void InsertRowsBelow();
    void DeleteRows();
    void MoveRowsUp();
    void MoveRowsDown();
    void DuplicateRows();
    void ChooseWaveFile();

signals:
    /// What the last action did, or why it did not: for the status line.
    void statusText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Pushes the set's changes as one undo step named `name`; how many cells changed.
    int Push(CellChangeSet& changes, const QString& name);
    /// " N cells were rejected ..." naming the first refused text, or empty.
    static QString Refusals(const CellChangeSet& changes);

    struct Area {
        int top = 0, left = 0, bottom = -1, right = -1;  // inclusive; empty when bottom < top
    };

    void BuildActions();
    QAction* AddAction(const QString& text, const char* name, const QList<QKeySequence>& keys,
                       void (TableEditor::*slot)(), Qt::ShortcutContext context);
    void UpdateActions();
    /// False, with a status text, while the model is locked by a running job.
    bool CanChange();
    QModelIndexList SelectedCells() const;
    Area SelectedArea() const;
    /// The view rows that hold a selected cell, ascending.
    std::vector<int> SelectedRows() const;
    void SelectArea(const Area& area);
    void PasteBlock(int row, int column, brimsol::CellBlock block, const QString& actionName,
                    const QString& verb);
    /// Empties the cells that take an empty text; `actionName` names the undo step.
    void ClearCells(const QModelIndexList& cells, const QString& actionName, const QString& verb);
    void InsertRows(int at, int count, const QString& actionName);
    void MoveRows(int offset);
    /// Makes the cell at view row `row` current and the only one selected.
    void KeepCurrentCell(int row, int column);
    QString TableFolder() const;
    void RecordEdit(int row, int column, const std::string& oldText, const std::string& newText);

    QTableView* m_grid;
    ToneTableModel* m_model;
    QUndoStack* m_undo;
    QList<QAction*> m_actions;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QAction* m_chooseAction = nullptr;
    std::function<QString()> m_tableFolder;
    std::function<QString(const QString&)> m_chooseWaveFile;
};
