// The output column of the file list: the name of each row's copy.

#include <QFileInfo>
#include <QMetaObject>
#include <string>
#include <vector>

#include "controls/check_list_ctrl.h"
#include "frontend_core/output_names.h"
#include "jobs/job_controller.h"
#include "mainwindow/file_system_name.h"
#include "mainwindow/tarnwick_dlg.h"

void CTarnwickDlg::RefreshOutputNamesSoon() {
    if (m_bOutputNamesPending) return;
    m_bOutputNamesPending = true;
    QMetaObject::invokeMethod(this, &CTarnwickDlg::RefreshOutputNames, Qt::QueuedConnection);
}

void CTarnwickDlg::RefreshOutputNames() {
    m_bOutputNamesPending = false;
    // Planned over every row, the names would be planned again for each
    // row an add appends; the add asks once at its end instead.
    if (IsAdding()) return;
    // While a job runs its own copies appear in the folder; the names it
    // gives are known, and the rows show them when it ends.
    if (m_jobs->IsRunning()) return;
    CCheckListCtrl& list = *m_fileList;
    // The rows a job started now would take, in the job's order, named by
    // the same planner the job uses, against the folder the field shows.
    std::vector<int> planned;
    std::vector<std::string> inputs;
    for (int row = 0; row < list.RowCount(); ++row) {
        if (!list.GetCheck(row)) continue;
        planned.push_back(row);
        inputs.push_back(FileSystemName(list.ItemText(row, kColPath)));
    }
    const QString folder = OutputFolder();
    std::vector<OutputName> names;
    if (!folder.trimmed().isEmpty()) names = PlanOutputNames(FileSystemName(folder), inputs);

    QStringList texts(list.RowCount());
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].result != OutputNameResult::kOk) continue;
        texts[planned[i]] = QFileInfo(QFile::decodeName(names[i].path.c_str())).fileName();
    }
    // A row the last job finished names the copy it made, as the engine
    // reported it, unless it is checked for another run.
    for (int row = 0; row < list.RowCount(); ++row) {
        const QString made = list.RowData(row).toString();
        if (!list.GetCheck(row) && !made.isEmpty()) texts[row] = QFileInfo(made).fileName();
        if (list.ItemText(row, kColOutput) != texts[row])
            list.SetItemText(row, kColOutput, texts[row]);
    }
}
