// How the file list's columns share its width.

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>

#include "controls/check_list_ctrl.h"
#include "mainwindow/tarnwick_dlg.h"
#include "window_support/interface_texts.h"

namespace {

// The output column when there is room for it.
constexpr int kOutputColumnWidth = 180;

// The width a cell needs to show `text` whole, with the style's margins.
int CellWidthFor(const QWidget& list, const QString& text) {
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    return QFontMetrics(list.font()).horizontalAdvance(text) + 2 * margin + 4;
}

}  // namespace

void CTarnwickDlg::FitStatusColumn(const QString& word) {
    const int needed = CellWidthFor(*m_fileList, word);
    if (m_fileList->columnWidth(kColStatus) < needed)
        m_fileList->setColumnWidth(kColStatus, needed);
}

void CTarnwickDlg::FitListColumns() {
    if (m_bFittingColumns) return;
    m_bFittingColumns = true;
    CCheckListCtrl& list = *m_fileList;

    // Every word a row can show, in the language of the window.
    for (const ProfileKey& key : {lang::kStatusAdded, lang::kStatusDone, lang::kStatusFailed,
                                  lang::kStatusStopped, lang::kColumnStatus})
        FitStatusColumn(InterfaceText(key));

    const int available = list.viewport()->width();
    int fixed = 0;
    for (int column = kColExtension; column <= kColStatus; ++column)
        fixed += list.columnWidth(column);
    const bool roomForOutput = available >= m_nPathWidth + fixed + kOutputColumnWidth;
    list.setColumnHidden(kColOutput, !roomForOutput);
    if (roomForOutput && list.columnWidth(kColOutput) == 0)
        list.setColumnWidth(kColOutput, kOutputColumnWidth);
    const int others = fixed + (roomForOutput ? list.columnWidth(kColOutput) : 0);
    list.setColumnWidth(kColPath, std::max(m_nPathWidth, available - others));
    m_bFittingColumns = false;
}
