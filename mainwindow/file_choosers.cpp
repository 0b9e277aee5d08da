/*
 * Runs the open and folder dialogs unless a test has set a hook, and turns the pipe-separated
 * filter form into Qt's. Each hook lives in a function-local static made on first use; setting one
 * swaps it in and returns the one it replaced.
 */
#include "file_choosers.h"

#include <QDir>
#include <QFileDialog>
#include <utility>

namespace {

FilesChooser& FilesHook() {
    static FilesChooser hook;
    return hook;
}

FolderChooser& FolderHook() {
    static FolderChooser hook;
    return hook;
}

}  // namespace

QStringList ChooseFilesToAdd(QWidget* parent, const QString& filter, const QString& folder) {
    // A non-empty hook replaces the dialog wholly; its result is returned without converting
    // separators.
    if (const FilesChooser& hook = FilesHook()) return hook(parent, filter, folder);
    QStringList files = QFileDialog::getOpenFileNames(parent, QString(), folder, filter);
    for (QString& file : files) file = QDir::toNativeSeparators(file);
    return files;
}

QString ChooseOutputFolder(QWidget* parent, const QString& title) {
    if (const FolderChooser& hook = FolderHook()) return hook(parent, title);
    return QDir::toNativeSeparators(QFileDialog::getExistingDirectory(parent, title));
}

FilesChooser SetFilesChooser(FilesChooser chooser) {
    return std::exchange(FilesHook(), std::move(chooser));
}

FolderChooser SetFolderChooser(FolderChooser chooser) {
    return std::exchange(FolderHook(), std::move(chooser));
}

QString ToQtFileFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Pairs of description and patterns; a trailing lone part (the empty
    // text after the final "|") is not a filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // A description with no patterns is dropped rather than shown with empty brackets.
        if (patterns.isEmpty()) continue;
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        }
        // Example: "Video|*.mp4;*.mkv|All|*.*|" becomes "Video (*.mp4 *.mkv);;All (*)".
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}
