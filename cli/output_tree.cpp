/*
 * Places each output below the output folder. FolderBelowRoot finds an input's folder relative to
 * the --keep-tree root by path arithmetic alone, and JoinFolder adds it to the output folder's
 * name. MakeFoldersBelow then makes that folder one level at a time, refusing any name on the way
 * that is not a real folder. MakeOutputFolder makes the output folder itself, which
 * MakeFoldersBelow needs: it never makes missing parents of `folder`. Every failure comes back as
 * a sentence for the user.
 */
#include "cli/output_tree.h"

#include <filesystem>
#include <system_error>

#include "engine/utf8_path.h"

namespace fs = std::filesystem;

std::optional<std::string> FolderBelowRoot(const std::string& root, const std::string& input) {
    std::error_code ec;
    const fs::path absRoot = fs::absolute(PathFromUtf8(root), ec).lexically_normal();
    if (ec) return std::nullopt;
    const fs::path absInput = fs::absolute(PathFromUtf8(input), ec).lexically_normal();
    if (ec) return std::nullopt;
    const fs::path relative = absInput.lexically_relative(absRoot);
    // The relative path is empty when no relative path exists, "." when the input is the root
    // itself, and has no filename when it ends in a separator. Example: root "/m" and input
    // "/m/a/b/x.mp4" give "a/b/x.mp4" and so "a/b"; "/m/x.mp4" gives "x.mp4" and so "", the output
    // folder itself.
    if (relative.empty() || relative == "." || !relative.has_filename()) return std::nullopt;
    const fs::path first = *relative.begin();
    // A leading ".." means the input lies outside the root: root "/m/a" and input "/m/b/x.mp4"
    // give "../b/x.mp4".
    if (first == "..") return std::nullopt;
    return Utf8FromPath(relative.parent_path());
}

std::string JoinFolder(const std::string& folder, const std::string& below) {
    if (below.empty()) return folder;
#ifdef _WIN32
    // The platform's separator, so that messages show no mixed forms.
    constexpr char kSeparator = '\\';
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + below;
#else
    constexpr char kSeparator = '/';
    if (!folder.empty() && folder.back() == '/') return folder + below;
#endif
    return folder + kSeparator + below;
}

std::string MakeFoldersBelow(const std::string& folder, const std::string& below, bool make) {
    fs::path path = PathFromUtf8(folder);
    for (const fs::path& part : PathFromUtf8(below)) {
        path /= part;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(path, ec);
        // symlink_status does not follow links, so a link to a folder is not taken as a folder
        // here and reaches the link refusal below.
        if (status.type() == fs::file_type::directory) continue;
        const std::string shown = Utf8FromPath(path);
        if (status.type() == fs::file_type::not_found) {
            // Once one level is missing, every deeper level is missing too, so nothing more can be
            // checked.
            if (!make) return "";  // the rest would be made new
            // create_directory returns false with no error when the name exists already; that case
            // is checked again below.
            if (!fs::create_directory(path, ec) && ec)
                return "cannot make the folder " + shown + " (" + ec.message() + ")";
            // Made by another process in the meantime: that is as good, as
            // long as it is a real folder.
            if (fs::symlink_status(path, ec).type() == fs::file_type::directory) continue;
        }
        if (status.type() == fs::file_type::symlink)
            return shown + " is a link; outputs are written only inside the output folder";
        // Also reached when a name that appeared in the meantime turns out not to be a folder.
        return shown + " is in the way of a folder";
    }
    return "";
}

std::string MakeOutputFolder(const std::string& folder) {
    const fs::path path = PathFromUtf8(folder);
    std::error_code ec;
    // is_directory follows links, so a link to a folder is accepted.
    if (fs::is_directory(path, ec)) return "";
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec)
        return "the output folder " + folder + " is not a folder";
    fs::create_directories(path, ec);
    if (ec) return "cannot make the output folder " + folder + " (" + ec.message() + ")";
    if (!fs::is_directory(path, ec)) return "the output folder " + folder + " is not a folder";
    return "";
}
