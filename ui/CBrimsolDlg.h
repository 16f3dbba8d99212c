// CBrimsolDlg: the main dialog. The tone table above; below it a status line and one row of
// fields (duration, harmonic number N, volume adjustment), the "Play Wave File" check box and
// the buttons. "Make Wave File" renders on a worker thread behind a modal progress dialog.
// Everything that would open a dialog of its own or play sound goes through a virtual
// function, so that a test can answer it.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

#include "job/MakeWaveJob.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RenderRunner;
class SoundPanel;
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
    /// True while the table holds edits that were not saved.
    bool IsModified() const { return m_modified; }
    /// True from the start of a rendering run until its result has been handled.
    bool IsRunning() const { return m_running; }

    /// Replaces the table with the file at `path` and makes its folder the current folder,
    /// against which the table's relative wave file names resolve. A refused file leaves the
    /// table and the current folder as they were and shows why. True on success.
    bool OpenTableFile(const QString& path);
    /// Writes the table to `path`; true on success, else shows why.
    bool SaveTableFile(const QString& path);

public slots:
    void OnMakeWaveFile();
    void OnOpenTable();
    void OnSaveTable();
    void OnAbout();
    /// Enter in a field or on the grid never closes the program.
    void accept() override;
    /// Escape and the close box: asks first when the table has unsaved edits.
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
    /// True when the user agrees to lose the unsaved edits.
    virtual bool AskDiscardChanges();
    /// Starts playing `path` asynchronously; false and `error` when it cannot be played.
    virtual bool StartPlayback(const QString& path, QString& error);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildGrid();
    void BuildStatusLine();
    /// The fields and buttons in one row, labels joined to their fields.
    QHBoxLayout* BuildFieldRow();
    void BuildLayout(QHBoxLayout* fieldRow);
    void SetTabOrder();
    void ConnectButtons();
    /// The context menu's commands, whose shortcuts work anywhere in the window.
    void BuildActions();
    void ShowFieldValues();
    /// Reads and checks the fields in order: duration, N, check box, volume. Stops at the
    /// first failing field: shows its message, selects its text and returns false.
    bool ReadFields();
    void FailField(QLineEdit* field, const std::string& message);
    void OnJobFinished(const brimsol::MakeWaveResult& result);
    void SetRunning(bool running);
    QString DescribeResult(const brimsol::MakeWaveResult& result) const;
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
    QLabel* m_status = nullptr;
    QPushButton* m_makeWaveFile = nullptr;
    QLineEdit* m_durationEdit = nullptr;
    QLineEdit* m_harmonicNEdit = nullptr;
    QCheckBox* m_playCheck = nullptr;
    QLineEdit* m_volumeEdit = nullptr;
    QPushButton* m_openTable = nullptr;
    QPushButton* m_saveTable = nullptr;

    bool m_modified = false;
    bool m_running = false;
    bool m_closeAfterRun = false;

    // One run at a time: its output path and the runner that carries it out.
    QString m_outputPath;
    RenderRunner* m_runner = nullptr;

    SoundPanel* m_sound = nullptr;
    QLabel* m_playback = nullptr;
};
