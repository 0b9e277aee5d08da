// Adding files: from the open dialog, by dropping files or folders on the
// window, or named on the command line. Each file is probed and appended; a
// file the probe refuses is skipped, and so is one the list holds already;
// one message at the end of the add names every refused file and why, and
// counts the files skipped.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QProgressDialog>
#include <QTimer>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app_settings.h"
#include "controls/check_list_ctrl.h"
#include "engine/av_converter.h"
#include "engine/file_identity.h"
#include "engine/output_name.h"
#include "frontend_core/failure_text.h"
#include "mainwindow/file_choosers.h"
#include "mainwindow/file_system_name.h"
#include "mainwindow/files_to_add.h"
#include "mainwindow/tarnwick_dlg.h"
#include "window_support/interface_texts.h"
#include "window_support/message_box.h"

namespace {

// An add that lasts longer than this shows its progress.
constexpr int kProgressDelayMs = 800;

// Between files the window takes its events (a repaint, the progress, a
// click on cancel, a close) at most this often: taken after every file, a
// repaint of the list and the progress cost more than the probe of a small
// file.
constexpr int kEventIntervalMs = 50;

// How many of the files added last the engine keeps open and analysed for
// the job started after the add (see ProbeFile()). Each holds an open file
// and the packets its analysis read, so not every row of a long list gets
// one: the job analyses the others again.
constexpr int kProbedInputsKept = 8;

}  // namespace

QString CTarnwickDlg::AddDialogFilter() {
    return ToQtFileFilter(InterfaceText(lang::kVideoFilesFilter) + QLatin1Char('|') +
                          CopyablePatterns().join(QLatin1Char(';')) + QLatin1Char('|') +
                          InterfaceText(lang::kAllFilesFilter) + QStringLiteral("|*.*|"));
}

QString CTarnwickDlg::RepairDoubledSeparators(const QString& path) {
    const QChar separator = QDir::separator();
    // A network path (two separators in front) keeps its form.
    if (path.size() >= 2 && path[0] == separator && path[1] == separator) return path;
    QString repaired;
    repaired.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        repaired += path[i];
        // A pair becomes one; scanning goes on after the pair, so three in a
        // row become two.
        if (path[i] == separator && i + 1 < path.size() && path[i + 1] == separator) ++i;
    }
    return repaired;
}

QString CTarnwickDlg::FileNameOf(const QString& path) {
    return QString::fromStdString(velmora::FileNameOf(path.toStdString()));
}

void CTarnwickDlg::OnAddFiles() {
    const QStringList paths = ChooseFilesToAdd(this, AddDialogFilter(), ReadSetting(kAddFolder));
    if (paths.isEmpty()) return;
    // The next add opens where this one was.
    WriteSetting(kAddFolder, QDir::toNativeSeparators(QFileInfo(paths.first()).absolutePath()));
    AddFiles(paths, true);
}

void CTarnwickDlg::OnDropFiles(const QStringList& paths) { AddFiles(paths, false); }

QString CTarnwickDlg::ProbeFile(const QString& path) {
    if (!g_pEngine) g_pEngine = std::make_unique<CAVConverter>();
    const std::string name = FileSystemName(path);
    g_pEngine->m_bKeepProbedInput = true;
    g_pEngine->m_nProbedInputsKept = kProbedInputsKept;
    const velmora::ProbeFacts facts = g_pEngine->ProbeFile(name);
    if (facts.error >= 0) return QString();
    return InterfaceText(lang::kFileRefusedStart) + FileNameOf(path) + QLatin1Char(' ') +
           InterfaceText(lang::kFileRefusedEnd) + QStringLiteral("\n    ") +
           QString::fromStdString(ProbeRefusalText(name, facts));
}

void CTarnwickDlg::ReleaseUnlistedInputsSoon() {
    if (m_bReleasePending || !g_pEngine) return;
    m_bReleasePending = true;
    QMetaObject::invokeMethod(this, &CTarnwickDlg::ReleaseUnlistedInputs, Qt::QueuedConnection);
}

void CTarnwickDlg::ReleaseUnlistedInputs() {
    m_bReleasePending = false;
    if (!g_pEngine) return;
    std::vector<std::string> listed;
    listed.reserve(static_cast<std::size_t>(m_fileList->RowCount()));
    for (int row = 0; row < m_fileList->RowCount(); ++row)
        listed.push_back(FileSystemName(m_fileList->ItemText(row, kColPath)));
    g_pEngine->ReleaseProbedInputsBut(listed);
}

namespace {

// The file `path` names, told apart from any other name for it (a link, a
// second path to the same place); none for a file that cannot be read.
std::optional<std::pair<unsigned long long, unsigned long long>> FileNumberOf(const QString& path) {
    const std::optional<velmora::FileIdentity> identity =
        velmora::IdentityOf(FileSystemName(path).c_str());
    if (!identity) return std::nullopt;
    return std::pair{identity->device, identity->inode};
}

}  // namespace

int CTarnwickDlg::AddFiles(const QStringList& named, bool repairSeparators) {
    ++m_nAddDepth;

    QStringList paths;
    for (const QString& path : named)
        paths << (repairSeparators ? RepairDoubledSeparators(path) : path);
    paths = FilesToAdd(paths);
    // A file the list holds already is not added again, by whatever name.
    std::set<std::pair<unsigned long long, unsigned long long>> listed;
    for (int row = 0; row < m_fileList->RowCount(); ++row)
        if (const auto number = FileNumberOf(m_fileList->ItemText(row, kColPath)))
            listed.insert(*number);
    int alreadyListed = 0;

    // Shown by itself once the add has taken longer than a moment; its
    // cancel button ends the add after the file in work.
    std::unique_ptr<QProgressDialog> progress;
    if (paths.size() > 1) {
        progress = std::make_unique<QProgressDialog>(QString(), QString(), 0,
                                                     static_cast<int>(paths.size()), this);
        progress->setObjectName(QStringLiteral("addProgress"));
        progress->setWindowTitle(windowTitle());
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(kProgressDelayMs);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setCancelButtonText(QCoreApplication::translate("QProgressDialog", "Cancel"));
    }

    int added = 0;
    QStringList refused;
    QElapsedTimer sinceEvents;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        // Keeps the window alive between files. A close that arrives here
        // only marks the request; the engine stays until this loop is done.
        if (!sinceEvents.isValid() || sinceEvents.hasExpired(kEventIntervalMs)) {
            if (progress) {
                progress->setLabelText(FileNameOf(path));
                progress->setValue(static_cast<int>(i));
            }
            QCoreApplication::processEvents();
            sinceEvents.start();
        }
        if (m_bCloseRequested || (progress && progress->wasCanceled())) break;

        const auto number = FileNumberOf(path);
        if (number && listed.count(*number)) {
            ++alreadyListed;
            continue;
        }
        const QString refusal = ProbeFile(path);
        if (!refusal.isEmpty()) {
            refused << refusal;
            continue;
        }
        AppendFileRow(path);
        if (number) listed.insert(*number);
        ++added;
    }
    // The message comes once the progress is gone, so nothing covers it and
    // its Enter is not taken by another dialog.
    progress.reset();
    if (alreadyListed > 0)
        refused << InterfaceText(lang::kAlreadyListed)
                       .replace(QStringLiteral("%1"), QString::number(alreadyListed));
    if (!refused.isEmpty() && !m_bCloseRequested)
        ShowMessageBox(this, refused.join(QLatin1Char('\n')));

    if (m_nAddDepth == 1) {
        m_releaseProbedInput->start();
        // Not planned while the rows came (see RefreshOutputNames()).
        RefreshOutputNamesSoon();
    }
    if (--m_nAddDepth == 0 && m_bCloseRequested) {
        m_bCloseRequested = false;
        close();
    }
    return added;
}
