// A stop signal ends the program as the user would: a running job is
// stopped as the stop button stops it, and the window closes.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "engine/av_converter.h"
#include "mainwindow/tarnwick_dlg.h"

void CTarnwickDlg::OnStopSignal() {
    if (m_bQuitting) return;
    m_bQuitting = true;
    // A probe reading a slow or endless input ends at once; an add then
    // closes the window after that file.
    if (g_pEngine) g_pEngine->m_bStopProbe.store(true, std::memory_order_relaxed);
    // Stops and reports a running job, waiting for its worker: its file in
    // work keeps its shortened copy, set aside. The progress dialog ends
    // with the job's end report.
    close();
    // Whatever else is open over the window (a message, a question, the add
    // dialog) ends without an answer, so nothing waits for a person.
    QList<QPointer<QWidget>> open;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != this && widget->isVisible()) open << widget;
    for (const QPointer<QWidget>& widget : open) {
        if (widget.isNull()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(widget.data()))
            dialog->done(QDialog::Rejected);
        else
            widget->close();
    }
}
