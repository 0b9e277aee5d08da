/*
 * Turns the engine's failures into sentences for the user. FailureText() maps an FFmpeg or engine
 * error code onto a reason, or onto a place and cause when a read error has a time.
 * ProbeRefusalText() first asks the disk what is wrong with a file the probe refused, such as a
 * link loop or a missing, empty or unreadable file, and only then goes by the error code.
 * InputFailureText() reads an input's record and, for a missing file, tells which side is gone.
 */
#include "frontend_core/failure_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/av_converter.h"
#include "engine/engine_errors.h"
#include "engine/input_result.h"
#include "engine/output_name.h"
#include "engine/utf8_path.h"
#include "frontend_core/container_text.h"
#include "frontend_core/reason_words.h"
#include "frontend_core/time_text.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace fs = std::filesystem;
namespace reason = velmora::reason;
using velmora::ReasonText;

namespace {

// The container the engine chose (FFmpeg's muxer name `container`), or,
// when it gave none, the one the extension of `file` stands for.
std::string ContainerOf(const std::string& file, const std::string& container) {
    // With no muxer given, av_guess_format() goes by the extension of `file` alone; when it knows
    // none, ContainerName() gets an empty name.
    if (!container.empty()) return ContainerName(container);
    const AVOutputFormat* format = av_guess_format(nullptr, file.c_str(), nullptr);
    return ContainerName(format ? format->name : "");
}

// Links that lead round in a loop, named link by link: "the links go round
// in a loop: a.mp4 -> b.mp4 -> a.mp4".
std::string LinkLoopText(const fs::path& start) {
    // Bounds the walk, so a chain that never repeats still ends; it is then told with the looser
    // kLinkLoopOrMany.
    constexpr int kMaxLinks = 40;
    std::string chain = Utf8FromPath(start);
    std::vector<fs::path> seen;
    fs::path at = start;
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code ec;
        // A read failure, as when `at` is not a link, ends the walk with the chain so far.
        const fs::path target = fs::read_symlink(at, ec);
        if (ec) break;
        // Links are compared as absolute, lexically normal paths, so a.mp4 and ./a.mp4 count as
        // one link.
        seen.push_back(fs::absolute(at, ec).lexically_normal());
        // A relative target is resolved from the link's own folder: dir/a.mp4 -> b.mp4 leads to
        // dir/b.mp4.
        at = target.is_absolute() ? target : at.parent_path() / target;
        chain += " -> " + Utf8FromPath(target);
        const fs::path whole = fs::absolute(at, ec).lexically_normal();
        // A loop is proven once a link leads back to one already read: a -> b -> a stops on the
        // second step.
        if (std::find(seen.begin(), seen.end(), whole) != seen.end())
            return ReasonText(reason::kLinkLoop, {chain});
    }
    return ReasonText(reason::kLinkLoopOrMany, {chain});
}

}  // namespace

std::string InputTimeText(long long microseconds) {
    // Negative times show as zero. Microseconds become milliseconds, capped at INT_MAX for
    // FormatTime(): 1500000 becomes 1500.
    if (microseconds < 0) microseconds = 0;
    const long long ms = microseconds / 1000;
    return FormatTime(ms > INT_MAX ? INT_MAX : static_cast<int>(ms));
}

std::string FillPlaces(const std::string& text, const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A digit after '%' picks values[digit - 1]: "%2 of %1" with {"3", "10"} gives "10 of 3".
        // A character below '1' wraps to a huge size_t and fails the bound. So does a '%' at the
        // very end, where n is values.size(). Either way the '%' stays literal.
        const size_t n =
            i + 1 < text.size() ? static_cast<size_t>(text[i + 1] - '1') : values.size();
        if (text[i] == '%' && n < values.size() && n < 9) {
            out += values[n];
            // Skips the digit. An inserted value is not scanned again, so a "%1" inside it is kept
            // as it is.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string LeftOutText(long long leftOut, long long videoPackets, long long fileEndUs,
                        const LeftOutWords& words) {
    const bool cut = fileEndUs != AV_NOPTS_VALUE;
    if (leftOut <= 0 && !cut) return std::string();
    const std::string end = cut ? InputTimeText(fileEndUs) : std::string();
    // Matroska's cues show a cut without counting what it took away.
    if (leftOut <= 0) return FillPlaces(words.cutShortUncounted, {end});
    // With packets counted, %1 is the count left out and %2 the input's count; a cut adds its end
    // time as %3. For example, 5 of 1200 left out fills cutShort with {"5", "1200", end}.
    const std::vector<std::string> counts = {std::to_string(leftOut), std::to_string(videoPackets)};
    if (!cut) return FillPlaces(words.packetsLeftOut, counts);
    return FillPlaces(words.cutShort, {counts[0], counts[1], end});
}

std::string ErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // When av_strerror() has no text for the code, the bare number is shown instead.
    if (av_strerror(error, text, sizeof text) < 0)
        std::snprintf(text, sizeof text, "error %d", error);
    return text;
}

std::string ProbeRefusalText(const std::string& file, const velmora::ProbeFacts& facts) {
    const int result = facts.error;
    const std::string& container = facts.container.muxer;
    const fs::path path = PathFromUtf8(file);
    std::error_code ec;
    // The disk's state now is asked before the probe's error code. It goes from a link loop to a
    // missing, folder, empty or unopenable file.
    const fs::file_status status = fs::status(path, ec);
    if (ec == std::errc::too_many_symbolic_link_levels) return LinkLoopText(path);
    if (!fs::exists(status)) return ReasonText(reason::kNoSuchFile);
    if (fs::is_directory(status)) return ReasonText(reason::kIsFolder);
    // A size that cannot be read (ec set) is not taken for an empty file.
    if (fs::is_regular_file(status) && fs::file_size(path, ec) == 0 && !ec)
        return ReasonText(reason::kEmptyFile);
    // Only a regular file is opened to try: opening a named pipe would wait
    // for a writer that may never come.
    if (fs::is_regular_file(status) && !std::ifstream(path, std::ios::binary))
        return ReasonText(reason::kUnreadable);

    // A file that looks fine on disk but could not be read (a bad sector,
    // say) is told with the error of the read.
    if (facts.unreadable) return ReasonText(reason::kUnreadableWhy, {ErrorText(result)});

    if (result == velmora::kErrorCodecNotInContainer) {
        // The codec is named in capitals, "h264" as "H264". Codec 0, or no name, falls back to
        // saying only that the container cannot hold the video.
        const char* codec = avcodec_get_name(static_cast<AVCodecID>(facts.videoCodec));
        if (facts.videoCodec == 0 || !codec)
            return ReasonText(reason::kContainerCannotHold, {ContainerOf(file, container)});
        std::string name = codec;
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return ReasonText(reason::kCodecNotInContainer, {ContainerOf(file, container), name});
    }
    if (result == AVERROR_MUXER_NOT_FOUND && velmora::ExtensionOfFileName(file).empty())
        return ReasonText(reason::kNoExtension);
    // These three share FailureText()'s wording, passed no time so its switch is used. The input
    // file goes in as the output, so its extension stands for the container when the probe gave
    // none.
    if (result == velmora::kErrorNotSingleFile || result == AVERROR_MUXER_NOT_FOUND ||
        result == velmora::kErrorWriterChangesVideo)
        return FailureText(result, AV_NOPTS_VALUE, file, container);
    if (result == velmora::kErrorNotVideoFile) return ReasonText(reason::kNotVideoFile);
    if (result == velmora::kErrorNoStreamInfo) return ReasonText(reason::kNoStreamInfo);
    if (result == AVERROR(ENOMEM)) return ReasonText(reason::kOutOfMemory);
    // Anything else is told as no decoder, with FFmpeg's text for the code.
    return ReasonText(reason::kNoDecoder, {ErrorText(result)});
}

std::string FailureText(int error, long long errorTimeUs, const std::string& output,
                        const std::string& container) {
    // A read error with a time says where: AVERROR_INVALIDDATA as damage at that time, any other
    // code with its own text.
    if (errorTimeUs != AV_NOPTS_VALUE) {
        const std::string at = InputTimeText(errorTimeUs);
        if (error == AVERROR_INVALIDDATA) return ReasonText(reason::kDamagedAt, {at});
        return ReasonText(reason::kReadErrorAt, {at, ErrorText(error)});
    }
    switch (error) {
        case 0:
        case velmora::kErrorNoVideoCopied:
            return ReasonText(reason::kNoVideoCopied);
        case velmora::kErrorOutputRemoved:
            return ReasonText(reason::kOutputRemoved);
        case velmora::kErrorInputChanged:
            return ReasonText(reason::kInputChanged);
        case velmora::kErrorInputTruncated:
            return ReasonText(reason::kInputTruncated);
        case velmora::kErrorCodecNotInContainer:
            return ReasonText(reason::kContainerCannotHold, {ContainerOf(output, container)});
        case velmora::kErrorNotSingleFile:
            return ReasonText(reason::kNotSingleFile, {ContainerOf(output, container)});
        case velmora::kErrorWriterChangesVideo:
            return ReasonText(reason::kWriterChangesVideo, {ContainerOf(output, container)});
        case velmora::kErrorNoThread:
            return ReasonText(reason::kNoThread);
        case velmora::kErrorUnknownDvFrame:
            return ReasonText(reason::kUnknownDvFrame);
        case AVERROR(ENOSPC):
            return ReasonText(reason::kDiskFull);
#ifdef EDQUOT  // Windows has no disk quota error number
        case AVERROR(EDQUOT):
            return ReasonText(reason::kQuotaUsedUp);
#endif
        case AVERROR(EACCES):
        case AVERROR(EPERM):
            return ReasonText(reason::kPermissionDenied);
        case AVERROR(EROFS):
            return ReasonText(reason::kReadOnlyDisk);
        case AVERROR(EEXIST):
            return ReasonText(reason::kOutputAppeared);
        case AVERROR(ENOENT):
            return ReasonText(reason::kFileOrFolderGone);
        case AVERROR(EIO):
            return ReasonText(reason::kDiskIoError);
        case AVERROR(ELOOP):
            return ReasonText(reason::kFolderReplacedByLink);
        case AVERROR(ENAMETOOLONG):
            return ReasonText(reason::kNameTooLong);
        case AVERROR_INVALIDDATA:
            return ReasonText(reason::kDamaged);
        case AVERROR_DECODER_NOT_FOUND:
            return ReasonText(reason::kNoDecoderForStream);
        case AVERROR_MUXER_NOT_FOUND:
            return ReasonText(reason::kNoWriter);
        default:
            return ErrorText(error);
    }
}

std::string InputFailureText(const CAVConverter& engine, int input) {
    const InputResult result = ReadInputResult(engine, input);
    // Which of the two names is gone, as far as the disk tells now.
    if (result.error == AVERROR(ENOENT) && result.errorTime == AV_NOPTS_VALUE) {
        std::error_code ec;
        // The disk is checked now, not when the input failed. When both the input and the output's
        // folder are there by then, the general text for ENOENT is given.
        if (!fs::exists(PathFromUtf8(engine.m_ppszInputs[input]), ec))
            return ReasonText(reason::kInputGone);
        const fs::path folder = PathFromUtf8(result.output).parent_path();
        if (!folder.empty() && !fs::is_directory(folder, ec))
            return ReasonText(reason::kOutputFolderGone);
    }
    return FailureText(result.error, result.errorTime, result.output, result.container.muxer);
}
