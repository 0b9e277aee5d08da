#pragma once

#include <QFontMetrics>
#include <QString>

// `path` shortened to fit `width` pixels in `metrics`' font, the way a list
// of files wants it: the file name stays whole and the folder part gives up
// its middle ("/home/…/clips/holiday.mp4"). Only a file name that does not
// fit on its own loses its middle too, keeping its start and extension.
// Both "/" and "\" separate folders.
QString ElidePath(const QString& path, const QFontMetrics& metrics, int width);
