// CBrimsolDlg: the main dialog, a document window over one table file. A menu bar on top; the
// tone table; below it a status line and the fields (duration, harmonic number N, volume
// adjustment), the "Play Wave File" check box and the buttons, which stack in two rows on a
// narrow window. The table file holds the voices and the fields' settings; the title names it
// and marks unsaved changes. "Make Wave File" renders on a worker thread behind a modal
// progress dialog. Everything that would open a dialog of its own or play sound goes through
// a virtual function, so that a test can answer it.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "job/JobTypes.h"
#include "table/TableSettings.h"
#include "table/WaveFileNames.h"

class QAction;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableView;
class RenderRunner;
class SoundPanel;
class TableEditor;
class ToneTableModel;

class CBrimsolDlg : public QDialog {
    Q_OBJECT

public:
    explicit CBrimsolDlg(QWidget* parent = nullptr);
    /// Cancels a run still going and waits for it; stops the playback.
    ~CBrimsolDlg() override;

    /// The values read by the last successful field check (start-up: 1, 1, checked, 1).
    double Duration() const { return m_duration; }
    std::int32_t HarmonicN() const { return m_harmonicN; }
    bool PlayWaveFile() const { return m_playWaveFile; }
    double VolumeAdjust() const { return m_volumeAdjust; }

    ToneTableModel* Model() const { return m_model; }
    /// The transport, the forecast, the waveform and the spectrum below the table.
    SoundPanel* Sound() const { return m_sound; }
    QTableView* Grid() const { return m_grid; }
    QMenuBar* MenuBar() const { return m_menuBar; }
    /// Undo, the clipboard and the row commands of the grid (the Edit menu).
    TableEditor* Editor() const { return m_editor; }
    /// True while the table or the fields hold changes that were not saved: the table's
    /// undo stack is away from its clean state, or a field changed.
    bool IsModified() const;
    /// The one place that records unsaved changes; it also marks the title. True records a
    /// change of the fields; false marks all as saved, the table's undo stack clean.
    void SetModified(bool modified);
    /// The absolute path of the table file, or empty for a table not saved yet ("Untitled").
    const QString& TablePath() const { return m_tablePath; }
    /// True from the start of a rendering run until its result has been handled.
    bool IsRunning() const { return m_running; }

    /// Asks about unsaved changes first; then replaces the table and the fields with the file
    /// at `path`, whose folder the relative wave file names resolve against. Cells naming
    /// missing files are marked and listed. A refused file leaves everything as it was and
    /// shows why. True on success.
    bool OpenTableFile(const QString& path);
    /// Writes the table and the fields' settings to `path`, the table's file from then on.
    /// Relative wave file names are rewritten to name the same files from the new folder.
    /// A field that does not pass its check is shown and nothing is written. True on success.
    bool SaveTableFile(const QString& path);

    /// What the user answers when changes would be lost.
    enum class SaveChoice { Save, Discard, Cancel };

public slots:
    void OnMakeWaveFile();
    /// The start-up table and fields, as an untitled document.
    void OnNew();
    void OnOpenTable();
    /// Saves in place once the table has a file, else as Save As. True when saved.
    bool OnSave();
    bool OnSaveAs();
    void OnAbout();
    /// Enter in a field or on the grid never closes the program.
    void accept() override;
    /// The close box, Quit and the end of a session: asks first about unsaved changes.
    void reject() override;

signals:
    /// A Make Wave File run has ended and its result is shown.
    void MakeWaveFinished();

protected:
    // Seams: each opens a dialog or plays sound in the program, and is answered in tests.
    /// The output path from a save-file dialog, or empty when the user cancelled.
    virtual QString ChooseOutputPath();
    /// The table file to open, or empty.
    virtual QString ChooseTableToOpen();
    /// The table file to save to, or empty.
    virtual QString ChooseTableToSave();
    /// A warning box captioned "Brimsol".
    virtual void ShowWarning(const QString& text);
    /// Save, Discard or Cancel, when the table or the fields have unsaved changes.
    virtual SaveChoice AskSaveChanges();
    /// Starts playing `path` asynchronously; false and `error` when it cannot be played.
    virtual bool StartPlayback(const QString& path, QString& error);
    /// True when the user agrees to replace `path`, a file with other hard links, which then
    /// keep the old contents.
    virtual bool AskReplaceLinkedFile(const QString& path);

    /// Escape never closes the window.
    void keyPressEvent(QKeyEvent* event) override;
    /// Stacks the fields and the buttons when one row does not fit.
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void BuildGrid();
    void BuildStatusLine();
    /// The fields and the buttons, labels joined to their fields, in one row or two.
    QBoxLayout* BuildFieldRow();
    void BuildLayout(QBoxLayout* fieldRow);
    void SetTabOrder();
    void ConnectButtons();
    /// The commands of the menu bar and the context menu; their shortcuts work anywhere in
    /// the window.
    void BuildActions();
    /// File and Help; an Edit menu goes between them.
    void BuildMenuBar();
    void UpdateRecentMenu();
    void ScheduleRecentMenuUpdate();
    void AddRecentFile(const QString& path);
    /// The window's size from the last session, or one that fits the screen.
    void RestoreWindowSize();
    void UpdateTitle();
    /// False when the user cancelled or the save failed; true when nothing is lost by going on.
    bool MaybeSave();
    /// Replaces table and fields with the file's, without asking. True on success.
    bool LoadTableFile(const QString& path);
    /// The folder that the table's relative wave file names resolve against.
    QString TableFolder() const;
    /// The fields' texts as the table file's settings; false (and the field shown) when one
    /// does not pass its check.
    bool SettingsFromFields(brimsol::TableSettings& settings);
    /// The given settings in the fields, the defaults for the others.
    void ShowSettings(const brimsol::TableSettings& settings);
    /// Marks and lists the cells whose files do not exist beside the table.
    void MarkMissingFiles(const std::vector<brimsol::MissingWaveFile>& missing);
    void ShowFieldValues();
    /// Reads and checks the fields in order: duration, N, check box, volume. Stops at the
    /// first failing field: shows its message, selects its text and returns false.
    bool ReadFields();
    void FailField(QLineEdit* field, const std::string& message);
    void OnJobFinished(const brimsol::MakeWaveResult& result);
    void SetRunning(bool running);
    QString DescribeResult(const brimsol::MakeWaveResult& result) const;
    /// The fields whose numbers were read with text after them dropped ("1,5" as 1).
    QStringList IgnoredFieldText() const;
    /// False when `path` has other hard links and the user does not want it replaced;
    /// `replaceLinked` says whether it has them (and the user agreed).
    bool MayReplaceLinkedFile(const QString& path, bool& replaceLinked);
    /// The sound panel, its actions in the context menu, and its link to edits and selection.
    void BuildSoundPanel();
    /// The fields checked without a message; false when one does not pass.
    bool FieldsQuietly(brimsol::MakeWaveSettings& settings) const;
    void OnSoundEdit();
    void ChooseOutputDevice();

    double m_duration = 0.0;
    std::int32_t m_harmonicN = 0;
    bool m_playWaveFile = false;
    double m_volumeAdjust = 0.0;

    ToneTableModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_recentMenu = nullptr;
    QAction* m_newAction = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_makeWaveAction = nullptr;
    QAction* m_quitAction = nullptr;
    QAction* m_aboutAction = nullptr;
    QWidget* m_fieldGroup = nullptr;
    QWidget* m_buttonGroup = nullptr;
    QBoxLayout* m_controlRow = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_makeWaveFile = nullptr;
    QLineEdit* m_durationEdit = nullptr;
    QLineEdit* m_harmonicNEdit = nullptr;
    QCheckBox* m_playCheck = nullptr;
    QLineEdit* m_volumeEdit = nullptr;
    QPushButton* m_openTable = nullptr;
    QPushButton* m_saveTable = nullptr;

    QString m_tablePath;
    bool m_modified = false;  // the fields; the table's changes are on the undo stack
    TableEditor* m_editor = nullptr;
    bool m_running = false;
    bool m_closeAfterRun = false;

    // One run at a time: its output path and the runner that carries it out.
    QString m_outputPath;
    QStringList m_fieldWarnings;  // of the run going or last shown
    RenderRunner* m_runner = nullptr;

    SoundPanel* m_sound = nullptr;
    QLabel* m_playback = nullptr;
};
