#pragma once

// The words of every reason failure_text gives, each under a key of the
// language files' YUANYIN section. The English text is the default: the
// command line always says it, and the window says it wherever its
// language file lacks the key. "%1", "%2" mark the places of container
// names, codec names, times and FFmpeg's error texts.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct ReasonWord {
    std::string_view key;
    std::string_view english;
};

// The section of the language files that holds the reasons.
inline constexpr std::string_view kReasonSection = "YUANYIN";

namespace reason {

// Refusals of the probe.
inline constexpr ReasonWord kNoSuchFile{"wjbcz", "no such file"};
inline constexpr ReasonWord kIsFolder{"swjj", "it is a folder, not a file"};
// %1: the links one after the other, "a.mp4 -> b.mp4 -> a.mp4".
inline constexpr ReasonWord kLinkLoop{"ljxh", "the links go round in a loop: %1"};
inline constexpr ReasonWord kLinkLoopOrMany{"ljxhgd",
                                            "the links go round in a loop (or are too many): %1"};
inline constexpr ReasonWord kEmptyFile{"wjwk", "the file is empty"};
inline constexpr ReasonWord kUnreadable{"wjbkd", "the file cannot be read"};
inline constexpr ReasonWord kUnreadableWhy{"wjbkdy", "the file cannot be read (%1)"};
inline constexpr ReasonWord kCodecNotInContainer{"rqbnrsp",
                                                 "the %1 container cannot hold %2 video"};
inline constexpr ReasonWord kNoExtension{
    "mykzm", "the name has no extension, so no container can be chosen for the output"};
inline constexpr ReasonWord kNotVideoFile{
    "bssp", "not a video file: FFmpeg cannot read it as media, or it has no video stream"};
inline constexpr ReasonWord kNoStreamInfo{
    "lbkd", "the streams of the file cannot be read; it may be damaged or cut short"};
inline constexpr ReasonWord kOutOfMemory{"ncbz", "out of memory"};
inline constexpr ReasonWord kNoDecoder{"jmqbkd",
                                       "a decoder for its video or audio cannot be opened (%1)"};

// Failures of a copy. %1 of the read errors is where in the input.
inline constexpr ReasonWord kDamagedAt{"wjshjd", "the file is damaged beyond repair at %1"};
inline constexpr ReasonWord kReadErrorAt{"dqcw", "read error at %1 (%2)"};
inline constexpr ReasonWord kNoVideoCopied{"wspfz", "no video could be copied"};
inline constexpr ReasonWord kOutputRemoved{"scwjbsc",
                                           "the output file was removed while it was written"};
inline constexpr ReasonWord kInputChanged{
    "wjbh", "the file changed size while it was read (cut short, or still being written)"};
inline constexpr ReasonWord kInputTruncated{"wjdyzqjd",
                                            "the file is cut short before its first picture"};
inline constexpr ReasonWord kContainerCannotHold{"rqbnrcsp",
                                                 "the %1 container cannot hold this video"};
inline constexpr ReasonWord kNotSingleFile{
    "gszx",
    "the %1 format writes files of its own (a sequence, a playlist or segments), not one video "
    "file"};
inline constexpr ReasonWord kWriterChangesVideo{
    "xrqgb",
    "FFmpeg's %1 writer does not keep the video packets as they are, so a copy would not be the "
    "same video; the file is not copied"};
inline constexpr ReasonWord kNoThread{"wfks",
                                      "the copy could not be started (no thread could be created)"};
inline constexpr ReasonWord kUnknownDvFrame{
    "dvzsh",
    "a DV frame of the file is damaged or of an unknown kind, so the sound inside it cannot be "
    "removed"};
inline constexpr ReasonWord kDiskFull{"cpym", "the disk is full"};
inline constexpr ReasonWord kQuotaUsedUp{"pepym", "the disk quota is used up"};
inline constexpr ReasonWord kPermissionDenied{"qxbz", "permission denied"};
inline constexpr ReasonWord kReadOnlyDisk{"zdcp", "the output folder is on a read-only disk"};
inline constexpr ReasonWord kOutputAppeared{
    "tmwjcx", "a file of the output name appeared meanwhile; it was left alone"};
inline constexpr ReasonWord kFileOrFolderGone{"wjhmlbcz",
                                              "the file or the output folder no longer exists"};
inline constexpr ReasonWord kDiskIoError{"srsccw", "input/output error on the disk"};
inline constexpr ReasonWord kFolderReplacedByLink{
    "ljth",
    "a folder on the way to the output was replaced by a link; outputs are written only inside "
    "the output folder"};
inline constexpr ReasonWord kNameTooLong{"mcgc", "the output name is too long for the file system"};
inline constexpr ReasonWord kDamaged{"wjsh", "the file is damaged: FFmpeg cannot read it"};
inline constexpr ReasonWord kNoDecoderForStream{"wjmq",
                                                "FFmpeg has no decoder for a stream of the file"};
inline constexpr ReasonWord kNoWriter{
    "wxrq", "FFmpeg can read this file's container but has no writer for it"};
inline constexpr ReasonWord kInputGone{"wjybcz", "the file no longer exists"};
inline constexpr ReasonWord kOutputFolderGone{"mlybcz", "the output folder no longer exists"};

inline constexpr std::array kAll{
    kNoSuchFile,         kIsFolder,
    kEmptyFile,          kUnreadable,
    kUnreadableWhy,      kCodecNotInContainer,
    kNoExtension,        kNotVideoFile,
    kNoStreamInfo,       kOutOfMemory,
    kNoDecoder,          kDamagedAt,
    kReadErrorAt,        kNoVideoCopied,
    kOutputRemoved,      kInputChanged,
    kInputTruncated,     kContainerCannotHold,
    kNotSingleFile,      kWriterChangesVideo,
    kNoThread,           kUnknownDvFrame,
    kDiskFull,           kQuotaUsedUp,
    kPermissionDenied,   kReadOnlyDisk,
    kOutputAppeared,     kFileOrFolderGone,
    kDiskIoError,        kFolderReplacedByLink,
    kNameTooLong,        kDamaged,
    kNoDecoderForStream, kNoWriter,
    kInputGone,          kOutputFolderGone,
    kLinkLoop,           kLinkLoopOrMany,
};

}  // namespace reason

// Where the words come from: the text for a key, or an empty text to keep
// the English one. The window sets its language file's texts; nothing set
// (the command line) means English.
using ReasonLookup = std::function<std::string(std::string_view key)>;
void SetReasonWords(ReasonLookup lookup);

// The words of `word` in the language set, "%1", "%2"... filled with
// `values`.
std::string ReasonText(const ReasonWord& word, const std::vector<std::string>& values = {});

}  // namespace velmora
