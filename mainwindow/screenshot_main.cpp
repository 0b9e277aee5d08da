// velmora-screenshot OUT.png [--program-folder DIR] [--select ROW] [--size WxH] [--dark]
//                   FILE...
//
// Opens the main window (at WxH logical pixels when given; with --dark in
// the Fusion style with a dark palette, as a dark desktop theme shows it), adds FILE... as
// a drop would, optionally selects a row, and saves a grab of the window to
// OUT.png, at the screen's device pixel ratio (QT_SCALE_FACTOR=2 for the
// picture of a dense screen). Messages go to standard
// error instead of boxes. Meant for the offscreen platform, so layouts can be
// checked without a display.

#include <QApplication>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QTextStream>
#include <cstdio>

#include "app_settings.h"
#include "controls/check_list_ctrl.h"
#include "engine/av_converter.h"
#include "message_box.h"
#include "resources/pictures.h"
#include "tarnwick_dlg.h"

namespace {

// Fusion with a dark palette, the way dark desktop themes reach Qt programs.
void UseDarkPalette() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette dark;
    const QColor text(235, 235, 235);
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(55, 55, 58));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Link, QColor(90, 160, 255));
    dark.setColor(QPalette::LinkVisited, QColor(190, 140, 255));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    QApplication::setPalette(dark);
}

int Usage() {
    std::fputs(
        "usage: velmora-screenshot OUT.png [--program-folder DIR] [--select ROW] [--size WxH] "
        "[--dark] FILE...\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty()) return Usage();
    const QString output = args.takeFirst();

    int selectRow = -1;
    QSize size;
    QStringList files;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--program-folder") && !args.isEmpty()) {
            SetProgramFolder(std::filesystem::path(args.takeFirst().toStdU16String()));
        } else if (arg == QLatin1String("--dark")) {
            UseDarkPalette();
        } else if (arg == QLatin1String("--select") && !args.isEmpty()) {
            selectRow = args.takeFirst().toInt();
        } else if (arg == QLatin1String("--size") && !args.isEmpty()) {
            const QStringList parts = args.takeFirst().split(QLatin1Char('x'));
            if (parts.size() != 2) return Usage();
            size = QSize(parts[0].toInt(), parts[1].toInt());
        } else {
            files << arg;
        }
    }

    int messages = 0;
    SetMessageBoxHook([&messages](QWidget*, const QString& text, QMessageBox::Icon) {
        ++messages;
        QTextStream(stderr) << "message: " << text << '\n';
    });

    QApplication::setWindowIcon(LoadProgramIcon());
    int result = 0;
    {
        CTarnwickDlg window;
        window.show();
        if (size.isValid()) window.resize(size);
        window.OnDropFiles(files);
        if (selectRow >= 0) window.FileList().SetRowSelected(selectRow, true);
        QApplication::processEvents();
        if (!window.grab().save(output)) {
            QTextStream(stderr) << "cannot write " << output << '\n';
            result = 1;
        }
        window.close();
    }
    g_pEngine.reset();
    return result != 0 ? result : (messages != 0 ? 3 : 0);
}
