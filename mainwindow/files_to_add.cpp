/*
 * Turns the paths a user names into files to add, walking each folder's tree for files whose
 * lower-cased suffix is in the engine's copyable set and sorting them by natural name order. The
 * same set, built once on first use and shared by both functions, also yields the open dialog's
 * patterns.
 */
#include "mainwindow/files_to_add.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "engine/container_kind.h"

namespace {

const QSet<QString>& CopyableSet() {
    // Built on the first call only; C++ makes this one-time initialization of a function-local
    // static thread-safe.
    static const QSet<QString> extensions = [] {
        QSet<QString> set;
        for (const std::string& extension : velmora::CopyableExtensions())
            set.insert(QString::fromStdString(extension));
        return set;
    }();
    return extensions;
}

QStringList VideosIn(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Lower-cased first, so "CLIP.MP4" matches "mp4".
        if (CopyableSet().contains(info.suffix().toLower()))
            files << QDir::toNativeSeparators(info.filePath());
    }
    QCollator collator;
    // Numeric mode puts "clip2" before "clip10", which plain text order would reverse.
    collator.setNumericMode(true);
    std::sort(files.begin(), files.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return files;
}

}  // namespace

QStringList FilesToAdd(const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            files << VideosIn(path);
        else
            files << path;
    }
    return files;
}

QStringList CopyablePatterns() {
    QStringList patterns;
    // A set has no fixed order; sorting keeps the patterns the same from run to run.
    QStringList extensions(CopyableSet().cbegin(), CopyableSet().cend());
    extensions.sort();
    for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
#ifndef Q_OS_WIN
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension.toUpper();
#endif
    return patterns;
}
