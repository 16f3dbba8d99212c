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
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

#include "CAboutDlg.h"
#include "CBrimsolApp.h"
#include "RenderRunner.h"
#include "SoundPanel.h"
#include "TableEditor.h"
#include "ToneTableModel.h"
#include "ToneTableView.h"
#include "files/SafeFile.h"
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
constexpr char kRecentFilesKey[] = "document/recentFiles";
constexpr char kGeometryKey[] = "window/geometry";
constexpr int kMaxRecentFiles = 8;
constexpr int kHeaderPadding = 8;    // pixels around the two header lines
constexpr int kMinimumHeight = 560;  // the table, the sound panel and two rows of controls

// The start-up fields: 1 s, N = 1, volume adjustment 1, Play Wave File checked.
constexpr double kDefaultDuration = 1.0;
constexpr std::int32_t kDefaultHarmonicN = 1;
constexpr double kDefaultVolumeAdjust = 1.0;
constexpr bool kDefaultPlayWaveFile = true;

QString Caption() {
    return QStringLiteral("Brimsol");
}

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString FromLocal(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

CBrimsolDlg::CBrimsolDlg(QWidget* parent) : QDialog(parent) {
    InitResources();
    setObjectName("brimsolDialog");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(CBrimsolApp::Icon());

    BuildControls();

    m_duration = kDefaultDuration;
    m_harmonicN = kDefaultHarmonicN;
    m_playWaveFile = kDefaultPlayWaveFile;
    m_volumeAdjust = kDefaultVolumeAdjust;
    ShowFieldValues();
    OnSoundEdit();
    UpdateTitle();

    RestoreWindowSize();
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
    QBoxLayout* fieldRow = BuildFieldRow();
    BuildActions();
    BuildMenuBar();
    BuildLayout(fieldRow);
    SetTabOrder();
    ConnectButtons();

    m_runner = new RenderRunner(this);
    connect(m_runner, &RenderRunner::finished, this, &CBrimsolDlg::OnJobFinished);
}

void CBrimsolDlg::BuildGrid() {
    m_model = new ToneTableModel(this);
    m_grid = new ToneTableView(this);
    m_grid->setObjectName("grid");
    m_grid->setModel(m_model);
    // "harmonic 25" is wider than its 65-pixel column: headers wrap onto two lines.
    QHeaderView* header = m_grid->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    header->setMinimumHeight(2 * header->fontMetrics().height() + kHeaderPadding);
    for (int column = 0; column < brimsol::kColumnCount; ++column) {
        const int width = brimsol::ColumnWidth(column);
        if (width > 0) m_grid->setColumnWidth(column, width);
    }
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) m_model->OnCurrentRowChanged(current.row());
            });
    m_editor = new TableEditor(m_grid, m_model, this);
    m_editor->SetTableFolder([this] { return TableFolder(); });
    connect(m_editor, &TableEditor::statusText, this,
            [this](const QString& text) { m_status->setText(text); });
    connect(m_editor->UndoStack(), &QUndoStack::cleanChanged, this,
            [this] { setWindowModified(IsModified()); });
    // A refused edit keeps the old text without a box; the status line says what the column
    // takes.
    connect(m_model, &ToneTableModel::EditRejected, this, [this](int row, int column) {
        m_status->setText(tr("Row %1 kept its text. %2.")
                              .arg(row)
                              .arg(QString::fromStdString(brimsol::ToneTable::CellRule(column))));
    });
}

void CBrimsolDlg::BuildStatusLine() {
    m_status = new QLabel(this);
    m_status->setObjectName("status");
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

QBoxLayout* CBrimsolDlg::BuildFieldRow() {
    m_fieldGroup = new QWidget(this);
    m_buttonGroup = new QWidget(this);
    m_makeWaveFile = new QPushButton(tr("&Make Wave File"), m_buttonGroup);
    m_makeWaveFile->setObjectName("makeWaveFile");
    auto* durationLabel = new QLabel(tr("&Duration (in seconds): "), m_fieldGroup);
    m_durationEdit = new QLineEdit(m_fieldGroup);
    m_durationEdit->setObjectName("duration");
    m_durationEdit->setToolTip(tr("From 0.001 to 1000 seconds"));
    auto* harmonicLabel = new QLabel(tr("Main Freq starts at harmonic &N:"), m_fieldGroup);
    m_harmonicNEdit = new QLineEdit(m_fieldGroup);
    m_harmonicNEdit->setObjectName("harmonicN");
    m_harmonicNEdit->setToolTip(tr("A whole number from 1 to 100"));
    m_playCheck = new QCheckBox(tr("&Play Wave File"), m_fieldGroup);
    m_playCheck->setObjectName("playWaveFile");
    auto* volumeLabel = new QLabel(tr("&Volume Adjust: "), m_fieldGroup);
    m_volumeEdit = new QLineEdit(m_fieldGroup);
    m_volumeEdit->setObjectName("volumeAdjust");
    m_volumeEdit->setToolTip(tr("Any number; every voice's volume is multiplied by it"));
    m_openTable = new QPushButton(tr("&Open Table..."), m_buttonGroup);
    m_openTable->setObjectName("openTable");
    m_saveTable = new QPushButton(tr("&Save Table"), m_buttonGroup);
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

    auto* fields = new QHBoxLayout(m_fieldGroup);
    fields->setContentsMargins(0, 0, 0, 0);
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
    fields->addStretch(1);
    auto* buttons = new QHBoxLayout(m_buttonGroup);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_makeWaveFile);
    buttons->addStretch(1);
    buttons->addWidget(m_openTable);
    buttons->addWidget(m_saveTable);
    // Side by side where they fit, else the buttons below the fields (resizeEvent).
    m_controlRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_controlRow->addWidget(m_fieldGroup);
    m_controlRow->addWidget(m_buttonGroup, 1);
    return m_controlRow;
}

void CBrimsolDlg::BuildLayout(QBoxLayout* fieldRow) {
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    // The window may be narrower than one row of controls: the rows then stack.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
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

    const int stackedWidth =
        std::max(m_fieldGroup->sizeHint().width(), m_buttonGroup->sizeHint().width()) +
        layout->contentsMargins().left() + layout->contentsMargins().right();
    setMinimumSize(std::max(stackedWidth, m_sound->minimumSizeHint().width()), kMinimumHeight);
}

void CBrimsolDlg::resizeEvent(QResizeEvent* event) {
    const QMargins margins = layout()->contentsMargins();
    const int oneRow = m_fieldGroup->sizeHint().width() + m_controlRow->spacing() +
                       m_buttonGroup->sizeHint().width() + margins.left() + margins.right();
    m_controlRow->setDirection(event->size().width() >= oneRow ? QBoxLayout::LeftToRight
                                                               : QBoxLayout::TopToBottom);
    QDialog::resizeEvent(event);
}

void CBrimsolDlg::SetTabOrder() {
    // The order on the screen: the grid, then the fields left to right, then the buttons.
    setTabOrder(m_grid, m_durationEdit);
    setTabOrder(m_durationEdit, m_harmonicNEdit);
    setTabOrder(m_harmonicNEdit, m_volumeEdit);
    setTabOrder(m_volumeEdit, m_playCheck);
    setTabOrder(m_playCheck, m_makeWaveFile);
    setTabOrder(m_makeWaveFile, m_openTable);
    setTabOrder(m_openTable, m_saveTable);
}

void CBrimsolDlg::ConnectButtons() {
    connect(m_makeWaveFile, &QPushButton::clicked, this, &CBrimsolDlg::OnMakeWaveFile);
    connect(m_openTable, &QPushButton::clicked, this, &CBrimsolDlg::OnOpenTable);
    connect(m_saveTable, &QPushButton::clicked, this, &CBrimsolDlg::OnSave);
    for (QLineEdit* field : {m_durationEdit, m_harmonicNEdit, m_volumeEdit}) {
        connect(field, &QLineEdit::editingFinished, this, &CBrimsolDlg::OnSoundEdit);
        // The settings are part of the table file: a typed change is an unsaved change.
        connect(field, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    }
    connect(m_playCheck, &QCheckBox::clicked, this, [this] { SetModified(true); });
}

void CBrimsolDlg::BuildActions() {
    const auto make = [this](const QString& text, const char* name, const QKeySequence& keys) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        return action;
    };
    m_newAction = make(tr("&New"), "newAction", QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newAction, &QAction::triggered, this, &CBrimsolDlg::OnNew);
    m_openAction = make(tr("&Open..."), "openTableAction", QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(m_openAction, &QAction::triggered, this, &CBrimsolDlg::OnOpenTable);
    m_saveAction = make(tr("&Save"), "saveTableAction", QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(m_saveAction, &QAction::triggered, this, &CBrimsolDlg::OnSave);
    m_saveAsAction = make(tr("Save &As..."), "saveTableAsAction",
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(m_saveAsAction, &QAction::triggered, this, &CBrimsolDlg::OnSaveAs);
    m_makeWaveAction =
        make(tr("&Make Wave File..."), "makeWaveFileAction", QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(m_makeWaveAction, &QAction::triggered, this, &CBrimsolDlg::OnMakeWaveFile);
    m_quitAction = make(tr("&Quit"), "quitAction", QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setMenuRole(QAction::QuitRole);
    connect(m_quitAction, &QAction::triggered, this, &CBrimsolDlg::reject);
    m_aboutAction = make(tr("&About Brimsol..."), "aboutAction", QKeySequence(Qt::Key_F1));
    m_aboutAction->setMenuRole(QAction::AboutRole);
    connect(m_aboutAction, &QAction::triggered, this, &CBrimsolDlg::OnAbout);

    // The context menu: the commonest commands, then the sound's (BuildSoundPanel).
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addActions({m_openAction, m_saveAction, separator, m_aboutAction});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CBrimsolDlg::BuildMenuBar() {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName("menuBar");

    QMenu* file = m_menuBar->addMenu(tr("&File"));
    file->setObjectName("fileMenu");
    file->addAction(m_newAction);
    file->addAction(m_openAction);
    m_recentMenu = file->addMenu(tr("Open &Recent"));
    m_recentMenu->setObjectName("recentMenu");
    file->addSeparator();
    file->addAction(m_saveAction);
    file->addAction(m_saveAsAction);
    file->addSeparator();
    file->addAction(m_makeWaveAction);
    file->addSeparator();
    file->addAction(m_quitAction);
    UpdateRecentMenu();

    QMenu* edit = m_menuBar->addMenu(tr("&Edit"));
    edit->setObjectName("editMenu");
    edit->addActions(m_editor->Actions());

    QMenu* help = m_menuBar->addMenu(tr("&Help"));
    help->setObjectName("helpMenu");
    help->addAction(m_aboutAction);
}

void CBrimsolDlg::UpdateRecentMenu() {
    m_recentMenu->clear();
    const QStringList recent = QSettings().value(kRecentFilesKey).toStringList();
    for (int i = 0; i < recent.size(); ++i) {
        const QString& path = recent.at(i);
        // "&1 chord.csv  (/home/me/tones)": a digit to choose it by, then the name.
        QAction* action = m_recentMenu->addAction(
            tr("&%1 %2  (%3)")
                .arg(i + 1)
                .arg(QFileInfo(path).fileName().replace('&', QStringLiteral("&&")),
                     Native(QFileInfo(path).absolutePath()).replace('&', QStringLiteral("&&"))));
        action->setData(path);
        connect(action, &QAction::triggered, this, [this, path] {
            if (m_running || !MaybeSave()) return;
            if (LoadTableFile(path)) return;
            // Gone or no longer a table: the warning said why; the entry goes.
            QSettings settings;
            QStringList list = settings.value(kRecentFilesKey).toStringList();
            list.removeAll(path);
            settings.setValue(kRecentFilesKey, list);
            ScheduleRecentMenuUpdate();
        });
    }
    if (!recent.isEmpty()) m_recentMenu->addSeparator();
    QAction* clear = m_recentMenu->addAction(tr("&Clear List"));
    clear->setEnabled(!recent.isEmpty());
    connect(clear, &QAction::triggered, this, [this] {
        QSettings().remove(kRecentFilesKey);
        ScheduleRecentMenuUpdate();
    });
}

void CBrimsolDlg::AddRecentFile(const QString& path) {
    QSettings settings;
    QStringList recent = settings.value(kRecentFilesKey).toStringList();
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kMaxRecentFiles) recent.removeLast();
    settings.setValue(kRecentFilesKey, recent);
    ScheduleRecentMenuUpdate();
}

void CBrimsolDlg::ScheduleRecentMenuUpdate() {
    // Later, on the event loop: the entry whose command runs now must outlive its signal.
    QTimer::singleShot(0, this, &CBrimsolDlg::UpdateRecentMenu);
}

void CBrimsolDlg::RestoreWindowSize() {
    const QByteArray geometry = QSettings().value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty() && restoreGeometry(geometry)) return;
    QSize size(kStartWidth, kStartHeight);
    if (const QScreen* screen = this->screen()) {
        // Room for the frame of the window manager on a small screen.
        const QSize room = screen->availableGeometry().size() * 95 / 100;
        size = size.boundedTo(room).expandedTo(minimumSize());
    }
    resize(size);
}

bool CBrimsolDlg::IsModified() const {
    return m_modified || !m_editor->UndoStack()->isClean();
}

void CBrimsolDlg::SetModified(bool modified) {
    m_modified = modified;
    if (!modified) m_editor->UndoStack()->setClean();
    setWindowModified(IsModified());
}

void CBrimsolDlg::UpdateTitle() {
    const QString name = m_tablePath.isEmpty() ? tr("Untitled") : QFileInfo(m_tablePath).fileName();
    setWindowTitle(tr("%1[*] \u2013 %2").arg(name, Caption()));
    setWindowModified(IsModified());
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
    brimsol::MakeWaveSettings settings;
    if (!MayReplaceLinkedFile(path, settings.replaceLinkedFile)) return;

    m_outputPath = path;
    m_fieldWarnings = IgnoredFieldText();
    settings.duration = m_duration;
    settings.harmonicN = m_harmonicN;
    settings.volumeAdjust = m_volumeAdjust;
    m_sound->Controller()->Stop();  // a new render ends the preview and the playback before it
    SetRunning(true);
    m_runner->StartMakeWaveFile(m_model->Table(), settings, LocalPath(path), Caption(),
                                tr("Writing %1 ...").arg(Native(path)), LocalPath(TableFolder()));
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
    for (const brimsol::SourceWarning& warning : result.warnings)
        text += "\n" + QString::fromStdString(brimsol::DescribeSourceWarning(warning));
    for (const brimsol::SourceWarning& warning : result.formatWarnings)
        text += "\n" + QString::fromStdString(brimsol::DescribeFormatWarning(warning));
    for (const QString& warning : m_fieldWarnings) text += "\n" + warning;
    return text;
}

QStringList CBrimsolDlg::IgnoredFieldText() const {
    const struct {
        QString name;
        const QLineEdit* edit;
        std::string readAs;
    } fields[] = {{tr("Duration"), m_durationEdit, brimsol::FormatFieldNumber(m_duration)},
                  {tr("Harmonic N"), m_harmonicNEdit, std::to_string(m_harmonicN)},
                  {tr("Volume Adjust"), m_volumeEdit, brimsol::FormatFieldNumber(m_volumeAdjust)}};
    QStringList warnings;
    for (const auto& field : fields) {
        const std::string warning =
            brimsol::IgnoredTextWarning(field.edit->text().toStdString(), field.readAs);
        if (!warning.empty()) warnings << field.name + ": " + QString::fromStdString(warning);
    }
    return warnings;
}

void CBrimsolDlg::SetRunning(bool running) {
    m_running = running;
    m_model->SetLocked(running);
    for (QPushButton* button : {m_makeWaveFile, m_openTable, m_saveTable})
        button->setEnabled(!running);
    for (QAction* action :
         {m_newAction, m_openAction, m_saveAction, m_saveAsAction, m_makeWaveAction})
        action->setEnabled(!running);
    m_recentMenu->setEnabled(!running);
    for (QAction* action : actions())
        if (action != m_aboutAction && !action->isSeparator()) action->setEnabled(!running);
}

QString CBrimsolDlg::TableFolder() const {
    return m_tablePath.isEmpty() ? QDir::currentPath() : QFileInfo(m_tablePath).absolutePath();
}

bool CBrimsolDlg::OpenTableFile(const QString& path) {
    if (m_running || !MaybeSave()) return false;
    return LoadTableFile(path);
}

bool CBrimsolDlg::LoadTableFile(const QString& path) {
    const QFileInfo file(path);
    brimsol::CsvReadResult read = brimsol::ReadToneTableCsv(LocalPath(file.absoluteFilePath()));
    if (!read.ok) {
        ShowWarning(tr("The table was not opened.\n%1").arg(QString::fromStdString(read.error)));
        return false;
    }
    // A table of the header row alone gets one "blank" row, so that the grid has a cell
    // to select and grow from; a trailing "blank" row renders nothing.
    if (read.table.RowCount() == 1) read.table.OnSelectionChanged(0);
    m_tablePath = file.absoluteFilePath();
    m_model->SetFolder(LocalPath(file.absolutePath()));
    m_model->SetTable(read.table);
    ShowSettings(read.settings);
    SetModified(false);
    UpdateTitle();
    AddRecentFile(m_tablePath);
    m_status->setText(tr("Opened %1.").arg(Native(m_tablePath)));
    MarkMissingFiles(read.missingFiles);
    OnSoundEdit();
    return true;
}

void CBrimsolDlg::MarkMissingFiles(const std::vector<brimsol::MissingWaveFile>& missing) {
    if (missing.empty()) return;
    QStringList listed;
    for (const brimsol::MissingWaveFile& cell : missing) {
        const QString reason = tr("%1 cannot be opened: %2")
                                   .arg(Native(FromLocal(brimsol::ResolveWaveFileName(
                                            cell.column, cell.name, m_model->Folder()))),
                                        QString::fromStdString(cell.reason));
        m_model->MarkMissingFile(cell.row, cell.column, reason);
        listed << tr("row %1, \"%2\": \"%3\"")
                      .arg(cell.row)
                      .arg(QString::fromStdString(brimsol::ToneTable::HeaderText(cell.column)),
                           FromLocal(cell.name));
    }
    m_status->setText(m_status->text() + "\n" +
                      tr("Missing files (these voices render without their samples): %1")
                          .arg(listed.join(QStringLiteral("; "))));
}

bool CBrimsolDlg::SettingsFromFields(brimsol::TableSettings& settings) {
    if (!ReadFields()) return false;
    settings.duration = brimsol::FormatFieldNumber(m_duration);
    settings.harmonicN = std::to_string(m_harmonicN);
    settings.volumeAdjust = brimsol::FormatFieldNumber(m_volumeAdjust);
    settings.playWaveFile = m_playWaveFile;
    return true;
}

void CBrimsolDlg::ShowSettings(const brimsol::TableSettings& settings) {
    m_durationEdit->setText(QString::fromStdString(
        settings.duration.value_or(brimsol::FormatFieldNumber(kDefaultDuration))));
    m_harmonicNEdit->setText(
        QString::fromStdString(settings.harmonicN.value_or(std::to_string(kDefaultHarmonicN))));
    m_volumeEdit->setText(QString::fromStdString(
        settings.volumeAdjust.value_or(brimsol::FormatFieldNumber(kDefaultVolumeAdjust))));
    m_playCheck->setChecked(settings.playWaveFile.value_or(kDefaultPlayWaveFile));
    // The values stand as read once they pass; a bad one is named when the fields are read.
    m_playWaveFile = m_playCheck->isChecked();
    brimsol::MakeWaveSettings values;
    if (FieldsQuietly(values)) {
        m_duration = values.duration;
        m_harmonicN = values.harmonicN;
        m_volumeAdjust = values.volumeAdjust;
    }
}

bool CBrimsolDlg::SaveTableFile(const QString& path) {
    brimsol::TableSettings settings;
    if (!SettingsFromFields(settings)) return false;
    brimsol::SafeFileOptions options;
    if (!MayReplaceLinkedFile(path, options.replaceLinkedFile)) return false;
    const QFileInfo file(path);
    const QString newFolder = file.absolutePath();
    // Relative names keep naming the same files from the new folder. The system resolves
    // ".." after following links, so the folders are compared with their links resolved.
    const auto physical = [](const QString& folder) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        return LocalPath(canonical.isEmpty() ? QDir(folder).absolutePath() : canonical);
    };
    const brimsol::ToneTable table = brimsol::RebaseWaveFileNames(
        m_model->Table(), physical(TableFolder()), physical(newFolder));
    // The rows that growth added at the end are left out, all but one to grow from.
    brimsol::ToneTable written = table;
    written.SetRowCount(brimsol::RowCountToSave(written));
    std::string error;
    if (!brimsol::WriteToneTableCsv(written, settings, LocalPath(file.absoluteFilePath()), error,
                                    options)) {
        ShowWarning(
            tr("Cannot save the table %1:\n%2").arg(Native(path), QString::fromStdString(error)));
        return false;
    }
    const bool moved = m_tablePath.isEmpty() || QFileInfo(m_tablePath).absolutePath() != newFolder;
    m_tablePath = file.absoluteFilePath();
    if (moved) {
        m_model->SetFolder(LocalPath(newFolder));
        if (!(table == m_model->Table())) {
            const QModelIndex current = m_grid->currentIndex();
            m_model->SetTable(table);
            m_grid->setCurrentIndex(current);
        }
    }
    ShowFieldValues();
    SetModified(false);
    UpdateTitle();
    AddRecentFile(m_tablePath);
    m_status->setText(tr("Saved the table to %1.").arg(Native(m_tablePath)));
    if (moved) MarkMissingFiles(brimsol::FindMissingWaveFiles(table, m_model->Folder()));
    return true;
}

void CBrimsolDlg::OnNew() {
    if (m_running || !MaybeSave()) return;
    m_tablePath.clear();
    m_model->SetFolder({});
    m_model->SetTable(brimsol::ToneTable());
    ShowSettings({});
    SetModified(false);
    UpdateTitle();
    m_status->setText(tr("A new table."));
    OnSoundEdit();
    m_grid->setFocus();
}

void CBrimsolDlg::OnOpenTable() {
    if (m_running || !MaybeSave()) return;
    const QString path = ChooseTableToOpen();
    if (!path.isEmpty()) LoadTableFile(path);
}

bool CBrimsolDlg::OnSave() {
    if (m_running) return false;
    if (m_tablePath.isEmpty()) return OnSaveAs();
    return SaveTableFile(m_tablePath);
}

bool CBrimsolDlg::OnSaveAs() {
    if (m_running) return false;
    const QString path = ChooseTableToSave();
    if (path.isEmpty()) return false;
    return SaveTableFile(path);
}

bool CBrimsolDlg::MaybeSave() {
    if (!IsModified()) return true;
    switch (AskSaveChanges()) {
        case SaveChoice::Save:
            return OnSave();
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            return false;
    }
    return false;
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
    if (!MaybeSave()) return;
    m_sound->Controller()->Stop();
    QSettings().setValue(kGeometryKey, saveGeometry());
    QDialog::reject();
}

void CBrimsolDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();  // a dialog would close; this window keeps its document open
        return;
    }
    QDialog::keyPressEvent(event);
}

QString CBrimsolDlg::ChooseOutputPath() {
    QFileDialog dialog(this, tr("Make Wave File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    dialog.setNameFilter(QStringLiteral("*.wav"));
    dialog.setDirectory(TableFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString CBrimsolDlg::ChooseTableToOpen() {
    return QFileDialog::getOpenFileName(this, tr("Open Table"), TableFolder(),
                                        tr("Tone tables (*.csv);;All files (*)"));
}

QString CBrimsolDlg::ChooseTableToSave() {
    QFileDialog dialog(this, tr("Save Table"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilter(tr("Tone tables (*.csv)"));
    dialog.setDirectory(TableFolder());
    if (!m_tablePath.isEmpty()) dialog.selectFile(QFileInfo(m_tablePath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void CBrimsolDlg::ShowWarning(const QString& text) {
    QMessageBox::warning(this, Caption(), text);
}

CBrimsolDlg::SaveChoice CBrimsolDlg::AskSaveChanges() {
    const QString name = m_tablePath.isEmpty() ? tr("Untitled") : QFileInfo(m_tablePath).fileName();
    QMessageBox box(QMessageBox::Warning, Caption(), tr("Save the changes to \"%1\"?").arg(name),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setInformativeText(tr("Your changes are lost if you do not save them."));
    // Keys for each answer: Alt+S, Alt+D; Escape is Cancel.
    box.button(QMessageBox::Save)->setText(tr("&Save"));
    box.button(QMessageBox::Discard)->setText(tr("&Discard"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        default:
            return SaveChoice::Cancel;
    }
}

bool CBrimsolDlg::StartPlayback(const QString& path, QString& error) {
    return m_sound->Controller()->PlayFile(path, error);
}

bool CBrimsolDlg::AskReplaceLinkedFile(const QString& path) {
    QMessageBox box(QMessageBox::Question, Caption(),
                    tr("%1 has other hard links. Replacing it gives this name the new contents; "
                       "the other links keep the old ones.\nReplace it?")
                        .arg(Native(path)),
                    QMessageBox::Cancel, this);
    QPushButton* replace = box.addButton(tr("Replace"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == replace;
}

bool CBrimsolDlg::MayReplaceLinkedFile(const QString& path, bool& replaceLinked) {
    replaceLinked = brimsol::OtherHardLinks(LocalPath(path)) > 0;
    return !replaceLinked || AskReplaceLinkedFile(path);
}

// ---- Hearing and seeing the sound ----

void CBrimsolDlg::BuildSoundPanel() {
    m_sound = new SoundPanel(this);
    m_playback = new QLabel(this);
    m_playback->setObjectName("playbackStatus");
    m_sound->SetTableSource([this](brimsol::ToneTable& table, brimsol::MakeWaveSettings& settings) {
        if (!ReadFields()) return false;
        table = brimsol::ResolveWaveFileNames(m_model->Table(), LocalPath(TableFolder()));
        settings.duration = m_duration;
        settings.harmonicN = m_harmonicN;
        settings.volumeAdjust = m_volumeAdjust;
        return true;
    });
    connect(m_sound, &SoundPanel::statusText, m_status, &QLabel::setText);
    connect(m_sound, &SoundPanel::fileAnalysed, this,
            [this](const QString& text) { m_status->setText(m_status->text() + "\n" + text); });
    connect(m_sound, &SoundPanel::playbackText, m_playback, &QLabel::setText);
    connect(m_model, &ToneTableModel::TableEdited, this, &CBrimsolDlg::OnSoundEdit);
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
    // View row r is table row r + 1; 0 marks nothing.
    m_sound->SelectRow(m_model->Table(), current.isValid() ? current.row() + 1 : 0,
                       settings.harmonicN);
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
