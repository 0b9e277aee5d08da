#pragma once

// The command line as UTF-8 text, the form names take everywhere in the
// program. On Windows, main()'s argv holds the ANSI code page's version of
// each argument, which loses every character that page lacks (Cyrillic on a
// Western system, CJK, emoji): there the arguments are read again as UTF-16
// from the process's command line and converted once.

#include <string>
#include <string_view>
#include <vector>

class Utf8Arguments {
public:
    Utf8Arguments(int argc, char** argv);
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;

    int argc() const { return static_cast<int>(m_text.size()); }
    // Valid while this object lives; ends with a null pointer, as argv does.
    char** argv() { return m_pointers.data(); }

private:
    std::vector<std::string> m_text;
    std::vector<char*> m_pointers;
};

#ifdef _WIN32
// The arguments of the Windows command line `line`, split by the rules the
// C runtime uses, each as UTF-8. Empty when the line cannot be split.
std::vector<std::string> SplitWideCommandLine(const wchar_t* line);

// `text` as UTF-8 (unpaired surrogates become U+FFFD).
std::string Utf8FromWide(std::wstring_view text);
#endif
