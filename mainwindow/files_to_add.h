#pragma once

#include <QString>
#include <QStringList>

// The files an add takes from what the user named: a file as it is, a
// folder as the video files inside it and in its subfolders, those whose
// extension the engine copies (velmora::CopyableExtensions), in the order
// of their names with numbers counted as numbers. Links to folders are not
// followed, so a link back up the tree adds nothing twice.
QStringList FilesToAdd(const QStringList& paths);

// The extensions the engine copies as the open dialog's patterns:
// "*.mp4 *.mkv ...", lower case and upper case, for file systems that tell
// them apart.
QStringList CopyablePatterns();
