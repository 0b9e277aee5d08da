/*
 * Turns folder-check codes into the texts velmora-cli prints, and tells whether standard output
 * and standard error lead to the same file, so that a refusal need not be shown twice.
 */
#include "cli/messages.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/probe_lines.h"
#include "engine/av_converter.h"
#include "engine/utf8_path.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string Megabytes(std::uintmax_t bytes) {
    char text[32];
    // Decimal megabytes with one decimal; e.g. 1 500 000 bytes read "1.5 MB".
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

}  // namespace

std::string FolderCheckText(const std::string& folder, const FolderCheckResult& result) {
    switch (result.check) {
        case FolderCheck::kOk:
            return "";
        case FolderCheck::kBareSeparator:
        // A folder given as a bare separator is reported like one that does not exist.
        case FolderCheck::kMissing:
            return "the output folder " + folder + " does not exist";
        case FolderCheck::kNotAFolder:
            return "the output folder " + folder + " is not a folder";
        case FolderCheck::kNotWritable:
            return "no file can be created in the output folder " + folder + " (" +
                   result.error.message() + ")";
        case FolderCheck::kNotEnoughSpace:
            return "not enough free space in the output folder " + folder + ": the files need " +
                   Megabytes(result.needed) + ", " + Megabytes(result.available) + " are free";
    }
    // Reached only for a value outside the listed cases.
    return "";
}

std::string NoExtensionText() {
    return "the name has no extension, so no container can be chosen for the output";
}

bool ReportSharesStandardError() {
#ifdef _WIN32
    // On Windows the answer is always no, so a refusal is always also told on standard error.
    return false;
#else
    struct stat out {
    }, err{};
    if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return false;
    // Same device and inode means one file behind both streams, e.g. one terminal or one log file.
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
#endif
}
