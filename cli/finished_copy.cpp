/*
 * Decides whether a file already under an output's name is a finished sound-free copy of an input.
 * SummaryOfVideo opens a file with FFmpeg and marks its video streams, leaving cover pictures out.
 * It notes whether any audio stream exists, then reads every packet to count video packets and
 * measure the first video stream's time span. IsFinishedCopy first refuses anything that is not a
 * regular, non-empty file distinct from the input. It then compares the output's summary with the
 * input's, which the caller reads once and passes in.
 */
#include "cli/finished_copy.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cli/job_runner.h"
#include "engine/ff_ptr.h"
#include "engine/utf8_path.h"

std::optional<VideoSummary> SummaryOfVideo(const std::string& file) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, FfmpegName(file).c_str(), nullptr, nullptr) < 0)
        return std::nullopt;
    const velmora::InputFormatPtr input(opened);
    const unsigned count = input->nb_streams;
    // Flags by stream index, so the packet loop tests membership directly; a packet's index is
    // checked against count before the lookup.
    std::vector<bool> video(count, false);
    VideoSummary summary;
    int first = -1;
    for (unsigned i = 0; i < count; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) summary.sound = true;
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        video[i] = true;
        // Only the first video stream gives the time span, but packets of every marked stream are
        // counted.
        if (first < 0) first = static_cast<int>(i);
    }
    if (first < 0) return std::nullopt;

    const velmora::PacketPtr packet(av_packet_alloc());
    if (!packet) return std::nullopt;
    int64_t start = AV_NOPTS_VALUE, end = AV_NOPTS_VALUE;
    int rc;
    while ((rc = av_read_frame(input.get(), packet.get())) >= 0) {
        const int index = packet->stream_index;
        if (index >= 0 && static_cast<unsigned>(index) < count && video[index]) {
            ++summary.packets;
            // Falls back to dts when pts is missing; a packet with neither is counted but does not
            // move the span.
            const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (index == first && at != AV_NOPTS_VALUE) {
                if (start == AV_NOPTS_VALUE || at < start) start = at;
                // A negative duration is taken as 0, so an end never lies before its packet's
                // timestamp; e.g. at 900 with duration 100 gives an end of 1000.
                const int64_t until = at + std::max<int64_t>(packet->duration, 0);
                if (end == AV_NOPTS_VALUE || until > end) end = until;
            }
        }
        av_packet_unref(packet.get());
    }
    // A read error before end-of-file leaves the count incomplete, so no summary is given rather
    // than a partial one.
    if (rc != AVERROR_EOF || summary.packets == 0) return std::nullopt;
    // Seconds stays 0 when no first-stream packet had a timestamp; e.g. start 0, end 90000 in a
    // 1/90000 time base gives 1.0 s.
    if (start != AV_NOPTS_VALUE)
        summary.seconds =
            static_cast<double>(end - start) * av_q2d(input->streams[first]->time_base);
    return summary;
}

bool IsFinishedCopy(const std::string& output, const std::string& input,
                    const std::optional<VideoSummary>& inputSummary) {
    namespace fs = std::filesystem;
    const fs::path outPath = PathFromUtf8(output);
    std::error_code ec;
    // symlink_status does not follow links, so a link, even to a good copy, is refused.
    if (fs::symlink_status(outPath, ec).type() != fs::file_type::regular) return false;
    // On error file_size returns a non-zero value, hence the separate test of ec.
    if (fs::file_size(outPath, ec) == 0 || ec) return false;
    // The input itself (an output folder that is the input's own) is never
    // its own copy, whatever it holds: same device, same file.
    if (fs::equivalent(PathFromUtf8(input), outPath, ec) || ec) return false;
    if (!inputSummary) return false;
    const std::optional<VideoSummary> copy = SummaryOfVideo(output);
    // Output with sound, or with another packet count, is not this input's finished copy.
    if (!copy || copy->sound || copy->packets != inputSummary->packets) return false;
    // The same length to within about a frame: timestamps may be shifted by
    // the container, but a copy is never cut or stretched.
    const double frame = inputSummary->seconds / static_cast<double>(inputSummary->packets);
    // inputSummary->packets is above 0 here, since SummaryOfVideo gives none for zero packets. The
    // tolerance is two packet durations with a 2 ms floor; e.g. 300 packets over 10 s allow about
    // 0.067 s.
    return std::fabs(copy->seconds - inputSummary->seconds) <= std::max(2 * frame, 0.002);
}
