#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "engine/heap_margin.h"

extern "C" {
#include <libavutil/log.h>
}

#include "tarnwick_app.h"

namespace {

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Removes the sound from video files without re-encoding them."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Video files to add to the list."),
                                 QStringLiteral("[FILE...]"));
}

// --help and --version answer on the terminal before anything needs a
// display, and end the program. Anything else waits for the window's own
// reading (Qt's options, such as -platform, are not known here yet).
void AnswerHelpAndVersion(int argc, char* argv[]) {
    QCoreApplication reader(argc, argv);
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp();
    if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
}

// The files to add; an unknown option ends the program with a note.
QStringList FilesOfCommandLine(const QApplication& application) {
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.process(application);
    return parser.positionalArguments();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    AnswerHelpAndVersion(argc, argv);
    KeepHeapMarginBetweenFiles();
    // FFmpeg's own messages (a stream dump for every file added) have no
    // reader in a window.
    av_log_set_level(AV_LOG_QUIET);
    QApplication application(argc, argv);
    // The desktop file's ID: the desktop matches the window to its entry
    // (name, icon, notifications).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.velmora.Velmora"));
    // Files named on the command line (a file manager's "Open with") are
    // added as a drop would add them.
    CTarnwickApp app(FilesOfCommandLine(application));
    return app.Run();
}
