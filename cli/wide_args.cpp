/*
 * Gives the program an argc and argv in UTF-8. On Windows they come from the UTF-16 command line,
 * split again and converted; elsewhere, and when that split yields nothing, they are main()'s own.
 */
#include "cli/wide_args.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#endif

#ifdef _WIN32

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    // The first call, with no buffer, only returns the size needed; the second fills the string of
    // that size.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

std::vector<std::string> SplitWideCommandLine(const wchar_t* line) {
    struct LocalDeleter {
        void operator()(LPWSTR* p) const { LocalFree(p); }
    };
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalDeleter> words(CommandLineToArgvW(line, &count));
    std::vector<std::string> args;
    if (!words) return args;
    for (int i = 0; i < count; ++i) args.push_back(Utf8FromWide(words.get()[i]));
    return args;
}

#endif

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    m_text = SplitWideCommandLine(GetCommandLineW());
    // Should the line not split, the runtime's own reading is still better
    // than none.
    if (m_text.empty())
#endif
        m_text.assign(argv, argv + argc);
    // The pointers point into m_text's strings, which stay unchanged from here on, so argv() stays
    // valid while the object lives.
    for (std::string& arg : m_text) m_pointers.push_back(arg.data());
    m_pointers.push_back(nullptr);
}
