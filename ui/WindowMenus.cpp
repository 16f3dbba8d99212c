/*
 * Builds the View, Sound and Help menus for the main window and wires them to the sound panel's
 * plots and transport and to a manual window. AddTo builds the three menus in that order; ViewMenu
 * stays null until it has run. The Sound menu reuses the panel's own action objects rather than
 * new ones, so menu and panel share their checked and enabled state. The manual window is made on
 * the first ShowManual and reused after that.
 */
#include "WindowMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWhatsThis>

#include "ManualWindow.h"
#include "SoundPanel.h"
#include "SpectrumView.h"
#include "WaveformView.h"

// The window is the QObject parent, so this object is deleted along with the window.
WindowMenus::WindowMenus(QMainWindow* window, SoundPanel* sound)
        : QObject(window), m_window(window), m_sound(sound) {}

void WindowMenus::AddTo(QMenuBar* bar, QAction* about) {
    bar->addMenu(BuildViewMenu(bar));
    bar->addMenu(BuildSoundMenu(bar));
    bar->addMenu(BuildHelpMenu(bar, about));
}

QMenu* WindowMenus::BuildViewMenu(QMenuBar* bar) {
    m_viewMenu = new QMenu(tr("V&iew"), bar);
    m_viewMenu->setObjectName("viewMenu");
    // Each plot gets a checkable action that starts checked and is wired straight to setVisible,
    // so unchecking it hides the plot and checking it shows the plot again.
    const auto visibility = [this](QWidget* plot, const QString& text, const char* name) {
        QAction* action = m_viewMenu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        action->setChecked(true);
        connect(action, &QAction::toggled, plot, &QWidget::setVisible);
    };
    visibility(m_sound->Waveform(), tr("&Waveform"), "showWaveformAction");
    visibility(m_sound->Spectrum(), tr("&Spectrum"), "showSpectrumAction");
    m_viewMenu->addSeparator();
    WaveformView* waveform = m_sound->Waveform();
    // The zoom actions reach only the waveform; the spectrum has no zoom here.
    QAction* zoomIn = m_viewMenu->addAction(tr("Zoom &In"), waveform, &WaveformView::ZoomIn);
    zoomIn->setObjectName("zoomInAction");
    QAction* zoomOut = m_viewMenu->addAction(tr("Zoom &Out"), waveform, &WaveformView::ZoomOut);
    zoomOut->setObjectName("zoomOutAction");
    QAction* fit = m_viewMenu->addAction(tr("Zoom to &Fit"), waveform, &WaveformView::ZoomToFit);
    fit->setObjectName("zoomToFitAction");
    return m_viewMenu;
}

QMenu* WindowMenus::BuildSoundMenu(QMenuBar* bar) {
    // Alt keys unique among the window's labels, buttons and menus: P is "Play Wave File",
    // S "Save Table", V "Volume Adjust", A "About" in the context menu.
    m_sound->PreviewAction()->setText(tr("Previe&w"));
    m_sound->PlayStopAction()->setText(tr("Pla&y/Stop"));
    m_sound->StopAction()->setText(tr("S&top"));
    m_sound->ReplayAction()->setText(tr("&Replay"));
    m_sound->AuditionAction()->setText(tr("&Live Audition"));
    m_sound->OutputDeviceAction()->setText(tr("Output &Device..."));

    auto* sound = new QMenu(tr("So&und"), bar);
    sound->setObjectName("soundMenu");
    sound->addActions({m_sound->PreviewAction(), m_sound->PlayStopAction(), m_sound->StopAction(),
                       m_sound->ReplayAction(), m_sound->AuditionAction()});
    sound->addSeparator();
    sound->addAction(m_sound->OutputDeviceAction());
    return sound;
}

QMenu* WindowMenus::BuildHelpMenu(QMenuBar* bar, QAction* about) {
    auto* help = new QMenu(tr("&Help"), bar);
    help->setObjectName("helpMenu");
    QAction* manual = help->addAction(tr("Brimsol &Manual"), this, &WindowMenus::ShowManual);
    manual->setObjectName("manualAction");
    manual->setShortcut(QKeySequence(Qt::Key_F1));
    // Qt's own QWhatsThis::createAction has no Alt key; this one does.
    QAction* whatsThis =
        help->addAction(tr("&What's This?"), this, [] { QWhatsThis::enterWhatsThisMode(); });
    whatsThis->setObjectName("whatsThisAction");
    whatsThis->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    help->addSeparator();
    help->addAction(about);
    return help;
}

void WindowMenus::ShowManual() {
    // Created once and parented to the window; Manual() returns null until this first call.
    if (m_manual == nullptr) m_manual = new ManualWindow(m_window);
    if (m_manual->isVisible()) {
        // Open already: it stays on the page the user reads.
        m_manual->raise();
        m_manual->activateWindow();
        return;
    }
    // A hidden manual, whether never shown or closed by the user, reopens at its contents page
    // rather than at the last page read.
    m_manual->ShowPage(QStringLiteral("index.html"));
}
