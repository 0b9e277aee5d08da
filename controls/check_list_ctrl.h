#pragma once

#include <QColor>
#include <QStringList>
#include <QTreeWidget>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

class CCheckHeadCtrl;
class QStyledItemDelegate;

// A flat report list whose rows carry check boxes in column 0 and whose
// column-0 header carries a check-all box. Rows are full-row selected, several
// at a time. The header box shows whether every row is checked; clicking it
// checks or unchecks all rows.
//
// Rows are addressed by index (0 = top). Rows are added with AppendRow; a row
// without a check box (added through the QTreeWidget API without a check
// state) never counts as unchecked.
class CCheckListCtrl : public QTreeWidget {
    Q_OBJECT

public:
    explicit CCheckListCtrl(QWidget* parent = nullptr);
    ~CCheckListCtrl() override;

    // Shows the check-all box in the header of column 0. Call once, after the
    // columns exist; later calls do nothing. Always returns true.
    bool InitCheckHeader();
    bool IsHeaderReady() const { return m_bHeaderReady; }
    CCheckHeadCtrl* CheckHeader() const { return m_header; }

    // Appends an unchecked row with `texts` in columns 0, 1, ... Returns the
    // new row's index. The row is neither selected nor scrolled to.
    int AppendRow(const QStringList& texts);
    int RowCount() const;

    QString ItemText(int row, int column) const;
    bool SetItemText(int row, int column, const QString& text);

    bool GetCheck(int row) const;
    // The text shown when the pointer rests on any cell of `row`.
    void SetRowToolTip(int row, const QString& text);
    bool SetCheck(int row, bool checked);
    // Checks or unchecks every row, as a click on the header box does.
    void SetAllChecks(bool checked);
    int UncheckedRowCount() const { return m_nUnchecked; }

    // Selection and focus, row by row; other rows keep their states.
    bool IsRowSelected(int row) const;
    bool SetRowSelected(int row, bool selected);
    // Selects `row` and makes it the focused (current) row.
    bool SelectAndFocusRow(int row);
    int FocusedRow() const;
    // The lowest selected row index, or -1.
    int FirstSelectedRow() const;

    bool DeleteRow(int row);
    void DeleteAllRows();
    // Removes the selected rows, or every row, as one step that
    // UndoRemoval() can take back: the rows are kept whole (texts, check,
    // sort keys, data) and go back to the places they had. Returns the
    // number of rows removed.
    int RemoveSelectedRows();
    int RemoveAllRows();
    // Puts back the rows of the latest removal not yet taken back, selected,
    // and returns their indices; nothing when there is none. The last
    // kUndoSteps removals are kept.
    QList<int> UndoRemoval();
    bool CanUndoRemoval() const { return !m_removals.empty(); }
    static constexpr std::size_t kUndoSteps = 20;

    // What a cell sorts by when it is not its text (a number for durations,
    // sizes and rates); an invalid value sorts by the text.
    void SetSortKey(int row, int column, const QVariant& key);
    // Data a caller keeps with a row (a finished file's output, say); it
    // moves with the row when the list is sorted.
    void SetRowData(int row, const QVariant& data);
    QVariant RowData(int row) const;
    // More of the caller's values, numbered from 0, that no column shows:
    // neither the eye nor a screen reader meets them. They move with the row.
    void SetRowValue(int row, int slot, const QVariant& value);
    QVariant RowValue(int row, int slot) const;
    // The column that holds paths: too long for it, a path loses the middle
    // of its folder part and keeps its file name.
    void SetPathColumn(int column);
    // Sorts the rows once by `column`; rows added later go to the end. A
    // click on a column's title (outside the check-all box) sorts by it, a
    // second click the other way round.
    void SortByColumn(int column, Qt::SortOrder order);
    // The column of the last sort, or -1, and its order.
    int SortedColumn() const { return m_nSortColumn; }
    Qt::SortOrder SortedOrder() const { return m_sortOrder; }

    // Background colour of the rows area.
    void SetBkColor(const QColor& color);

signals:
    // The rows area changed its size (the list was resized, or a scroll bar
    // came or went).
    void viewportResized();

protected:
    bool viewportEvent(QEvent* event) override;
    // Space checks or unchecks every selected row at once; Shift+F10 and the
    // Menu key ask for the menu of the focused row, as a right click on it
    // does (customContextMenuRequested, at the row's middle).
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class CCheckListItem;

    void OnRowCheckChanged(bool wasUnchecked, bool isUnchecked);
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnRowsInserted(const QModelIndex& parent, int first, int last);
    void OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void RecountUnchecked();
    void CheckSelectedRows();
    void RequestMenuFromKeyboard();
    void UpdateHeaderImage();
    QTreeWidgetItem* Row(int row) const;
    void ShowSortIndicator();

    bool m_bHeaderReady = false;
    CCheckHeadCtrl* m_header = nullptr;         // owned by the view
    QStyledItemDelegate* m_delegate = nullptr;  // owned by the view
    int m_nUnchecked = 0;                       // rows whose box is unchecked
    bool m_bBulkChange = false;                 // SetAllChecks is running
    int m_nSortColumn = -1;                     // the last sort, -1: none yet
    // The Menu key has asked for the menu already; the context-menu event
    // some systems send for the same key is not another request.
    bool m_bMenuKeyHandled = false;
    // Removed rows with the index each had, lowest first; one entry per
    // removal, the latest last.
    using Removal = std::vector<std::pair<int, std::unique_ptr<QTreeWidgetItem>>>;
    std::deque<Removal> m_removals;
    int RemoveRows(const QList<int>& rows);
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
