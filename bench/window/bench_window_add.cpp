// Times the main window adding files, offscreen, the way a drop adds them:
// every file probed and appended as a row, with the window shown and its
// event loop kept alive between files. Prints the rows added and the time
// the add took; bench/window_add.sh sets it against velmora-cli --probe.
//
//   velmora_bench_window_add FILE...

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app_settings.h"
#include "controls/check_list_ctrl.h"
#include "engine/heap_margin.h"
#include "message_box.h"
#include "tarnwick_dlg.h"

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char** argv) {
    // As the program itself starts (mainwindow/main.cpp).
    KeepHeapMarginBetweenFiles();
    av_log_set_level(AV_LOG_QUIET);
    QApplication app(argc, argv);
    QStringList paths = QApplication::arguments();
    paths.removeFirst();
    if (paths.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_bench_window_add FILE...\n");
        return 2;
    }

    // Settings of its own, so the run neither reads nor changes the user's.
    QTemporaryDir program;
    SetProgramFolder(program.path().toStdString());
    // A refusal is printed instead of waiting in a message box.
    SetMessageBoxHook([](QWidget*, const QString& text, QMessageBox::Icon) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    });

    CTarnwickDlg window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    const int added = window.AddFiles(paths, false);
    // What the add left queued (the rows' repaint, their output names) is
    // part of its cost.
    QCoreApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("rows %d of %lld files, window add %.1f ms\n", added,
                static_cast<long long>(paths.size()), ms);
    return added == window.FileList().RowCount() ? 0 : 1;
}
