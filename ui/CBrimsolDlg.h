// CBrimsolDlg: the main window over one table file. A menu bar on top; a bar that offers to
// reload the file when another program changed it; the tone table; below it the sound panel,
// the fields (duration, harmonic number N, volume adjustment), the "Play Wave File" check box
// and the buttons, which stack in two rows on a narrow window; the status bar. The window
// builds the widgets and routes the commands: the document (DocumentController) opens and
// saves the table file and holds its settings, and MakeWaveCommand renders it. Every dialog
// they open and the playback go through the Questions interfaces, which a test can answer.
#pragma once

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>

#include "Questions.h"
#include "document/ToneDocument.h"

class DocumentController;
class FieldRow;
class MakeWaveCommand;
class ManualWindow;
class WindowMenus;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTableView;
class ReloadBar;
class SoundPanel;
class StatusLine;
class TableEditor;
class ToneTableModel;
class WindowQuestions;

class CBrimsolDlg : public QMainWindow {
    Q_OBJECT

public:
    using SaveChoice = ::SaveChoice;

    explicit CBrimsolDlg(QWidget* parent = nullptr);
    /// Cancels a run still going and waits for it; stops the playback.
    ~CBrimsolDlg() override;

    /// The values read by the last field check, up to its first failing field (start-up: 1, 1,
    /// checked, 1).
    double Duration() const { return m_duration; }
    std::int32_t HarmonicN() const { return m_harmonicN; }
    bool PlayWaveFile() const { return m_playWaveFile; }
    double VolumeAdjust() const { return m_volumeAdjust; }

    ToneTableModel* Model() const { return m_model; }
    /// The transport, the forecast, the waveform and the spectrum below the table.
    SoundPanel* Sound() const { return m_sound; }
    QTableView* Grid() const { return m_grid; }
    QMenuBar* MenuBar() const { return menuBar(); }
    /// What the window shows: the plots and their zoom (later, the units of the columns).
    QMenu* ViewMenu() const;
    /// Undo, the clipboard and the row commands of the grid (the Edit menu).
    TableEditor* Editor() const { return m_editor; }
    /// The table file: open, save, the modified state and the title.
    DocumentController* Document() const { return m_document; }
    MakeWaveCommand* MakeWave() const { return m_makeWave; }
    /// The Brimsol Manual's window, once Help > Brimsol Manual (F1) has opened it; else null.
    ManualWindow* Manual() const;
    /// The status line below the window: at most three lines, the rest one click away.
    StatusLine* Status() const { return m_status; }
    /// True while the table or the fields hold changes that were not saved.
    bool IsModified() const;
    /// The absolute path of the table file, or empty for a table not saved yet ("Untitled").
    QString TablePath() const;
    /// True from the start of a rendering run until its result has been handled.
    bool IsRunning() const;

    /// Asks about unsaved changes first; then opens the file at `path`. True on success.
    bool OpenTableFile(const QString& path);
    /// Writes the table and the fields' settings to `path`, the table's file from then on.
    bool SaveTableFile(const QString& path);

    /// Who answers the questions from now on (a test's answers); not owned.
    void SetQuestions(DocumentQuestions* document, MakeWaveQuestions* makeWave);

public slots:
    void OnMakeWaveFile();
    void OnNew();
    void OnOpenTable();
    bool OnSave();
    bool OnSaveAs();
    void OnAbout();

signals:
    /// A Make Wave File run has ended and its result is shown.
    void MakeWaveFinished();

protected:
    /// The close box, Quit and the end of a session: asks first about unsaved changes; a run
    /// still going is cancelled and the window closes once it has stopped.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildGrid();
    void BuildStatusBar();
    /// Every row of the grid one fixed height.
    void MakeRowsUniform();
    void BuildLayout();
    void ConnectFields();
    void BuildActions();
    /// File and Edit, then the View, Sound and Help menus of WindowMenus; the What's This texts.
    void BuildMenuBar();
    void BuildSoundPanel();
    /// Space on buttons, the plots in the tab chain, and the grid's refusals of typed numbers.
    void BuildKeys();
    void ConnectDocument();
    void RestoreWindowSize();
    void SetRunning(bool running);
    void ShowStatus(const QString& text);
    /// Adds the lines of `text` and `moreLines` counted ones below the status.
    void AppendStatus(const QString& text, qsizetype moreLines = 0);

    /// The document's settings in the fields.
    void ShowSettings();
    /// Remembers the values that `check` read, up to its first failing field.
    void RememberRead(const brimsol::SettingsCheck& check);
    /// Shows `message` for the field of `field` and selects its text.
    void FailField(brimsol::SettingField field, const QString& message);
    /// After an accepted edit of a cell or a field, and a new current row: a snapshot of the
    /// table and the settings for the sound panel.
    void OnSoundEdit();

    double m_duration = brimsol::ToneDocument::kDefaultDuration;
    std::int32_t m_harmonicN = brimsol::ToneDocument::kDefaultHarmonicN;
    bool m_playWaveFile = brimsol::ToneDocument::kDefaultPlayWaveFile;
    double m_volumeAdjust = brimsol::ToneDocument::kDefaultVolumeAdjust;

    ToneTableModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    TableEditor* m_editor = nullptr;
    DocumentController* m_document = nullptr;
    MakeWaveCommand* m_makeWave = nullptr;
    std::unique_ptr<WindowQuestions> m_questions;
    DocumentQuestions* m_documentQuestions = nullptr;

    QMenu* m_recentMenu = nullptr;
    QAction* m_newAction = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_makeWaveAction = nullptr;
    QAction* m_quitAction = nullptr;
    QAction* m_aboutAction = nullptr;
    WindowMenus* m_menus = nullptr;
    ReloadBar* m_reloadBar = nullptr;
    StatusLine* m_status = nullptr;
    QLabel* m_playback = nullptr;
    FieldRow* m_fields = nullptr;
    SoundPanel* m_sound = nullptr;
    bool m_closeAfterRun = false;
};
