/*
 * A Qt Test suite for CCheckListCtrl, its check-all header CCheckHeadCtrl and ElidePath. Helpers
 * build a list with eight 60-pixel columns, add rows from a short state string such as "1-0",
 * replay scripted steps and read the rows back as the same kind of string, so each data-driven
 * case compares plain text. Every test makes its own list through MakeList, so nothing is shared
 * between tests. Tests that click wait until the window is exposed, because the header's geometry
 * is only real once it is shown. RunCheckListTests runs the whole class through QTest::qExec.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "controls/check_head_ctrl.h"
#include "controls/check_list_ctrl.h"
#include "controls/path_elide.h"
#include "resources/pictures.h"
#include "suites.h"

namespace {

// The eight titles. headerClickSorts puts sort keys on column 2 (duration) and column 4 (bit
// rate), so those indexes must keep that meaning.
const QStringList kColumns{"file",    "format", "length", "size",
                           "quality", "rate",   "state",  "profile"};

// A shown list with the program's eight columns, 60 pixels each.
std::unique_ptr<CCheckListCtrl> MakeList() {
    auto list = std::make_unique<CCheckListCtrl>();
    list->setHeaderLabels(kColumns);
    for (int column = 0; column < kColumns.size(); ++column) {
        list->setColumnWidth(column, 60);
    }
    // 600 pixels holds all eight 60-pixel columns (480 pixels), so no title is scrolled out of
    // view and every title's middle can be clicked. The list is not shown here; each caller shows
    // it when it needs to.
    list->resize(600, 300);
    return list;
}

// Row states written as text: '1' checked, '0' unchecked, '-' no check box.
void AddRows(CCheckListCtrl& list, const QString& states) {
    for (const QChar state : states) {
        // A '-' row never gets a CheckStateRole value, so RowStates reads it back as '-' until the
        // header's check-all gives it a box.
        if (state == QLatin1Char('-')) {
            // A row made through the plain tree-widget API, without a box.
            auto* item = new QTreeWidgetItem(QStringList{QStringLiteral("bare")});
            list.addTopLevelItem(item);
            continue;
        }
        // AppendRow returns the index of the new row. The row count before the append goes in the
        // second column, so row texts differ. SetCheck then gives the row its box, checked or not.
        const int row = list.AppendRow({QStringLiteral("row"), QString::number(list.RowCount())});
        list.SetCheck(row, state == QLatin1Char('1'));
    }
}

// Reads through GetCheck, so the control's own answer is tested rather than the raw role. An
// invalid role marks a row with no box; for example, checked, bare and unchecked rows read "1-0".
QString RowStates(const CCheckListCtrl& list) {
    QString states;
    for (int row = 0; row < list.RowCount(); ++row) {
        const QVariant state = list.topLevelItem(row)->data(0, Qt::CheckStateRole);
        states += !state.isValid()     ? QLatin1Char('-')
                  : list.GetCheck(row) ? QLatin1Char('1')
                                       : QLatin1Char('0');
    }
    return states;
}

// An independent count of boxed rows whose role is Qt::Unchecked; rows without a box are not
// counted. headerAndRowRules compares it with UncheckedRowCount after every step sequence, so the
// control's count must follow deletes, appends, clears and header clicks.
int WalkUnchecked(const CCheckListCtrl& list) {
    int unchecked = 0;
    for (int row = 0; row < list.RowCount(); ++row) {
        const QVariant state = list.topLevelItem(row)->data(0, Qt::CheckStateRole);
        unchecked += state.isValid() && state.toInt() == Qt::Unchecked;
    }
    return unchecked;
}

// A real click on the middle of a column's title.
void ClickTitle(CCheckListCtrl& list, int section) {
    QHeaderView* header = list.header();
    // The point is in header viewport coordinates, and sectionViewportPosition allows for
    // horizontal scrolling. For example, with 60-pixel columns and no scroll, section 3 is clicked
    // at x = 180 + 30 = 210.
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// A click on section 0 goes to its check-all box once it has one.
void ClickSection(CCheckListCtrl& list, int section) {
    auto* header = static_cast<CCheckHeadCtrl*>(list.header());
    const QRect box = header->CheckBoxRect();
    // An invalid box rect, as before InitCheckHeader, falls back to a title click. The "header
    // click before init does nothing" case goes through that path.
    if (section != 0 || !box.isValid()) {
        ClickTitle(list, section);
        return;
    }
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box.center());
}

// Steps separated by ";": "click N" (section 0: its box), "title N" (the
// middle of a title), "check N", "uncheck N", "delete N",
// "clear", "init", "append 0|1", "text N".
void RunSteps(CCheckListCtrl& list, const QString& steps) {
    // Empty parts are dropped, so a trailing ';' is harmless. simplified() trims the text and
    // collapses spaces, so "click 0; click 0" splits into two clean steps.
    for (const QString& step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = step.simplified().split(QLatin1Char(' '));
        const QString& verb = words.at(0);
        // A step with no argument, or one that is not a number, gets 0.
        const int arg = words.size() > 1 ? words.at(1).toInt() : 0;
        if (verb == QLatin1String("click")) {
            ClickSection(list, arg);
        } else if (verb == QLatin1String("title")) {
            ClickTitle(list, arg);
        } else if (verb == QLatin1String("check") || verb == QLatin1String("uncheck")) {
            // A failing QVERIFY or QFAIL here returns from RunSteps only. The test is already
            // marked failed, and the caller's comparisons still run.
            QVERIFY(list.SetCheck(arg, verb == QLatin1String("check")));
        } else if (verb == QLatin1String("delete")) {
            QVERIFY(list.DeleteRow(arg));
        } else if (verb == QLatin1String("clear")) {
            list.DeleteAllRows();
        } else if (verb == QLatin1String("init")) {
            QVERIFY(list.InitCheckHeader());
        } else if (verb == QLatin1String("append")) {
            // The second word is a state string for AddRows, not a number; for example, "append
            // 01" adds an unchecked row and then a checked one.
            AddRows(list, words.at(1));
        } else if (verb == QLatin1String("text")) {
            QVERIFY(list.SetItemText(arg, 1, QStringLiteral("changed")));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

// How many pixels of `image` inside `box` are clearly blue.
int BluePixels(const QImage& image, const QRect& box) {
    int blue = 0;
    // QRect's bottom() and right() are the last pixels inside the box, so the loops use <= to
    // cover the whole box.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts only strong blue with little red, so the white and grey of an empty box stay
            // near zero.
            blue += c.blue() > 180 && c.red() < 100;
        }
    }
    return blue;
}

}  // namespace

class CheckListTest : public QObject {
    Q_OBJECT

private slots:
    void headerAndRowRules_data() {
        // rows is an AddRows string and init says whether InitCheckHeader runs before the rows are
        // added. steps is a RunSteps script. expectedImage is what CheckImage() must return: the
        // data use 0 when the header was never set up, 1 for an empty box and 2 for a ticked one.
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("init");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expectedRows");
        QTest::addColumn<int>("expectedImage");

        QTest::newRow("fresh header shows the empty box") << "" << true << ""
                                                          << "" << 1;
        QTest::newRow("all rows checked") << "111" << true << ""
                                          << "111" << 2;
        QTest::newRow("header click checks all") << "010" << true << "click 0"
                                                 << "111" << 2;
        QTest::newRow("header click unchecks all") << "111" << true << "click 0"
                                                   << "000" << 1;
        QTest::newRow("two clicks") << "111" << true << "click 0; click 0"
                                    << "111" << 2;
        QTest::newRow("first title's text checks nothing") << "010" << true << "title 0"
                                                           << "010" << 1;
        QTest::newRow("other column, all checked") << "111" << true << "click 3"
                                                   << "111" << 2;
        QTest::newRow("other column, mixed") << "101" << true << "click 1"
                                             << "101" << 1;
        QTest::newRow("uncheck one of all") << "111" << true << "uncheck 1"
                                            << "101" << 1;
        QTest::newRow("check the last unchecked") << "101" << true << "check 1"
                                                  << "111" << 2;
        QTest::newRow("row without box does not count") << "1-1" << true << ""
                                                        << "1-1" << 2;
        // The bare middle row gains a box when the header checks all, so "1-0" becomes "111".
        QTest::newRow("header click gives every row a box") << "1-0" << true << "click 0"
                                                            << "111" << 2;
        QTest::newRow("text change leaves the header") << "10" << true << "text 0"
                                                       << "10" << 1;
        // Without init the image stays 0 whatever the rows do.
        QTest::newRow("changes before init leave the header")
            << "101" << false << "check 1; uncheck 0"
            << "011" << 0;
        QTest::newRow("header click before init does nothing") << "101" << false << "click 0"
                                                               << "101" << 0;
        QTest::newRow("second init does nothing") << "111" << true << "init"
                                                  << "111" << 2;
        QTest::newRow("late init follows the rows") << "111" << false << "init"
                                                    << "111" << 2;
        // Removing the only unchecked row leaves all rows checked, so the box turns ticked (2)
        // without a click.
        QTest::newRow("deleting the only unchecked row") << "101" << true << "delete 1"
                                                         << "11" << 2;
        QTest::newRow("deleting a checked row") << "101" << true << "delete 0"
                                                << "01" << 1;
        QTest::newRow("adding an unchecked row") << "11" << true << "append 0"
                                                 << "110" << 1;
        QTest::newRow("adding a checked row") << "11" << true << "append 1"
                                              << "111" << 2;
        // An empty list has nothing checked, whatever the box showed.
        QTest::newRow("clearing empties the box") << "111" << true << "clear"
                                                  << "" << 1;
        QTest::newRow("click on the empty list leaves the box empty") << "" << true << "click 0"
                                                                      << "" << 1;
        QTest::newRow("clear, then a checked row") << "010" << true << "clear; append 1"
                                                   << "1" << 2;
    }
    void headerAndRowRules() {
        QFETCH(QString, rows);
        QFETCH(bool, init);
        QFETCH(QString, steps);
        QFETCH(QString, expectedRows);
        QFETCH(int, expectedImage);

        auto list = MakeList();
        // Init comes before the rows so the header follows each row as it is added; the "late
        // init" case covers the other order.
        if (init) {
            QVERIFY(list->InitCheckHeader());
        }
        AddRows(*list, rows);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));

        RunSteps(*list, steps);
        QCOMPARE(RowStates(*list), expectedRows);
        QCOMPARE(list->CheckHeader()->CheckImage(), expectedImage);
        // Checks the control's unchecked count against a fresh walk of the rows, whatever the
        // steps were.
        QCOMPARE(list->UncheckedRowCount(), WalkUnchecked(*list));
    }

    void headerClickIsNotASectionSelection() {
        // A click on the header must not select anything in the list.
        auto list = MakeList();
        list->InitCheckHeader();
        AddRows(*list, QStringLiteral("111"));
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        ClickSection(*list, 2);
        // -1 means no row is selected after the title click.
        QCOMPARE(list->FirstSelectedRow(), -1);
    }

    void spaceTogglesTheFocusedRow() {
        auto list = MakeList();
        list->InitCheckHeader();
        AddRows(*list, QStringLiteral("111"));
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        list->setFocus();
        // Space acts on the focused row, row 1. Unchecking it takes the header from ticked (2) to
        // empty (1).
        list->SelectAndFocusRow(1);
        QTest::keyClick(list.get(), Qt::Key_Space);
        QCOMPARE(RowStates(*list), QStringLiteral("101"));
        QCOMPARE(list->CheckHeader()->CheckImage(), 1);
    }

    void headerShowsTheBoxPicture() {
        auto list = MakeList();
        list->InitCheckHeader();
        AddRows(*list, QStringLiteral("10"));
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        const QRect box = list->CheckHeader()->CheckBoxRect();
        QVERIFY(box.isValid());

        // The empty box is white and grey, the ticked one mostly blue.
        const int emptyBlue = BluePixels(list->header()->grab().toImage(), box);
        list->SetCheck(1, true);
        const int tickedBlue = BluePixels(list->header()->grab().toImage(), box);
        // The thresholds leave room for anti-aliasing: under 10 blue pixels for an empty box and
        // over 60 for a ticked one.
        QVERIFY2(emptyBlue < 10, qPrintable(QString::number(emptyBlue)));
        QVERIFY2(tickedBlue > 60, qPrintable(QString::number(tickedBlue)));
    }

    // A real click on a title sorts by that column (numbers by their keys,
    // unknown values last, names as people read them), each further click
    // the other way; only the check-all box of the first title checks rows
    // (column -1 here). Rows keep their checks, and rows added later go to
    // the end.
    void headerClickSorts_data() {
        // column -1 stands for a click on the check-all box instead of a title.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("order");  // the rows' names, top to bottom
        // Duration keys are a 100M, b 20M and c 600M microseconds, so ascending order is b a c.
        QTest::newRow("duration by value") << 2 << 1 << "b a c";
        QTest::newRow("duration, twice: descending") << 2 << 2 << "c a b";
        QTest::newRow("duration, three times: ascending") << 2 << 3 << "b a c";
        QTest::newRow("duration, four times: descending") << 2 << 4 << "c a b";
        // "V2" < "v9" < "v10" when case is ignored and numbers compare by value, so ascending
        // order is c b a.
        QTest::newRow("format as text, numbers by value") << 1 << 1 << "c b a";
        QTest::newRow("format, twice") << 1 << 2 << "a b c";
        // Bit-rate keys are a 900 and b 5000; c has none, so it comes last: a b c.
        QTest::newRow("bit rate: unknown last") << 4 << 1 << "a b c";
        QTest::newRow("file name title sorts by name") << 0 << 1 << "a b c";
        QTest::newRow("file name title, twice: descending") << 0 << 2 << "c b a";
        QTest::newRow("check-all box: no sort") << -1 << 1 << "a b c";
    }

    void headerClickSorts() {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QString, order);
        auto list = MakeList();
        list->InitCheckHeader();
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        // name, format, duration text and key, bit rate key (none for c)
        struct Row {
            const char* name;
            const char* format;
            const char* duration;
            qlonglong microseconds;
            int bitRate;
        };
        for (const Row& row : {Row{"a", "v10", "00:01:40.000", 100'000'000, 900},
                               Row{"b", "v9", "00:00:20.000", 20'000'000, 5000},
                               Row{"c", "V2", "00:10:00.000", 600'000'000, 0}}) {
            const int at = list->AppendRow({row.name, row.format, row.duration});
            list->SetSortKey(at, 2, row.microseconds);
            if (row.bitRate > 0) list->SetSortKey(at, 4, row.bitRate);
            // Only b is checked. A title click must keep that check; a box click checks every row.
            list->SetCheck(at, row.name[0] == 'b');
        }
        for (int i = 0; i < clicks; ++i) {
            if (column < 0) {
                ClickSection(*list, 0);
            } else {
                ClickTitle(*list, column);
            }
        }

        QStringList names;
        for (int row = 0; row < list->RowCount(); ++row) {
            names << list->ItemText(row, 0);
            // Only the box checks every row.
            QCOMPARE(list->GetCheck(row),
                     column < 0 || list->ItemText(row, 0) == QLatin1String("b"));
        }
        QCOMPARE(names.join(QLatin1Char(' ')), order);
        // The header's arrow tells the order the rows are in.
        QHeaderView* header = list->header();
        // A sort indicator is shown only after a title click. An odd number of clicks ends
        // ascending, an even number descending.
        QCOMPARE(header->isSortIndicatorShown(), column >= 0);
        if (column >= 0) {
            QCOMPARE(header->sortIndicatorSection(), column);
            QCOMPARE(header->sortIndicatorOrder(),
                     clicks % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
        }
        // A row added after sorting returns index 3 and stays at the end instead of being sorted
        // in.
        QCOMPARE(list->AppendRow({QStringLiteral("new")}), 3);
        QCOMPARE(list->ItemText(3, 0), QStringLiteral("new"));
    }

    // A path too long for its room keeps its file name whole and loses the
    // middle of its folders; only a name too long on its own is cut.
    void pathsKeepTheirFileNames_data() {
        QTest::addColumn<QString>("path");
        // The room is given as text and measured with the application font, so each case holds for
        // any font size.
        QTest::addColumn<QString>("room");  // the text whose width is the room
        QTest::addColumn<QString>("kept");  // the end that stays whole
        QTest::addColumn<bool>("whole");
        QTest::newRow("fits") << "/a/b.mp4"
                              << "/a/b.mp4 and more"
                              << "/a/b.mp4" << true;
        QTest::newRow("long folders") << "/home/someone/videos/holidays/2024/summer/beach.mp4"
                                      << "/home/so/beach.mp4"
                                      << "/beach.mp4" << false;
        QTest::newRow("backslashes") << "C:\\Users\\someone\\Videos\\clip.mkv"
                                     << "C:\\Use\\clip.mkv"
                                     << "\\clip.mkv" << false;
        QTest::newRow("room for the name only") << "/very/long/folder/name/clip.mov"
                                                << "/clip.mov"
                                                << "clip.mov" << false;
    }

    void pathsKeepTheirFileNames() {
        QFETCH(QString, path);
        QFETCH(QString, room);
        QFETCH(QString, kept);
        QFETCH(bool, whole);
        const QFontMetrics metrics(QApplication::font());
        // width is the room measured in the application font; shown must fit in it, end with kept,
        // and equal path only when whole is true.
        const int width = metrics.horizontalAdvance(room);
        const QString shown = ElidePath(path, metrics, width);
        QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
        QVERIFY2(shown.endsWith(kept), qPrintable(shown));
        QCOMPARE(shown == path, whole);
    }

    void nameTooLongLosesItsMiddle() {
        const QFontMetrics metrics(QApplication::font());
        const QString name = QStringLiteral("a very long recording name of a wedding.mp4");
        // The room is narrower than the file name alone, so the name itself is cut in the middle
        // and keeps both its start and ".mp4".
        const int width = metrics.horizontalAdvance(QStringLiteral("a very long rec.mp4"));
        const QString shown = ElidePath(QStringLiteral("/videos/") + name, metrics, width);
        QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
        QVERIFY2(shown.startsWith(QStringLiteral("a very")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral(".mp4")), qPrintable(shown));
    }

    void rowsByIndex() {
        auto list = MakeList();
        list->InitCheckHeader();
        QCOMPARE(list->AppendRow({"a.mp4", "mp4", "00:00:01.000", "64*48", "10kbps", "25.00fps",
                                  "ready", "100"}),
                 0);
        // A row given only its first text leaves the other columns empty, which ItemText reports
        // as an empty string.
        QCOMPARE(list->AppendRow({"b.mkv"}), 1);
        QCOMPARE(list->RowCount(), 2);
        QCOMPARE(list->ItemText(0, 7), QStringLiteral("100"));
        QCOMPARE(list->ItemText(1, 0), QStringLiteral("b.mkv"));
        QCOMPARE(list->ItemText(1, 5), QString());
        QVERIFY(!list->GetCheck(1));

        QVERIFY(list->SetItemText(0, 6, QStringLiteral("done")));
        QCOMPARE(list->ItemText(0, 6), QStringLiteral("done"));

        // Rows that do not exist are refused, not invented.
        QVERIFY(!list->SetItemText(2, 0, QStringLiteral("x")));
        QVERIFY(!list->SetCheck(-1, true));
        QVERIFY(!list->GetCheck(5));
        QCOMPARE(list->ItemText(9, 0), QString());
        QVERIFY(!list->DeleteRow(2));
        QVERIFY(!list->SelectAndFocusRow(2));

        QVERIFY(list->DeleteRow(0));
        QCOMPARE(list->RowCount(), 1);
        QCOMPARE(list->ItemText(0, 0), QStringLiteral("b.mkv"));
        list->DeleteAllRows();
        QCOMPARE(list->RowCount(), 0);
    }

    void selectionAndFocus() {
        auto list = MakeList();
        // The list is never shown; selection and focus work on items without a window.
        AddRows(*list, QStringLiteral("11111"));
        QCOMPARE(list->FirstSelectedRow(), -1);
        QCOMPARE(list->FocusedRow(), -1);

        list->SetRowSelected(4, true);
        list->SetRowSelected(2, true);
        // The lowest selected index wins, although row 4 was selected first.
        QCOMPARE(list->FirstSelectedRow(), 2);
        QVERIFY(list->IsRowSelected(4));
        QVERIFY(!list->IsRowSelected(3));

        // Selecting and focusing one row leaves the others as they are.
        QVERIFY(list->SelectAndFocusRow(3));
        QCOMPARE(list->FocusedRow(), 3);
        QVERIFY(list->IsRowSelected(2));
        QVERIFY(list->IsRowSelected(3));
        QVERIFY(list->IsRowSelected(4));

        list->SetRowSelected(2, false);
        QCOMPARE(list->FirstSelectedRow(), 3);
        // Deleting a selected row moves the others up with their states.
        QVERIFY(list->DeleteRow(3));
        QCOMPARE(list->FirstSelectedRow(), 3);
        QVERIFY(!list->IsRowSelected(2));
    }

    void backgroundColour() {
        auto list = MakeList();
        const QColor colour(241, 250, 233);
        list->SetBkColor(colour);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        const QImage shot = list->viewport()->grab().toImage();
        // The list has no rows, so the pixel 5 above the bottom in the middle is background only
        // and must match the colour exactly.
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() - 5), colour);
    }
};

// Creates the test object and runs all its slots. The moc include at the end supplies the Q_OBJECT
// code for this class.
int RunCheckListTests(int argc, char** argv) {
    CheckListTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "check_list_test.moc"
