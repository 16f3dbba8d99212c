/*
 * Attaches What's This help to the main window's controls. Describe takes the field row, the grid,
 * the sound panel and the reload bar once they are built and sets a rich text on each control and
 * action; DescribeStatusBar does the same for the status line's buttons. The reload and status
 * buttons are found by object name, and a name that finds nothing is skipped without an error.
 * Every text goes through tr, so it can be translated.
 */
#include "WindowHelp.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "FieldRow.h"
#include "ReloadBar.h"
#include "SoundPanel.h"
#include "SpectrumView.h"
#include "WaveformView.h"

void WindowHelp::Describe(FieldRow& fields, QAbstractItemView& grid, SoundPanel& sound,
                          ReloadBar& reloadBar) {
    using brimsol::SettingField;
    // The <b> tags work because What's This shows rich text.
    grid.setWhatsThis(
        tr("<b>The table of voices.</b> Each row is one voice of 25 partials: its wave file "
           "name (\"sine.wav\" for sine partials), main volume, AM and FM wave files, main "
           "frequency in Hz, the amplitudes of harmonics 2 to 25 and the start phases of the "
           "25 partials in radians. Type into a cell to replace its text; Enter, Tab and the "
           "arrow keys commit it and move on, F2 edits it in place and Escape drops the entry. "
           "A cell's tooltip says what its column takes."));
    // The button in the grid's corner, above the row numbers.
    for (QAbstractButton* corner : grid.findChildren<QAbstractButton*>())
        corner->setWhatsThis(tr("Selects every cell of the table (Ctrl+A)."));
    // FieldRow's Field and button getters are used without a null check, so every field and button
    // must already exist.
    fields.Field(SettingField::Duration)
        ->setWhatsThis(tr("<b>Duration (in seconds)</b>: the length of the sound, a number "
                          "from 0.001 to 1000. It is saved in the table file."));
    fields.Field(SettingField::HarmonicN)
        ->setWhatsThis(
            tr("<b>Main Freq starts at harmonic N</b>: a whole number from 1 to 100. The Main "
               "Frequency is harmonic N; the further partials are harmonics N + 1, N + 2, ... "
               "of the Main Frequency divided by N."));
    fields.Field(SettingField::VolumeAdjust)
        ->setWhatsThis(tr("<b>Volume Adjust</b>: every voice's volume is multiplied by this "
                          "number; any number, zero and negative ones included."));
    fields.PlayCheck()->setWhatsThis(
        tr("<b>Play Wave File</b>: when checked, Make Wave File plays the file once it is "
           "written."));
    fields.MakeWaveButton()->setWhatsThis(
        tr("<b>Make Wave File</b> checks the fields, asks for the output file and renders "
           "every voice of the table into one 96 kHz mono 16-bit wave file (Ctrl+R)."));
    fields.OpenButton()->setWhatsThis(
        tr("<b>Open Table...</b> opens a table file, asking first about unsaved changes "
           "(Ctrl+O)."));
    fields.SaveButton()->setWhatsThis(
        tr("<b>Save Table</b> saves the table and the settings in the table file, and asks for "
           "a name the first time (Ctrl+S)."));

    // The sound panel's help goes on its actions, so it applies wherever those actions appear.
    sound.PreviewAction()->setWhatsThis(
        tr("<b>Preview</b> renders the table, at most its first 10 s, into memory and plays it; "
           "no file is written (F5)."));
    sound.PlayStopAction()->setWhatsThis(
        tr("<b>Play/Stop</b> plays the last sound, or stops the one playing (Space)."));
    sound.StopAction()->setWhatsThis(tr("<b>Stop</b> stops the player."));
    sound.ReplayAction()->setWhatsThis(tr("<b>Replay</b> plays the last sound again, once."));
    sound.AuditionAction()->setWhatsThis(
        tr("<b>Live Audition</b> loops the preview and switches to the new sound after every "
           "accepted change of a cell, a field or a row."));
    sound.OutputDeviceAction()->setWhatsThis(
        tr("<b>Output Device...</b> chooses the audio device that plays the sound; the choice "
           "is remembered."));
    // The two plots are widgets, so each carries its own help.
    sound.Waveform()->setWhatsThis(
        tr("<b>The waveform</b> of the last rendered sound or written file. The mouse wheel or "
           "+ and - zoom in and out down to single samples, 0 shows the whole sound. Samples "
           "clamped at full scale are marked in red; a line shows the play position."));
    sound.Spectrum()->setWhatsThis(
        tr("<b>The spectrum</b> of the last rendered sound in dBFS (0 to -120) from 20 Hz to "
           "48 kHz. Dashed lines mark the partials of the current row."));

    // Looked up by object name; a renamed button quietly gets no help.
    if (auto* reload = reloadBar.findChild<QPushButton*>("reloadButton"))
        reload->setWhatsThis(
            tr("<b>Reload</b> opens the table file again as the other "
               "program left it."));
    if (auto* keep = reloadBar.findChild<QPushButton*>("keepButton"))
        keep->setWhatsThis(
            tr("<b>Keep This Table</b> keeps the table as it is here; the next "
               "Save asks before it writes over the other program's file."));
}

// findChild searches the whole window, so the buttons may sit anywhere under it.
void WindowHelp::DescribeStatusBar(QWidget& window) {
    if (auto* more = window.findChild<QPushButton*>("statusMore"))
        more->setWhatsThis(
            tr("<b>And N more</b> lists every message of the status line that does not fit in "
               "its three lines."));
    // Skipped like the button above when no child has this name.
    if (auto* cancel = window.findChild<QPushButton*>("cancelOpen"))
        cancel->setWhatsThis(
            tr("<b>Cancel Opening</b> stops reading the table file; the table shown stays as "
               "it was."));
}
