#include "CBrimsolDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

#include "ButtonSpace.h"
#include "CAboutDlg.h"
#include "CBrimsolApp.h"
#include "CellDelegate.h"
#include "DocumentController.h"
#include "FieldRow.h"
#include "MakeWaveCommand.h"
#include "OpenProgress.h"
#include "RecentFilesMenu.h"
#include "ReloadBar.h"
#include "SoundPanel.h"
#include "SpectrumView.h"
#include "StatusLine.h"
#include "TableEditor.h"
#include "ToneTableModel.h"
#include "ToneTableView.h"
#include "WaveformView.h"
#include "WindowHelp.h"
#include "WindowMenus.h"
#include "WindowQuestions.h"
#include "table/ToneTable.h"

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

constexpr int kStartWidth = 1120;  // pixels, the window when it first shows
constexpr int kStartHeight = 640;  // the table above, the waveform and spectrum below
constexpr char kOutputDeviceKey[] = "audio/outputDevice";
constexpr char kGeometryKey[] = "window/geometry";
constexpr int kMinimumHeight = 560;  // the table, the sound panel and two rows of controls

}  // namespace

CBrimsolDlg::CBrimsolDlg(QWidget* parent) : QMainWindow(parent) {
    InitResources();
    setObjectName("brimsolDialog");
    setWindowIcon(CBrimsolApp::Icon());

    BuildGrid();
    MakeRowsUniform();
    m_reloadBar = new ReloadBar(this);
    connect(m_reloadBar, &ReloadBar::reloadRequested, this, [this] {
        if (!IsRunning()) m_document->Reload();
    });
    BuildStatusBar();
    BuildSoundPanel();
    m_fields = new FieldRow(this);
    m_questions = std::make_unique<WindowQuestions>(this, m_sound->Controller());
    m_document = new DocumentController(
        m_model, m_grid, m_editor->UndoStack(), [this] { return m_fields->Texts(); }, this);
    m_makeWave = new MakeWaveCommand(this, m_sound->Controller());
    SetQuestions(m_questions.get(), m_questions.get());
    m_editor->SetTableFolder([this] { return m_document->TableFolder(); });

    BuildActions();
    BuildMenuBar();
    BuildLayout();
    m_fields->SetTabOrderAfter(m_grid);
    BuildKeys();
    ConnectFields();
    ConnectDocument();
    statusBar()->addPermanentWidget(new OpenProgress(m_document, this));
    WindowHelp::DescribeStatusBar(*this);

    ShowSettings();
    OnSoundEdit();
    m_document->UpdateTitle();
    RestoreWindowSize();
    m_grid->setFocus();
}

CBrimsolDlg::~CBrimsolDlg() {
    // The run's thread is waited for; its result is not shown any more.
    delete m_makeWave;
    m_makeWave = nullptr;
    // Hiding the window after this moves the focus out of a field: its editingFinished must
    // not reach this half-destroyed window.
    disconnect(m_fields, nullptr, this, nullptr);
}

QMenu* CBrimsolDlg::ViewMenu() const {
    return m_menus->ViewMenu();
}

ManualWindow* CBrimsolDlg::Manual() const {
    return m_menus->Manual();
}

void CBrimsolDlg::SetQuestions(DocumentQuestions* document, MakeWaveQuestions* makeWave) {
    m_documentQuestions = document;
    m_document->SetQuestions(document);
    m_makeWave->SetQuestions(makeWave);
}

void CBrimsolDlg::BuildGrid() {
    m_model = new ToneTableModel(this);
    auto* grid = new ToneTableView(this);
    m_grid = grid;
    m_grid->setObjectName("grid");
    m_grid->setModel(m_model);
    grid->SetUpColumns();
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) m_model->OnCurrentRowChanged(current.row());
            });
    m_editor = new TableEditor(m_grid, m_model, this);
    connect(m_editor, &TableEditor::statusText, this, &CBrimsolDlg::ShowStatus);
    // A refused edit keeps the old text without a box; the status line says what the column
    // takes.
    connect(m_model, &ToneTableModel::EditRejected, this, [this](int row, int column) {
        ShowStatus(tr("Row %1 kept its text. %2.")
                       .arg(row)
                       .arg(QString::fromStdString(brimsol::ToneTable::CellRule(column))));
    });
}

void CBrimsolDlg::MakeRowsUniform() {
    // Rows of one fixed height: the view then places any row by arithmetic and never measures
    // one, so a table of a million rows scrolls as one of ten.
    QHeaderView* rows = m_grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(rows->defaultSectionSize());
}

void CBrimsolDlg::BuildStatusBar() {
    m_status = new StatusLine(this);
    m_status->setObjectName("statusLine");
    m_playback = new QLabel(this);
    m_playback->setObjectName("playbackStatus");
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(m_playback);
}

void CBrimsolDlg::ShowStatus(const QString& text) {
    m_status->SetText(text);
}

void CBrimsolDlg::AppendStatus(const QString& text, qsizetype moreLines) {
    m_status->Append(text, moreLines);
}

void CBrimsolDlg::BuildLayout() {
    auto* central = new QWidget(this);
    central->setObjectName("centralWidget");
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(m_reloadBar);
    auto* split = new QSplitter(Qt::Vertical, central);
    split->setObjectName("tableAndSound");
    split->addWidget(m_grid);
    split->addWidget(m_sound);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    layout->addWidget(m_fields);
    setCentralWidget(central);

    const int stackedWidth = m_fields->StackedWidth() + layout->contentsMargins().left() +
                             layout->contentsMargins().right();
    setMinimumSize(std::max(stackedWidth, m_sound->minimumSizeHint().width()), kMinimumHeight);
}

void CBrimsolDlg::ConnectFields() {
    connect(m_fields->MakeWaveButton(), &QPushButton::clicked, this, &CBrimsolDlg::OnMakeWaveFile);
    connect(m_fields->OpenButton(), &QPushButton::clicked, this, &CBrimsolDlg::OnOpenTable);
    connect(m_fields->SaveButton(), &QPushButton::clicked, this, &CBrimsolDlg::OnSave);
    connect(m_fields, &FieldRow::editingFinished, this, &CBrimsolDlg::OnSoundEdit);
    // The settings are part of the table file: a typed change is an unsaved change.
    // The sound panel's snapshot follows every keystroke, so that Preview never renders a
    // field's older value.
    connect(m_fields, &FieldRow::edited, this, [this] {
        m_document->SetModified(true);
        OnSoundEdit();
    });
}

void CBrimsolDlg::ConnectDocument() {
    connect(m_document, &DocumentController::statusText, this, &CBrimsolDlg::ShowStatus);
    connect(m_document, &DocumentController::statusAppended, this, &CBrimsolDlg::AppendStatus);
    connect(m_document, &DocumentController::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_document, &DocumentController::modifiedChanged, this, [this](bool modified) {
        setWindowModified(modified);
        // Reloading would drop the changes now: the next Save asks instead.
        if (modified) m_reloadBar->hide();
    });
    connect(m_document, &DocumentController::documentReplaced, this, [this] {
        m_reloadBar->hide();
        ShowSettings();
        OnSoundEdit();
    });
    connect(m_document, &DocumentController::settingRefused, this, &CBrimsolDlg::FailField);
    connect(m_document, &DocumentController::changedOnDisk, m_reloadBar, &ReloadBar::Offer);
    connect(m_makeWave, &MakeWaveCommand::statusText, this, &CBrimsolDlg::ShowStatus);
    connect(m_makeWave, &MakeWaveCommand::runningChanged, this, &CBrimsolDlg::SetRunning);
    connect(m_makeWave, &MakeWaveCommand::finished, this, [this] {
        emit MakeWaveFinished();
        if (m_closeAfterRun) {
            m_closeAfterRun = false;
            close();
        }
    });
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
    connect(m_quitAction, &QAction::triggered, this, &QWidget::close);
    // F1 is the manual's (BuildHelpMenu).
    m_aboutAction = make(tr("&About Brimsol..."), "aboutAction", QKeySequence());
    m_aboutAction->setMenuRole(QAction::AboutRole);
    connect(m_aboutAction, &QAction::triggered, this, &CBrimsolDlg::OnAbout);

    // The context menu: the commonest commands, then the sound's (BuildSoundPanel).
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addActions({m_openAction, m_saveAction, separator, m_aboutAction});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CBrimsolDlg::BuildMenuBar() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("menuBar");

    QMenu* file = bar->addMenu(tr("&File"));
    file->setObjectName("fileMenu");
    file->addAction(m_newAction);
    file->addAction(m_openAction);
    m_recentMenu = new RecentFilesMenu(
        m_document, [this] { return !IsRunning(); }, file);
    file->addMenu(m_recentMenu);
    file->addSeparator();
    file->addAction(m_saveAction);
    file->addAction(m_saveAsAction);
    file->addSeparator();
    file->addAction(m_makeWaveAction);
    file->addSeparator();
    file->addAction(m_quitAction);

    QMenu* edit = bar->addMenu(tr("&Edit"));
    edit->setObjectName("editMenu");
    edit->addActions(m_editor->Actions());

    m_menus = new WindowMenus(this, m_sound);
    m_menus->AddTo(bar, m_aboutAction);
    WindowHelp::Describe(*m_fields, *m_grid, *m_sound, *m_reloadBar);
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
    return m_document->IsModified();
}

QString CBrimsolDlg::TablePath() const {
    return m_document->TablePath();
}

bool CBrimsolDlg::IsRunning() const {
    return m_makeWave->IsRunning();
}

void CBrimsolDlg::SetRunning(bool running) {
    // The run renders its own copy of the table and the settings: editing, the menus and the
    // sound panel stay; only a second run and replacing the document wait for its end.
    for (QPushButton* button :
         {m_fields->MakeWaveButton(), m_fields->OpenButton(), m_fields->SaveButton()})
        button->setEnabled(!running);
    for (QAction* action :
         {m_newAction, m_openAction, m_saveAction, m_saveAsAction, m_makeWaveAction})
        action->setEnabled(!running);
    m_recentMenu->setEnabled(!running);
}

void CBrimsolDlg::ShowSettings() {
    const brimsol::ToneDocument& document = m_document->Held();
    m_fields->Show(document);
    // The values stand as read once they all pass; a bad one is named when the fields are read.
    const brimsol::SettingsCheck check = document.CheckedSettings();
    m_playWaveFile = check.playWaveFile;
    if (check.ok) RememberRead(check);
}

void CBrimsolDlg::RememberRead(const brimsol::SettingsCheck& check) {
    using brimsol::SettingField;
    // The fields are read in order, up to the first that fails.
    const int failing =
        check.ok ? 3 : static_cast<int>(check.errors.front().field);  // the order of SettingField
    if (failing > static_cast<int>(SettingField::Duration)) m_duration = check.settings.duration;
    if (failing > static_cast<int>(SettingField::HarmonicN)) {
        m_harmonicN = check.settings.harmonicN;
        m_playWaveFile = check.playWaveFile;
    }
    if (failing > static_cast<int>(SettingField::VolumeAdjust))
        m_volumeAdjust = check.settings.volumeAdjust;
}

void CBrimsolDlg::FailField(brimsol::SettingField field, const QString& message) {
    QLineEdit* edit = m_fields->Field(field);
    // A text the locale cannot read reaches the check empty; the warning says what it held.
    const QString localeProblem = m_fields->LocaleProblem(field);
    m_documentQuestions->ShowWarning(localeProblem.isEmpty() ? message : localeProblem + ".");
    if (edit == nullptr) return;  // a sound setting of the table file: no field to focus
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

bool CBrimsolDlg::OpenTableFile(const QString& path) {
    return !IsRunning() && m_document->Open(path);
}

bool CBrimsolDlg::SaveTableFile(const QString& path) {
    return !IsRunning() && m_document->SaveTo(path);
}

void CBrimsolDlg::OnNew() {
    if (!IsRunning() && m_document->New()) m_grid->setFocus();
}

void CBrimsolDlg::OnOpenTable() {
    if (!IsRunning()) m_document->OpenChosen();
}

bool CBrimsolDlg::OnSave() {
    return !IsRunning() && m_document->Save();
}

bool CBrimsolDlg::OnSaveAs() {
    return !IsRunning() && m_document->SaveAs();
}

void CBrimsolDlg::OnMakeWaveFile() {
    if (IsRunning()) return;
    brimsol::SettingsCheck check;
    const bool ok = m_document->CheckFields(check);
    RememberRead(check);
    if (ok) m_makeWave->Start(m_document->Document(), check);
}

void CBrimsolDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

// ---- Help ----

void CBrimsolDlg::closeEvent(QCloseEvent* event) {
    if (IsRunning()) {
        // Closing asks first; then it waits for the run to stop and closes as usual.
        if (m_makeWave->CancelToQuit()) m_closeAfterRun = true;
        event->ignore();
        return;
    }
    if (!m_document->MaybeSave()) {
        event->ignore();
        return;
    }
    m_sound->Controller()->Stop();
    QSettings().setValue(kGeometryKey, saveGeometry());
    event->accept();
}

// ---- Hearing and seeing the sound ----

void CBrimsolDlg::BuildSoundPanel() {
    m_sound = new SoundPanel(this);
    connect(m_sound, &SoundPanel::statusText, this, &CBrimsolDlg::ShowStatus);
    connect(m_sound, &SoundPanel::fileAnalysed, this,
            [this](const QString& text) { AppendStatus(text); });
    connect(m_sound, &SoundPanel::playbackText, m_playback, &QLabel::setText);
    connect(m_model, &ToneTableModel::TableEdited, this, &CBrimsolDlg::OnSoundEdit);
    // A cursor move changes no sound: it moves the spectrum's marks and nothing is read again
    // (on a table of a million rows the forecast alone takes a noticeable time).
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                m_sound->SetCurrentRow(current.isValid() ? current.row() + 1 : 0);
            });

    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addActions({separator, m_sound->PreviewAction(), m_sound->PlayStopAction(),
                m_sound->StopAction(), m_sound->ReplayAction(), m_sound->AuditionAction(),
                m_sound->OutputDeviceAction()});
    connect(m_sound, &SoundPanel::outputDeviceChosen, this,
            [](const QString& name) { QSettings().setValue(kOutputDeviceKey, name); });
    const QString remembered = QSettings().value(kOutputDeviceKey).toString();
    if (!remembered.isEmpty()) m_sound->Controller()->SetOutputDevice(remembered);
}

void CBrimsolDlg::OnSoundEdit() {
    SoundSnapshot snapshot;
    const brimsol::SettingsCheck check = m_document->Document().CheckedSettings();
    if (!check.ok) {
        const brimsol::SettingNote& bad = check.errors.front();
        const QString localeProblem = m_fields->LocaleProblem(bad.field);
        snapshot.problem = tr("Not rendered. %1: %2")
                               .arg(QString::fromLatin1(brimsol::SettingName(bad.field)),
                                    localeProblem.isEmpty() ? QString::fromStdString(bad.message)
                                                            : localeProblem + ".");
    } else {
        snapshot.table = m_document->Held().Resolved();
        snapshot.settings = check.settings;
        // View row r is table row r + 1.
        const QModelIndex current = m_grid->currentIndex();
        snapshot.currentRow = current.isValid() ? current.row() + 1 : 0;
    }
    m_sound->SetSnapshot(std::move(snapshot));
}

// ---- Menus and keys ----

void CBrimsolDlg::BuildKeys() {
    ButtonSpace::Install(this);
    // The plots after the buttons: Tab reaches them, and they zoom with +, - and 0.
    setTabOrder(m_fields->SaveButton(), m_sound->Waveform());
    setTabOrder(m_sound->Waveform(), m_sound->Spectrum());
    auto* grid = static_cast<ToneTableView*>(m_grid);
    connect(grid->Cells(), &CellDelegate::numberRefused, this,
            [this](int row, int, const QString& reason) {
                ShowStatus(tr("Row %1 kept its text. %2.").arg(row + 1).arg(reason));
            });
}
