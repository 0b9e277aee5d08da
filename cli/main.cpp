// velmora-cli: removes the sound from video files from the command line,
// with the same engine and job planning as the desktop program.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/convert_job.h"
#include "cli/file_list.h"
#include "cli/file_result.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/probe_lines.h"
#include "cli/report_stream.h"
#include "cli/shown_name.h"
#include "cli/stop_signal.h"
#include "cli/wide_args.h"
#include "engine/av_converter.h"
#include "engine/heap_margin.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

namespace {

// Exit codes as the usage text lists them: 0 when all went well, 1 when a file was refused or
// failed, 2 for usage and report errors.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Shell convention for an end by signal; e.g. SIGINT (2) gives 130, SIGTERM (15) gives 143.
int ExitForSignal(int signal) { return 128 + signal; }

// Probes the files in order and writes one report line each, JSON or tab-separated cells. A
// refused file still gets a JSON line and sets the exit code to 1, but the later files are still
// probed.
int RunProbe(const CliOptions& options) {
    int exitCode = kExitOk;
    for (const auto& file : options.files) {
        // A stop request ends the run before the next file, with the signal's exit code.
        if (int signal = StopSignal()) return ExitForSignal(signal);
        const velmora::ProbeFacts facts = ProbeFile(*g_pEngine, file);
        std::string line;
        if (facts.error < 0) {
            const std::string why = ProbeRefusalText(file, facts);
            // With --json and both streams in one place, the JSON line already carries the
            // refusal, so it is not complained about as well.
            if (!options.json || !ReportSharesStandardError())
                Complain(ShownName(file) + ": refused: " + why);
            if (options.json) line = ProbeJsonLine(file, facts, why);
            exitCode = kExitFailed;
        } else {
            line =
                options.json ? ProbeJsonLine(file, facts, "") : TabLine(CellsOfProbe(file, facts));
        }
        // Each line is out as soon as its file is probed.
        if (!line.empty() && !WriteReportLine(line)) {
            Complain(std::string("cannot write the report on standard output: ") +
                     std::strerror(errno));
            // A report that cannot be written ends the run at once with code 2.
            return kExitUsage;
        }
    }
    return exitCode;
}

// The names of the --files-from lists go after those of the command line.
bool ReadFileLists(CliOptions& options) {
    for (const auto& source : options.fileLists) {
        FileList list = ReadFileList(source, options.nulSeparated);
        if (!list.error.empty()) {
            Complain(list.error);
            return false;
        }
        // A list with CR LF ends is still read; only a note goes to standard error.
        if (list.crLf)
            Complain(
                "note: " + (source == "-" ? std::string("standard input") : ShownName(source)) +
                " has CR LF line ends; the CRs are not taken as part of the names");
        // Names from the lists are appended, so they follow the command line's names in list
        // order.
        options.files.insert(options.files.end(), list.names.begin(), list.names.end());
    }
    return true;
}

void PrintVersion() {
    // Turns a packed library version number into major.minor.micro text.
    const auto text = [](unsigned version) {
        return std::to_string(AV_VERSION_MAJOR(version)) + "." +
               std::to_string(AV_VERSION_MINOR(version)) + "." +
               std::to_string(AV_VERSION_MICRO(version));
    };
    std::printf("velmora-cli %s\n", VELMORA_VERSION);
    // Built-with versions come from the headers at compile time.
    std::printf("built with  libavformat %s, libavcodec %s, libavutil %s\n",
                AV_STRINGIFY(LIBAVFORMAT_VERSION), AV_STRINGIFY(LIBAVCODEC_VERSION),
                AV_STRINGIFY(LIBAVUTIL_VERSION));
    // Running-on versions come from the libraries actually loaded, so the two lines can differ.
    std::printf("running on  libavformat %s, libavcodec %s, libavutil %s\n",
                text(avformat_version()).c_str(), text(avcodec_version()).c_str(),
                text(avutil_version()).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    PrepareConsole();
    Utf8Arguments args(argc, argv);
    const ParsedOptions parsed = ParseOptions(args.argc(), args.argv());
    if (!parsed.error.empty()) {
        Complain(parsed.error);
        std::fprintf(stderr, "Try 'velmora-cli --help'.\n");
        return kExitUsage;
    }
    CliOptions options = parsed.options;
    switch (options.mode) {
        case CliOptions::Mode::kHelp:
            std::fputs(UsageText().c_str(), stdout);
            // A failed flush or write error on stdout, such as a closed pipe, turns into the usage
            // exit code.
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kExitOk : kExitUsage;
        case CliOptions::Mode::kVersion:
            PrintVersion();
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kExitOk : kExitUsage;
        default:
            break;
    }

    // An unreadable list is a usage error, and nothing is probed or copied.
    if (!ReadFileLists(options)) return kExitUsage;
    if (options.files.empty()) return kExitOk;  // an empty list: nothing to do

    KeepHeapMarginBetweenFiles();
    // FFmpeg's own log is silenced unless -v was given.
    av_log_set_level(options.verbose ? AV_LOG_INFO : AV_LOG_QUIET);
    InstallStopHandlers();
    g_pEngine = std::make_unique<CAVConverter>();
    // Stop handlers are installed before the engine exists; from here a stop also raises the
    // engine's probe flag.
    StopAlsoRaises(&g_pEngine->m_bStopProbe);
    const int exitCode =
        options.mode == CliOptions::Mode::kProbe ? RunProbe(options) : RunConvert(options);
    // The link to the engine's flag is removed before the engine is destroyed.
    StopAlsoRaises(nullptr);
    g_pEngine.reset();
    return exitCode;
}
