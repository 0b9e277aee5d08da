#pragma once

// The names of a --files-from list: one per line, or NUL-separated (as
// `find -print0` writes them) so that a name may hold a newline.

#include <string>
#include <vector>

struct FileList {
    std::vector<std::string> names;
    // Lines ended in CR LF (a list written on Windows): the CRs were left
    // out of the names.
    bool crLf = false;
    std::string error;  // non-empty: the list could not be read, worded for the user
};

// Splits the text of a list. Empty entries are left out, and a CR that ends
// a line (not a NUL-separated name); nothing else is changed, so a name
// keeps its spaces, its tabs and (NUL-separated) its newlines. `crLf`, when
// given, tells whether any CR was left out.
std::vector<std::string> SplitFileList(const std::string& text, bool nulSeparated,
                                       bool* crLf = nullptr);

// Reads the list in file `source`, or standard input when it is "-".
FileList ReadFileList(const std::string& source, bool nulSeparated);
