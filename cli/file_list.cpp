/*
 * Reads a --files-from list, from a named file or from standard input, into one string and splits
 * it into names on newlines or NULs. A failure to open or read becomes user-facing text in
 * FileList.error, and no names are returned then.
 */
#include "file_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/utf8_path.h"

std::vector<std::string> SplitFileList(const std::string& text, bool nulSeparated, bool* crLf) {
    const char separator = nulSeparated ? '\0' : '\n';
    std::vector<std::string> names;
    size_t start = 0;
    // The `<=` takes the piece after the last separator too: "a\nb" gives "a" and "b", while "a\n"
    // leaves an empty last piece that is dropped.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        size_t nameEnd = end;
        // Only a CR right before a newline (or the text's end) is dropped; CRs inside a name stay.
        if (!nulSeparated && nameEnd > start && text[nameEnd - 1] == '\r') {
            --nameEnd;
            if (crLf) *crLf = true;
        }
        if (nameEnd > start) names.push_back(text.substr(start, nameEnd - start));
        start = end + 1;
    }
    return names;
}

namespace {

// Opens the list named by the UTF-8 text `name` for reading.
FILE* OpenList(const std::string& name) {
#ifdef _WIN32
    // fopen() would read the name in the ANSI code page.
    return _wfopen(PathFromUtf8(name).c_str(), L"rb");
#else
    return std::fopen(name.c_str(), "rb");
#endif
}

}  // namespace

FileList ReadFileList(const std::string& source, bool nulSeparated) {
    FileList list;
    const bool standardInput = source == "-";
    using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;
    // Standard input is left unowned, so only an opened list is closed.
    FilePtr owned(standardInput ? nullptr : OpenList(source), &std::fclose);
    FILE* in = standardInput ? stdin : owned.get();
    const std::string shown = standardInput ? "standard input" : "the list " + source;
    if (in == nullptr) {
        list.error = "cannot read " + shown + ": " + std::strerror(errno);
        return list;
    }
    std::string text;
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
    // fread() returns 0 at the end and on an error alike; ferror() tells them apart.
    if (std::ferror(in)) {
        list.error = "cannot read " + shown + ": " + std::strerror(errno);
        return list;
    }
    list.names = SplitFileList(text, nulSeparated, &list.crLf);
    return list;
}
