/*
 * Shortens a path to a pixel width by measuring it in the given font, giving up the folder's
 * middle before any of the file name.
 */
#include "controls/path_elide.h"

#include <algorithm>

QString ElidePath(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width) return path;
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // With no separator, or only one at the very start, there is no folder to shorten, so the
    // whole path loses its middle.
    if (cut <= 0) return metrics.elidedText(path, Qt::ElideMiddle, width);
    // The separator stays with the name, so the folder part always ends
    // visibly before it.
    const QString name = path.mid(cut);
    const int folderRoom = width - metrics.horizontalAdvance(name);
    const QString ellipsis(QChar(0x2026));
    if (folderRoom >= metrics.horizontalAdvance(ellipsis)) {
        const QString folder = metrics.elidedText(path.left(cut), Qt::ElideMiddle, folderRoom);
        // An empty elision means the folder got no characters; the ellipsis still marks it.
        return (folder.isEmpty() ? ellipsis : folder) + name;
    }
    // The name alone overflows: the separator is dropped and the name itself loses its middle.
    return metrics.elidedText(path.mid(cut + 1), Qt::ElideMiddle, width);
}
