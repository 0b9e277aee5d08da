#pragma once

// Whether a file under an output's name is a finished copy of an input, so
// that --if-exists skip may leave the input out. Only a regular, non-empty
// file that is not the input itself, holds no sound, and whose video holds
// as many packets over as long a time as the input's, counts: a folder, a link, an empty
// file, a shortened copy or another video under that name does not.

#include <optional>
#include <string>

// What the video packets of a file come to.
struct VideoSummary {
    long long packets = 0;  // of every video stream (cover pictures left out)
    double seconds = 0;     // from the first packet's start to the last one's end, first stream
    bool sound = false;     // an audio stream is there
};

// Reads every packet of `file` (UTF-8, as given); none when FFmpeg cannot
// read it or it holds no video packet.
std::optional<VideoSummary> SummaryOfVideo(const std::string& file);

// Whether `output` is a finished copy of `input`. `inputSummary` is the
// input's SummaryOfVideo(), read once by the caller when first needed.
bool IsFinishedCopy(const std::string& output, const std::string& input,
                    const std::optional<VideoSummary>& inputSummary);
