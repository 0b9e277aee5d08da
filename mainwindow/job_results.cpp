// What the main window does with the job controller's reports: each row's
// result goes into the file list, and the end of the job into the line under
// the list and, once the progress dialog is gone, the end message.

#include <QFileInfo>
#include <QUrl>

#include "controls/check_list_ctrl.h"
#include "jobs/av_convert_dlg.h"
#include "jobs/job_controller.h"
#include "jobs/job_report.h"
#include "jobs/window_grab.h"
#include "mainwindow/desktop_opener.h"
#include "mainwindow/tarnwick_dlg.h"
#include "window_support/attention.h"
#include "window_support/interface_texts.h"
#include "window_support/message_box.h"

namespace {

// The help address of the language file, as the help link reads it.
QUrl HelpAddress() {
    const QString address = InterfaceText(lang::kUrl).trimmed();
    QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && url.scheme().isEmpty()) url = QUrl::fromUserInput(address);
    return url;
}

}  // namespace

void CTarnwickDlg::CreateProgressDialog() {
    m_progressDlg = new CAVConvertDlg(this);
    CAVConvertDlg* dialog = m_progressDlg;
    velmora::JobController* jobs = m_jobs;
    connect(dialog, &CAVConvertDlg::stopRequested, jobs, &velmora::JobController::RequestStop);
    connect(dialog, &CAVConvertDlg::closeRequested, jobs, &velmora::JobController::RequestStop);
    connect(dialog, &CAVConvertDlg::openFolderChanged, jobs,
            &velmora::JobController::SetOpenFolder);
    connect(jobs, &velmora::JobController::fileLineChanged, dialog, &CAVConvertDlg::SetFileLine);
    connect(jobs, &velmora::JobController::countLineChanged, dialog, &CAVConvertDlg::SetCountLine);
    connect(jobs, &velmora::JobController::timeLineChanged, dialog, &CAVConvertDlg::SetTimeLine);
    connect(jobs, &velmora::JobController::fileProgressChanged, dialog,
            &CAVConvertDlg::SetFileProgress);
    connect(jobs, &velmora::JobController::overallProgressChanged, dialog,
            &CAVConvertDlg::SetOverallProgress);
    connect(jobs, &velmora::JobController::rowWorking, this, &CTarnwickDlg::OnRowWorking);
    // Slots run in the order they were connected: the dialog has ended (and
    // withdrawn a stop question still open) before the window hears of the
    // end.
    connect(jobs, &velmora::JobController::jobEnded, dialog, &CAVConvertDlg::OnJobEnded);
    connect(jobs, &velmora::JobController::jobEnded, this, &CTarnwickDlg::OnJobEnded);
}

void CTarnwickDlg::OnRowWorking(int row, const QString& status) {
    if (row >= 0 && row < m_fileList->RowCount()) m_fileList->SetItemText(row, kColStatus, status);
}

void CTarnwickDlg::OnRowFinished(const velmora::RowReport& report) {
    CCheckListCtrl& list = *m_fileList;
    const int row = report.row;
    if (row < 0 || row >= list.RowCount()) return;
    list.SetItemText(row, kColStatus, velmora::StatusWord(report.outcome));
    if (report.outcome == velmora::RowOutcome::kDone) {
        // Unchecked, so running the command again does not copy it twice.
        list.SetCheck(row, false);
        // The name the copy got, for opening it from the list.
        list.SetRowData(row, report.output);
    }
    // A stopped row stays checked: the next start copies it whole.
    list.SetRowToolTip(row, report.toolTip);
}

void CTarnwickDlg::OnJobEnded(const velmora::JobEnd& end) {
    m_bOpenFolder = end.openFolder;
    m_strJobSummary = end.summary;
    UpdateSummaryLine();
    RefreshOutputNamesSoon();
    // The end message waits until the progress dialog (and any question
    // over it) is gone; a closing window shows none.
    m_pendingEnd.reset();
    if (!end.closing) m_pendingEnd = std::make_unique<velmora::JobEnd>(end);
}

void CTarnwickDlg::ShowPendingJobEnd() {
    const std::unique_ptr<velmora::JobEnd> pending = std::move(m_pendingEnd);
    if (!pending || m_bQuitting) return;
    const velmora::JobEnd& end = *pending;
    GrabForReview(this, QStringLiteral("finished"));
    DrawAttention(this);

    DetailedMessage message;
    message.details = end.details;
    // A copy that lacks packets is never reported as simply done.
    const QString leftOut =
        end.leftOut.isEmpty() ? QString() : QStringLiteral("\n\n") + end.leftOut;
    const QUrl help = HelpAddress();
    if (end.failed > 0) {
        message.text =
            InterfaceText(lang::kJobFailed) + QStringLiteral("\n\n") + end.countLine + leftOut;
        // Offered, never opened unasked.
        if (help.isValid() && !help.isEmpty()) {
            message.extraButton = InterfaceText(lang::kHelpLinkText);
            if (message.extraButton.isEmpty()) message.extraButton = help.toDisplayString();
        }
    } else if (end.stopped > 0) {
        message.text =
            InterfaceText(lang::kJobStopped) + QStringLiteral("\n\n") + end.countLine + leftOut;
        message.icon = QMessageBox::Information;
    } else {
        message.text = InterfaceText(lang::kJobSucceeded) + leftOut;
        message.icon = QMessageBox::Information;
    }
    // The message box runs its own event loop: the window may close and
    // release the engine meanwhile; nothing here needs it.
    const bool helpAsked = ShowDetailedMessage(this, message);
    if (m_bQuitting) return;
    if (helpAsked) OpenWithDesktop(help);
    // What was done is in the folder, whatever became of the other files.
    if (end.done > 0 && m_bOpenFolder && !m_strOutputFolder.isEmpty()) {
        OpenOrTell(this, QFileInfo(m_strOutputFolder).absoluteFilePath());
    }
}
