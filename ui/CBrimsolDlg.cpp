#include "CBrimsolDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "CAboutDlg.h"
#include "CBrimsolApp.h"
#include "RenderRunner.h"
#include "SoundPanel.h"
#include "ToneTableModel.h"
#include "job/DialogFields.h"
#include "table/ToneTable.h"
#include "table/ToneTableCsv.h"

// The icons live in the resource file compiled into this static library; registering it
// here keeps the linker from dropping it.
static void InitResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(brimsol);
        return true;
    }();
    (void)registered;
}

namespace {

constexpr int kFieldWidth = 76;    // pixels, the three edit boxes
constexpr int kStartWidth = 1120;  // pixels, the window when it first shows
constexpr int kStartHeight = 640;  // the table above, the waveform and spectrum below
constexpr char kOutputDeviceKey[] = "audio/outputDevice";
constexpr int kHeaderPadding = 8;  // pixels around the two header lines

QString Caption() {
    return QStringLiteral("Brimsol");
}

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace

CBrimsolDlg::CBrimsolDlg(QWidget* parent) : QDialog(parent) {
    InitResources();
    setWindowTitle(Caption());
    setObjectName("brimsolDialog");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(CBrimsolApp::Icon());

    BuildControls();

    m_duration = 1.0;
    m_harmonicN = 1;
    m_playWaveFile = true;
    m_volumeAdjust = 1.0;
    ShowFieldValues();
    OnSoundEdit();

    resize(kStartWidth, kStartHeight);
    m_grid->setFocus();
}

CBrimsolDlg::~CBrimsolDlg() {
    // The runner waits for its thread; its result is not shown any more.
    if (m_runner != nullptr) {
        disconnect(m_runner, nullptr, this, nullptr);
        delete m_runner;
        m_runner = nullptr;
    }
    // The base class hides the window after this, which moves the focus out of a field: its
    // editingFinished must not reach this half-destroyed window.
    for (QLineEdit* field : {m_durationEdit, m_harmonicNEdit, m_volumeEdit})
        disconnect(field, nullptr, this, nullptr);
}

void CBrimsolDlg::BuildControls() {
    BuildGrid();
    BuildStatusLine();
    BuildSoundPanel();
    QHBoxLayout* fieldRow = BuildFieldRow();
    BuildLayout(fieldRow);
    SetTabOrder();
    ConnectButtons();
    BuildActions();

    m_runner = new RenderRunner(this);
    connect(m_runner, &RenderRunner::finished, this, &CBrimsolDlg::OnJobFinished);
}

void CBrimsolDlg::BuildGrid() {
    m_model = new ToneTableModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName("grid");
    m_grid->setModel(m_model);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // "harmonic 25" is wider than its 65-pixel column: headers wrap onto two lines.
    QHeaderView* header = m_grid->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    header->setMinimumHeight(2 * header->fontMetrics().height() + kHeaderPadding);
    for (int column = 0; column < brimsol::kColumnCount; ++column) {
        const int width = brimsol::ColumnWidth(column);
        if (width > 0) m_grid->setColumnWidth(column, width);
    }
    m_grid->installEventFilter(this);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) m_model->OnCurrentRowChanged(current.row());
            });
    connect(m_model, &ToneTableModel::CellEdited, this, [this] { m_modified = true; });
}

void CBrimsolDlg::BuildStatusLine() {
    m_status = new QLabel(this);
    m_status->setObjectName("status");
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

QHBoxLayout* CBrimsolDlg::BuildFieldRow() {
    m_makeWaveFile = new QPushButton(tr("Make Wave File"), this);
    m_makeWaveFile->setObjectName("makeWaveFile");
    auto* durationLabel = new QLabel(tr("Duration (in seconds): "), this);
    m_durationEdit = new QLineEdit(this);
    m_durationEdit->setObjectName("duration");
    auto* harmonicLabel = new QLabel(tr("Main Freq starts at harmonic N:"), this);
    m_harmonicNEdit = new QLineEdit(this);
    m_harmonicNEdit->setObjectName("harmonicN");
    m_playCheck = new QCheckBox(tr("Play Wave File"), this);
    m_playCheck->setObjectName("playWaveFile");
    auto* volumeLabel = new QLabel(tr("Volume Adjust: "), this);
    m_volumeEdit = new QLineEdit(this);
    m_volumeEdit->setObjectName("volumeAdjust");
    m_openTable = new QPushButton(tr("Open Table..."), this);
    m_openTable->setObjectName("openTable");
    m_saveTable = new QPushButton(tr("Save Table..."), this);
    m_saveTable->setObjectName("saveTable");

    durationLabel->setBuddy(m_durationEdit);
    harmonicLabel->setBuddy(m_harmonicNEdit);
    volumeLabel->setBuddy(m_volumeEdit);
    for (QLineEdit* edit : {m_durationEdit, m_harmonicNEdit, m_volumeEdit})
        edit->setFixedWidth(kFieldWidth);
    // No button is a default button: Enter in a field does nothing.
    for (QPushButton* button : {m_makeWaveFile, m_openTable, m_saveTable}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* fields = new QHBoxLayout;
    fields->addWidget(durationLabel);
    fields->addWidget(m_durationEdit);
    fields->addSpacing(12);
    fields->addWidget(harmonicLabel);
    fields->addWidget(m_harmonicNEdit);
    fields->addSpacing(12);
    fields->addWidget(volumeLabel);
    fields->addWidget(m_volumeEdit);
    fields->addSpacing(12);
    fields->addWidget(m_playCheck);
    fields->addWidget(m_makeWaveFile);
    fields->addStretch(1);
    fields->addWidget(m_openTable);
    fields->addWidget(m_saveTable);
    return fields;
}

void CBrimsolDlg::BuildLayout(QHBoxLayout* fieldRow) {
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName("tableAndSound");
    split->addWidget(m_grid);
    split->addWidget(m_sound);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_playback);
    layout->addLayout(statusRow);
    layout->addLayout(fieldRow);
}

void CBrimsolDlg::SetTabOrder() {
    setTabOrder(m_grid, m_makeWaveFile);
    setTabOrder(m_makeWaveFile, m_durationEdit);
    setTabOrder(m_durationEdit, m_harmonicNEdit);
    setTabOrder(m_harmonicNEdit, m_playCheck);
    setTabOrder(m_playCheck, m_volumeEdit);
    setTabOrder(m_volumeEdit, m_openTable);
    setTabOrder(m_openTable, m_saveTable);
}

void CBrimsolDlg::ConnectButtons() {
    connect(m_makeWaveFile, &QPushButton::clicked, this, &CBrimsolDlg::OnMakeWaveFile);
    connect(m_openTable, &QPushButton::clicked, this, &CBrimsolDlg::OnOpenTable);
    connect(m_saveTable, &QPushButton::clicked, this, &CBrimsolDlg::OnSaveTable);
    for (QLineEdit* field : {m_durationEdit, m_harmonicNEdit, m_volumeEdit})
        connect(field, &QLineEdit::editingFinished, this, &CBrimsolDlg::OnSoundEdit);
}

void CBrimsolDlg::BuildActions() {
    auto* open = new QAction(tr("&Open Table..."), this);
    open->setObjectName("openTableAction");
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(open, &QAction::triggered, this, &CBrimsolDlg::OnOpenTable);
    auto* save = new QAction(tr("&Save Table..."), this);
    save->setObjectName("saveTableAction");
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, &CBrimsolDlg::OnSaveTable);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    auto* about = new QAction(tr("&About Brimsol..."), this);
    about->setObjectName("aboutAction");
    about->setShortcut(QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, &CBrimsolDlg::OnAbout);
    addActions({open, save, separator, about});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CBrimsolDlg::ShowFieldValues() {
    m_durationEdit->setText(QString::fromStdString(brimsol::FormatFieldNumber(m_duration)));
    m_harmonicNEdit->setText(QString::number(m_harmonicN));
    m_playCheck->setChecked(m_playWaveFile);
    m_volumeEdit->setText(QString::fromStdString(brimsol::FormatFieldNumber(m_volumeAdjust)));
}

bool CBrimsolDlg::ReadFields() {
    const brimsol::FieldCheck duration =
        brimsol::CheckDurationField(m_durationEdit->text().toStdString());
    if (!duration.ok) {
        FailField(m_durationEdit, duration.message);
        return false;
    }
    m_duration = duration.number;

    const brimsol::FieldCheck harmonicN =
        brimsol::CheckHarmonicNField(m_harmonicNEdit->text().toStdString());
    if (!harmonicN.ok) {
        FailField(m_harmonicNEdit, harmonicN.message);
        return false;
    }
    m_harmonicN = harmonicN.integer;

    m_playWaveFile = m_playCheck->isChecked();

    const brimsol::FieldCheck volume =
        brimsol::CheckVolumeAdjustField(m_volumeEdit->text().toStdString());
    if (!volume.ok) {
        FailField(m_volumeEdit, volume.message);
        return false;
    }
    m_volumeAdjust = volume.number;
    return true;
}

void CBrimsolDlg::FailField(QLineEdit* field, const std::string& message) {
    ShowWarning(QString::fromStdString(message));
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void CBrimsolDlg::OnMakeWaveFile() {
    if (m_running) return;
    if (!ReadFields()) return;
    const QString path = ChooseOutputPath();
    if (path.isEmpty()) return;

    m_outputPath = path;
    brimsol::MakeWaveSettings settings;
    settings.duration = m_duration;
    settings.harmonicN = m_harmonicN;
    settings.volumeAdjust = m_volumeAdjust;
    m_sound->Controller()->Stop();  // a new render ends the preview and the playback before it
    SetRunning(true);
    m_runner->StartMakeWaveFile(m_model->Table(), settings, LocalPath(path), Caption(),
                                tr("Writing %1 ...").arg(Native(path)));
}

void CBrimsolDlg::OnJobFinished(const brimsol::MakeWaveResult& result) {
    SetRunning(false);
    switch (result.status) {
        case brimsol::MakeWaveResult::Status::Written: {
            QString text = DescribeResult(result);
            if (m_playWaveFile) {
                QString error;
                if (!StartPlayback(m_outputPath, error)) {
                    QApplication::beep();
                    text += tr("\nNot played: %1").arg(error);
                    m_sound->Controller()->ShowFile(m_outputPath);
                }
            } else {
                m_sound->Controller()->ShowFile(m_outputPath);
            }
            m_status->setText(text);
            break;
        }
        case brimsol::MakeWaveResult::Status::Cancelled:
            m_status->setText(tr("Cancelled: %1 was not written.").arg(Native(m_outputPath)));
            break;
        case brimsol::MakeWaveResult::Status::Failed: {
            QString message = QString::fromStdString(result.message);
            if (!message.contains(m_outputPath))
                message = tr("Cannot write %1:\n%2").arg(Native(m_outputPath), message);
            m_status->setText(tr("Not written: %1").arg(message.simplified()));
            ShowWarning(message);
            break;
        }
    }
    emit MakeWaveFinished();

    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        reject();
    }
}

QString CBrimsolDlg::DescribeResult(const brimsol::MakeWaveResult& result) const {
    QString text = tr("Wrote %1: %2 s, %3 samples.")
                       .arg(Native(m_outputPath),
                            QString::fromStdString(brimsol::FormatFieldNumber(m_duration)))
                       .arg(result.sampleCount);
    for (const brimsol::SourceWarning& warning : result.warnings) {
        text +=
            tr("\nNo samples from row %1, \"%2\", \"%3\": %4")
                .arg(warning.row)
                .arg(QString::fromStdString(brimsol::ToneTable::HeaderText(warning.column)),
                     QString::fromStdString(warning.file), QString::fromStdString(warning.reason));
    }
    return text;
}

void CBrimsolDlg::SetRunning(bool running) {
    m_running = running;
    m_model->SetLocked(running);
    for (QPushButton* button : {m_makeWaveFile, m_openTable, m_saveTable})
        button->setEnabled(!running);
    for (QAction* action : actions())
        if (action->objectName() != "aboutAction") action->setEnabled(!running);
}

bool CBrimsolDlg::OpenTableFile(const QString& path) {
    // Wave file names in a table are relative to the current folder, which becomes the
    // table's own folder: a table opens with the files beside it, wherever it was started.
    const QFileInfo file(path);
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(file.absolutePath());
    brimsol::CsvReadResult read = brimsol::ReadToneTableCsv(LocalPath(file.absoluteFilePath()));
    if (!read.ok) {
        QDir::setCurrent(previousFolder);
        ShowWarning(tr("The table was not opened.\n%1").arg(QString::fromStdString(read.error)));
        return false;
    }
    if (m_modified && !AskDiscardChanges()) {
        QDir::setCurrent(previousFolder);
        return false;
    }
    // A table of the header row alone gets one "blank" row, so that the grid has a cell
    // to select and grow from; a trailing "blank" row renders nothing.
    if (read.table.RowCount() == 1) read.table.OnSelectionChanged(0);
    m_model->SetTable(read.table);
    m_modified = false;
    m_status->setText(tr("Opened %1.").arg(Native(file.absoluteFilePath())));
    return true;
}

bool CBrimsolDlg::SaveTableFile(const QString& path) {
    std::string error;
    if (!brimsol::WriteToneTableCsv(m_model->Table(), LocalPath(path), error)) {
        ShowWarning(
            tr("Cannot save the table %1:\n%2").arg(Native(path), QString::fromStdString(error)));
        return false;
    }
    m_modified = false;
    m_status->setText(tr("Saved the table to %1.").arg(Native(path)));
    return true;
}

void CBrimsolDlg::OnOpenTable() {
    if (m_running) return;
    const QString path = ChooseTableToOpen();
    if (!path.isEmpty()) OpenTableFile(path);
}

void CBrimsolDlg::OnSaveTable() {
    if (m_running) return;
    const QString path = ChooseTableToSave();
    if (!path.isEmpty()) SaveTableFile(path);
}

void CBrimsolDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CBrimsolDlg::accept() {}

void CBrimsolDlg::reject() {
    if (m_running) {
        // Closing waits for the run to stop; it then closes as usual.
        m_runner->Cancel();
        m_closeAfterRun = true;
        return;
    }
    if (m_modified && !AskDiscardChanges()) return;
    m_sound->Controller()->Stop();
    QDialog::reject();
}

bool CBrimsolDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Only keys that reach the view itself come here; an open cell editor keeps its own.
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid() && m_grid->indexWidget(current) == nullptr) {
            m_model->setData(current, QString(), Qt::EditRole);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString CBrimsolDlg::ChooseOutputPath() {
    QFileDialog dialog(this, tr("Make Wave File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    dialog.setNameFilter(QStringLiteral("*.wav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString CBrimsolDlg::ChooseTableToOpen() {
    return QFileDialog::getOpenFileName(this, tr("Open Table"), QString(),
                                        tr("Tone tables (*.csv);;All files (*)"));
}

QString CBrimsolDlg::ChooseTableToSave() {
    QFileDialog dialog(this, tr("Save Table"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilter(tr("Tone tables (*.csv)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void CBrimsolDlg::ShowWarning(const QString& text) {
    QMessageBox::warning(this, Caption(), text);
}

bool CBrimsolDlg::AskDiscardChanges() {
    return QMessageBox::question(this, Caption(),
                                 tr("The table has changes that were not saved.\n"
                                    "Discard them?"),
                                 QMessageBox::Discard | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Discard;
}

bool CBrimsolDlg::StartPlayback(const QString& path, QString& error) {
    return m_sound->Controller()->PlayFile(path, error);
}

// ---- Hearing and seeing the sound ----

void CBrimsolDlg::BuildSoundPanel() {
    m_sound = new SoundPanel(this);
    m_playback = new QLabel(this);
    m_playback->setObjectName("playbackStatus");
    m_sound->SetTableSource([this](brimsol::ToneTable& table, brimsol::MakeWaveSettings& settings) {
        if (!ReadFields()) return false;
        table = m_model->Table();
        settings.duration = m_duration;
        settings.harmonicN = m_harmonicN;
        settings.volumeAdjust = m_volumeAdjust;
        return true;
    });
    connect(m_sound, &SoundPanel::statusText, m_status, &QLabel::setText);
    connect(m_sound, &SoundPanel::fileAnalysed, this,
            [this](const QString& text) { m_status->setText(m_status->text() + "\n" + text); });
    connect(m_sound, &SoundPanel::playbackText, m_playback, &QLabel::setText);
    connect(m_model, &ToneTableModel::CellEdited, this, &CBrimsolDlg::OnSoundEdit);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CBrimsolDlg::OnSoundEdit);

    auto* separator = new QAction(this);
    separator->setSeparator(true);
    auto* device = new QAction(tr("Output &Device..."), this);
    device->setObjectName("outputDeviceAction");
    connect(device, &QAction::triggered, this, &CBrimsolDlg::ChooseOutputDevice);
    addActions({separator, m_sound->PreviewAction(), m_sound->PlayStopAction(),
                m_sound->StopAction(), m_sound->ReplayAction(), m_sound->AuditionAction(), device});
    const QString remembered = QSettings().value(kOutputDeviceKey).toString();
    if (!remembered.isEmpty()) m_sound->Controller()->SetOutputDevice(remembered);
}

bool CBrimsolDlg::FieldsQuietly(brimsol::MakeWaveSettings& settings) const {
    const auto duration = brimsol::CheckDurationField(m_durationEdit->text().toStdString());
    const auto harmonicN = brimsol::CheckHarmonicNField(m_harmonicNEdit->text().toStdString());
    const auto volume = brimsol::CheckVolumeAdjustField(m_volumeEdit->text().toStdString());
    if (!duration.ok || !harmonicN.ok || !volume.ok) return false;
    settings.duration = duration.number;
    settings.harmonicN = harmonicN.integer;
    settings.volumeAdjust = volume.number;
    return true;
}

void CBrimsolDlg::OnSoundEdit() {
    brimsol::MakeWaveSettings settings;
    if (!FieldsQuietly(settings)) return;  // the field's own check speaks when it is used
    const QModelIndex current = m_grid->currentIndex();
    m_sound->SelectRow(m_model->Table(), current.isValid() ? current.row() : 0, settings.harmonicN);
    m_sound->TableEdited();
}

void CBrimsolDlg::ChooseOutputDevice() {
    QString error;
    QStringList devices = m_sound->Controller()->OutputDevices(error);
    if (devices.isEmpty()) {
        ShowWarning(error.isEmpty()
                        ? tr("SDL names no output device; the system's default is used.")
                        : tr("Cannot list the output devices: %1").arg(error));
        return;
    }
    const QString defaultName = tr("(the system's default)");
    devices.prepend(defaultName);
    bool ok = false;
    const QString current = QString::fromStdString(m_sound->Controller()->Player().OutputDevice());
    const int at = std::max<int>(0, static_cast<int>(devices.indexOf(current)));
    const QString chosen = QInputDialog::getItem(this, tr("Output Device"), tr("Play through:"),
                                                 devices, at, false, &ok);
    if (!ok) return;
    const QString name = chosen == defaultName ? QString() : chosen;
    m_sound->Controller()->SetOutputDevice(name);
    QSettings().setValue(kOutputDeviceKey, name);
}
