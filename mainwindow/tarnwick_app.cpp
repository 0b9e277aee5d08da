#include "tarnwick_app.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "engine/av_converter.h"
#include "resources/pictures.h"
#include "tarnwick_dlg.h"
#include "window_support/stop_signals.h"

int CTarnwickApp::Run() {
    InitInstance();
    return ExitInstance();
}

bool CTarnwickApp::InitInstance() {
    QApplication::setWindowIcon(LoadProgramIcon());
    CTarnwickDlg dialog;
    // A stop signal stops the job as the stop button does and closes the
    // window; then every event loop ends, so no dialog is left waiting.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &dialog, [this, &dialog](int sig) {
        m_stopSignal = sig;
        dialog.OnStopSignal();
        QCoreApplication::exit(128 + sig);
    });
    if (!m_files.isEmpty()) {
        QStringList files;
        for (const QString& file : m_files) files << QFileInfo(file).absoluteFilePath();
        QTimer::singleShot(0, &dialog, [&dialog, files] { dialog.OnDropFiles(files); });
    }
    dialog.exec();
    return false;
}

int CTarnwickApp::ExitInstance() {
    // The window releases the engine when it closes; this covers any other
    // way out, so no worker outlives the program's objects.
    g_pEngine.reset();
    return m_stopSignal == 0 ? 0 : 128 + m_stopSignal;
}
