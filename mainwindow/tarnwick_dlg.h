#pragma once

#include <QDialog>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

#include "jobs/job_records.h"

class CAVConvertDlg;
class CCheckListCtrl;
class CControlButton;
class CHyperLink;
class QComboBox;
class QLabel;
class QMenu;
class QPoint;
class QProgressDialog;
class QTimer;

namespace velmora {
class JobController;
}  // namespace velmora

// The main window: the file list with its add, delete and clear buttons, the
// output-folder row, the help link and the round start button.
//
// Everything here runs on the user-interface thread. The window reaches the
// media engine through g_pEngine, creates it for the first file it adds and
// releases it when it closes.
class CTarnwickDlg : public QDialog {
    Q_OBJECT

public:
    explicit CTarnwickDlg(QWidget* parent = nullptr);
    ~CTarnwickDlg() override;

    // ---- For the job code ------------------------------------------------

    // The file list. Column 0 holds each file's path, column 2 its duration
    // as time text (empty when unknown), column 6 its status word, column 7
    // the name of its copy: the one a job would give it now, or the one the
    // last job gave it.
    CCheckListCtrl& FileList() { return *m_fileList; }

    // Exchanges m_strOutputFolder with the output-folder field: true reads
    // the field's text, false shows m_strOutputFolder in it.
    void UpdateData(bool saveAndValidate);
    // The folder the next job writes to: what the field shows right now.
    QString OutputFolder();

    // File-list columns.
    enum Column {
        kColPath = 0,
        kColExtension = 1,
        kColDuration = 2,
        kColSize = 3,
        kColBitRate = 4,
        kColFrameRate = 5,
        kColStatus = 6,
        kColOutput = 7,
        kColumnCount = 8,
    };
    // The video profile number the probe found for `row`, as text; kept
    // with the row, shown by no column.
    QString ProfileOfRow(int row) const;

    QString m_strOutputFolder;
    // Open the output folder after a successful job (DIR/open of the
    // settings); the progress dialog's check box decides it for each job,
    // and the job's end report brings it here.
    bool m_bOpenFolder = true;

    // ---- The running job ---------------------------------------------------

    // Runs the jobs: their rows, the engine's job and its polling. A child
    // of this window, made with it.
    velmora::JobController& Jobs() { return *m_jobs; }
    // The progress dialog, made with the first job; a child of this window.
    CAVConvertDlg* m_progressDlg = nullptr;

    // ---- Operations --------------------------------------------------------

    // Appends a checked row for `path` from the results of the probe that has
    // just accepted it (g_pEngine->m_lastProbe).
    void AppendFileRow(const QString& path);
    // The size of a row's file when it was added (which weighs it in a
    // job's progress), or its size now for a row that has none; 0 when
    // neither can be read.
    qint64 InputBytesOfRow(int row) const;
    // Removes the first selected row and selects its successor.
    void DeleteSelectedRow();

    // The window's menu (the language of the interface); shown by a right
    // click on the window's background.
    std::unique_ptr<QMenu> MakeWindowMenu();
    // Shows the window in the language of `languageFile` (a name in
    // languages/) and remembers it for the next start.
    void UseLanguage(const QString& languageFile);

    // The menu of `row` (open its copy, show it in its folder, remove, copy
    // the paths of the selected rows, then the window's settings); shown by
    // a right click.
    std::unique_ptr<QMenu> MakeRowMenu(int row);
    // The window's settings as menu entries: "restore the list at the next
    // start". Also the menu of the window's background and of the list's
    // empty area.
    void AddSettingsActions(QMenu& menu);
    // Writes the list for the next start when the user asked for that, and
    // adds the list written at the last close.
    void SaveListForNextStart();
    void RestoreSavedList();
    // The copy a finished row made, while it still exists; else empty.
    QString OutputOfRow(int row) const;
    // A double-click on a finished row opens its copy.
    void OnRowDoubleClicked(int row);
    // The line under the list: the number of rows, then what the last job
    // did (m_strJobSummary).
    void UpdateSummaryLine();
    QString m_strJobSummary;

    // Probes `paths` one after the other and appends each accepted file; a
    // folder stands for the videos inside it and in its subfolders. A
    // refused file is skipped, and so is a file the list holds already; one
    // message at the end names every refused file and why, and counts the
    // files skipped. Used by the add dialog (with `repairSeparators`), by
    // drops and for the command line. Returns the number of rows added.
    int AddFiles(const QStringList& paths, bool repairSeparators);
    // True while an add is in progress.
    bool IsAdding() const { return m_nAddDepth > 0; }

    // The path with each pair of doubled separators made single, left to
    // right; a path starting with two separators (a network path) is kept.
    static QString RepairDoubledSeparators(const QString& path);
    // The part after the last separator, both "/" and "\" counting.
    static QString FileNameOf(const QString& path);
    // Proves that a file can be created in `folder`, creating and deleting a
    // test file of its own; a user's file is never opened nor removed.
    static bool IsWritableFolder(const QString& folder);
    // The output folder of a first start: the user's Videos folder when it
    // exists and can be written, else the home folder.
    static QString DefaultOutputFolder();

public slots:
    void OnAddFiles();
    void OnDropFiles(const QStringList& paths);
    void OnDeleteFile();
    void OnClearList();
    // Ctrl+Z: the rows of the latest Delete or Clear come back.
    void OnUndoRemoval();
    void OnBrowseFolder();
    void OnOpenFolder();
    // The start button: removes the sound from every checked file.
    void OnSoundRemoval();
    // What the job controller reports: a row's result, and the job's end
    // (the line under the list, then the end message).
    void OnRowFinished(const velmora::RowReport& report);
    void OnJobEnded(const velmora::JobEnd& end);
    // The row in work and its status word ("Working 42%").
    void OnRowWorking(int row, const QString& status);
    // A stop signal (SIGINT, SIGTERM, SIGHUP): a running job stops as the
    // stop button stops it (its file in work keeps a shortened copy set
    // aside), an add ends at its next file, and the window closes with no
    // message; every dialog open over it ends too.
    void OnStopSignal();
    // True once a stop signal has asked the program to end.
    bool IsQuitting() const { return m_bQuitting; }

    // Enter and Esc never close the window.
    void accept() override {}
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where a row keeps its file's size (column 0), beside the list's own
    // roles.
    static constexpr int kInputBytesRole = Qt::UserRole + 32;
    // The window's size and the list's column widths, kept in setting.ini
    // when the user changed them, and set again at the next start.
    void SaveWindowLayout();
    void RestoreWindowLayout();
    QSize m_designedSize;
    QHash<QWidget*, QRect> m_designedGeometry;

    void OnInitDialog();
    void CreateControls();
    void LoadInterfaceTexts();
    void PlaceHelpLink();
    void FitControlsToContent();
    // The designed colours under a light palette, the palette's own under a
    // dark one.
    void ApplyColors();
    void KeepPlacesOfRefittedControls();
    void OnClose();
    void OnListMenuRequested(const QPoint& at);

    // The columns use the list's width: the status column fits its words,
    // the output column shows when there is room for it, and the file
    // column takes the rest.
    void FitListColumns();
    // Widens the status column for a word that does not fit.
    void FitStatusColumn(const QString& word);
    bool m_bFittingColumns = false;
    // The least width of the file column: as designed, or as the user
    // dragged it; the column grows beyond it to fill the list.
    int m_nPathWidth = 0;
    // The user changed a column's width: the widths are kept at closing.
    bool m_bUserSizedColumns = false;

    // Fills the output column: the names a job started now would give the
    // checked rows, or what the last job reported for a finished row.
    // Changes of the rows, their checks or the folder ask for it once the
    // events in hand are done; during an add, once the add is done.
    void RefreshOutputNames();
    void RefreshOutputNamesSoon();
    bool m_bOutputNamesPending = false;

    // Creates the engine if needed and probes `path`; returns the line that
    // says why the file cannot be used, or nothing when it can. The engine
    // keeps the inputs of the last few files probed open and analysed, for
    // a job started soon after.
    QString ProbeFile(const QString& path);
    // Has the engine close the inputs it keeps for files the list no longer
    // holds, once the events in hand are done (rows go one by one).
    void ReleaseUnlistedInputsSoon();
    void ReleaseUnlistedInputs();
    bool m_bReleasePending = false;
    // The filter of the add dialog in Qt's form.
    static QString AddDialogFilter();
    // Inserts `folder` into the output field's list, keeping it sorted.
    void AddFolderToList(const QString& folder);
    // Makes the progress dialog and connects it with the job controller.
    void CreateProgressDialog();
    // The end message of the job that just ended (see OnJobEnded), shown
    // once its progress dialog is gone: a short text, the files in its
    // details, the help address offered as a button after a failure; then
    // the output folder, when any file was done and the dialog's check box
    // asked for it. The window is marked for the user's attention first.
    void ShowPendingJobEnd();
    std::unique_ptr<velmora::JobEnd> m_pendingEnd;
    bool m_bQuitting = false;

    CCheckListCtrl* m_fileList = nullptr;
    CControlButton* m_btnAdd = nullptr;
    CControlButton* m_btnDelete = nullptr;
    CControlButton* m_btnClear = nullptr;
    CControlButton* m_btnStart = nullptr;
    CControlButton* m_btnBrowse = nullptr;
    CControlButton* m_btnOpenFolder = nullptr;
    QComboBox* m_comboOutputFolder = nullptr;
    QLabel* m_labelOutputFolder = nullptr;
    QLabel* m_labelSummary = nullptr;
    CHyperLink* m_linkHelp = nullptr;

    // Adds in progress (an add can start another through the event pump).
    int m_nAddDepth = 0;
    // A close arrived during an add: the add ends, then the window closes.
    bool m_bCloseRequested = false;

    velmora::JobController* m_jobs = nullptr;
    // The engine keeps the files probed last open and analysed, so that a
    // job started on them soon after reads and analyses each once. Kept open
    // longer they would only hold memory, and on some systems keep the user
    // from moving or deleting the files: this timer closes them.
    QTimer* m_releaseProbedInput = nullptr;
};
