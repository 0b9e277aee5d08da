/*
 * Makes test media by running ffmpeg or mkvmerge through a shell and caches each result by file
 * name. It reads facts back from ffprobe's flat output, one key=value line at a time, into Packet
 * and Stream records indexed by the number in each key. Every external command goes through Run.
 * TempDir makes a uniquely named folder and removes it, with everything inside, when it is
 * destroyed. DecoderBufferSeconds instead walks a transport stream's raw packets itself.
 */
#include "test_media.h"

#ifdef _WIN32
#include <process.h>
#define popen _popen
#define pclose _pclose
#define getpid _getpid
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testmedia {

fs::path CacheDir() {
    // The environment variable overrides the folder fixed at build time.
    if (const char* env = std::getenv("VELMORA_TEST_MEDIA")) return env;
    return VELMORA_TEST_MEDIA_DIR;
}

// POSIX single quoting: each quote inside closes the quoting, adds an escaped quote and reopens
// it, so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string TestNameOf(std::string fileName) {
    for (char& ch : fileName)
        if (ch == '.') ch = '_';
    return fileName;
}

std::string Run(const std::string& command, int* status) {
    std::string output;
    // popen captures standard output only; standard error reaches the terminal unless the command
    // redirects it, as MakeCached does.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    int rc = pclose(pipe);
#ifdef _WIN32
    if (status) *status = rc;  // the command's own exit code
#else
    // On POSIX, a command ended by a signal stores -1.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
#endif
    return output;
}

namespace {

// Makes the cached file `name` with the shell command `command(tmp)`,
// which writes it at `tmp`, unless it is there already.
fs::path MakeCached(const std::string& name, const std::string& tool,
                    const std::function<std::string(const fs::path&)>& command) {
    fs::path dir = CacheDir();
    fs::create_directories(dir);
    fs::path target = dir / name;
    // A cached file is returned without running the tool, so changed `args` need a new name or an
    // emptied cache.
    if (fs::exists(target)) return target;
    // Write under a private name and rename, so a concurrent test never sees
    // a half-written file. The temporary keeps the extension, which picks the
    // container.
    fs::path tmp = dir / (".tmp-" + std::to_string(getpid()) + "-" + name);
    int status = 0;
    std::string out = Run(command(tmp) + " 2>&1", &status);
    // mkvmerge exits with 1 for warnings only.
    if (status != 0 && !(tool == "mkvmerge" && status == 1 && fs::exists(tmp))) {
        fs::remove(tmp);
        throw std::runtime_error(tool + " failed making " + name + ": " + out);
    }
    fs::rename(tmp, target);
    return target;
}

}  // namespace

fs::path Make(const std::string& name, const std::string& args) {
    return MakeCached(name, "ffmpeg", [&](const fs::path& tmp) {
        // -nostdin keeps ffmpeg from reading the terminal, and -y lets it overwrite; the output
        // path comes last, after the caller's arguments.
        return "ffmpeg -nostdin -v error -y " + args + " " + Quote(tmp.string());
    });
}

fs::path MakeWithMkvmerge(const std::string& name, const std::string& args) {
    return MakeCached(name, "mkvmerge", [&](const fs::path& tmp) {
        return "mkvmerge -q -o " + Quote(tmp.string()) + " " + args;
    });
}

namespace {

// Subtitle streams report "N/A" for a picture size.
int ParseIntOrZero(const std::string& text) {
    try {
        // stoi reads a leading number, so "12x" gives 12; text with no leading number gives 0.
        return std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

std::optional<std::int64_t> ParseTs(const std::string& text) {
    // Any other text that is not a number makes stoll throw.
    if (text.empty() || text == "N/A") return std::nullopt;
    return std::stoll(text);
}

}  // namespace

std::vector<Packet> Packets(const fs::path& file) {
    int status = 0;
    // The flat format names every value: packets with side data (every
    // packet of a transport stream) print it between the other fields, which
    // breaks the rows of csv.
    std::string out =
        Run("ffprobe -v error -show_data_hash MD5 -show_entries "
            "packet=stream_index,pts,dts,flags,data_hash -of flat " +
                Quote(file.string()),
            &status);
    if (status != 0) throw std::runtime_error("ffprobe failed on " + file.string());
    std::vector<Packet> packets;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // packets.packet.12.pts=133200
        const std::string prefix = "packets.packet.";
        if (line.rfind(prefix, 0) != 0) continue;
        const size_t dot = line.find('.', prefix.size());
        const size_t eq = line.find('=');
        // eq < dot skips a line whose first dot after the index lies inside the value.
        if (dot == std::string::npos || eq == std::string::npos || eq < dot) continue;
        const size_t index = std::stoul(line.substr(prefix.size(), dot - prefix.size()));
        // Packets are placed by ffprobe's index, not by line order, and a gap stays a default
        // Packet with stream -1.
        if (packets.size() <= index) packets.resize(index + 1);
        Packet& p = packets[index];
        const std::string key = line.substr(dot + 1, eq - dot - 1);
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        if (key == "stream_index")
            p.stream = std::stoi(value);
        else if (key == "pts")
            p.pts = ParseTs(value);
        else if (key == "dts")
            p.dts = ParseTs(value);
        else if (key == "flags")
            p.key = value.find('K') != std::string::npos;
        else if (key == "data_hash")
            p.hash = value;
    }
    return packets;
}

std::vector<Packet> PacketsOf(const std::vector<Packet>& all, int stream) {
    std::vector<Packet> out;
    for (const auto& p : all)
        if (p.stream == stream) out.push_back(p);
    return out;
}

std::vector<Stream> Streams(const fs::path& file) {
    int status = 0;
    std::string out =
        Run("ffprobe -v error -show_streams -of flat " + Quote(file.string()), &status);
    if (status != 0) throw std::runtime_error("ffprobe failed on " + file.string());
    std::vector<Stream> streams;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // streams.stream.0.codec_type="video"
        const std::string prefix = "streams.stream.";
        if (line.rfind(prefix, 0) != 0) continue;
        size_t dot = line.find('.', prefix.size());
        size_t eq = line.find('=');
        if (dot == std::string::npos || eq == std::string::npos) continue;
        size_t index = std::stoul(line.substr(prefix.size(), dot - prefix.size()));
        if (streams.size() <= index) streams.resize(index + 1);
        Stream& s = streams[index];
        s.index = static_cast<int>(index);
        std::string key = line.substr(dot + 1, eq - dot - 1);
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        if (key == "codec_type")
            s.codecType = value;
        else if (key == "codec_name")
            s.codecName = value;
        else if (key == "codec_tag_string")
            s.codecTag = value;
        else if (key == "time_base")
            s.timeBase = value;
        else if (key == "width")
            s.width = ParseIntOrZero(value);
        else if (key == "height")
            s.height = ParseIntOrZero(value);
        else if (key == "disposition.attached_pic")
            s.attachedPic = value == "1";
        else if (key.rfind("side_data_list.", 0) == 0 && key.ends_with(".rotation"))
            s.rotation = std::stod(value);
    }
    return streams;
}

std::string FormatName(const fs::path& file) {
    int status = 0;
    std::string out =
        Run("ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 " +
                Quote(file.string()),
            &status);
    if (status != 0) throw std::runtime_error("ffprobe failed on " + file.string());
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        fs::path candidate = fs::temp_directory_path() / ("velmora-test-" + std::to_string(rd()));
        // create_directory returns false when the name exists, so a collision just draws another
        // number; any other failure throws.
        if (fs::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    // The error_code overloads keep failures from throwing out of the destructor; anything that
    // cannot be removed stays.
    std::error_code ec;
    // Give back write permission that a test may have taken away.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto& entry : fs::recursive_directory_iterator(m_path, ec))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

}  // namespace testmedia

namespace testmedia {

namespace {

// A 33-bit PES time from the five bytes at `p`.
std::int64_t PesTime(const unsigned char* p) {
    // Drops the marker bit that ends each group: 3 bits from p[0], 15 from p[1..2] and 15 from
    // p[3..4] make the 33-bit time.
    return (static_cast<std::int64_t>((p[0] >> 1) & 7) << 30) | (p[1] << 22) | ((p[2] >> 1) << 15) |
           (p[3] << 7) | (p[4] >> 1);
}

}  // namespace

std::optional<double> DecoderBufferSeconds(const std::filesystem::path& file) {
    const std::string bytes = ReadAll(file);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // A 192-byte packet is a 188-byte packet with four bytes in front. It is detected when the
    // first byte is not the sync byte 0x47 but the fifth is, and `skip` steps over those four
    // bytes in every packet.
    const size_t packetSize = bytes.size() > 192 && data[0] != 0x47 && data[4] == 0x47 ? 192 : 188;
    const size_t skip = packetSize - 188;
    std::optional<std::int64_t> pcr;  // 90 kHz base of the last clock reference
    std::optional<double> least;
    for (size_t at = 0; at + packetSize <= bytes.size(); at += packetSize) {
        const unsigned char* p = data + at + skip;
        // A single packet that is out of step with the sync byte makes the whole result empty.
        if (p[0] != 0x47) return {};
        const bool unitStart = p[1] & 0x40;
        const int control = (p[3] >> 4) & 3;
        size_t payload = 4;
        if (control & 2) {
            // p[4] is the length of the adaptation field; a clock reference's 33-bit base, in 90
            // kHz units, is taken from bytes 6..10, and its extension is ignored.
            if (p[4] > 0 && (p[5] & 0x10))
                pcr = (static_cast<std::int64_t>(p[6]) << 25) | (p[7] << 17) | (p[8] << 9) |
                      (p[9] << 1) | (p[10] >> 7);
            payload = 5 + p[4];
        }
        // Only the start of a unit with payload, with a full 19-byte PES header in this packet and
        // a clock reference seen earlier, is measured.
        if (!unitStart || !(control & 1) || payload + 19 > 188 || !pcr) continue;
        const unsigned char* pes = p + payload;
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || (pes[3] & 0xf0) != 0xe0) continue;
        // 2 means a presentation time only, at byte 9, which then stands in for the decode time; 3
        // puts the decode time at byte 14; 0 and 1 are skipped.
        const int times = pes[7] >> 6;
        if (times < 2) continue;
        const std::int64_t dts = PesTime(pes + (times == 3 ? 14 : 9));
        // Measured against the latest clock reference before this frame: a dts 63000 ticks past
        // pcr gives 0.7 s. The smallest value over all frames is kept.
        const double ahead = static_cast<double>(dts - *pcr) / 90000.0;
        if (!least || ahead < *least) least = ahead;
    }
    return least;
}

std::string ReadAll(const std::filesystem::path& file) {
    // A file that cannot be opened leaves the stream failed, so the iterator range is empty.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code form turns a missing folder into an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testmedia
