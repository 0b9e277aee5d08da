#pragma once

// The inputs of the latest successful probes, kept open for a job that
// copies the same files soon after, so that each file is opened and
// analysed once: the job then starts from exactly the state its own
// analysis would have reached. Only a regular file that is unchanged since
// its probe (same file, size and times) is handed over; anything else is
// opened again.
//
// Each kept input holds an open file and its demuxer with the packets its
// analysis read (its decoders, which only proved the streams decodable, are
// closed): a few at most are kept (the caller's limit), the oldest released
// first, so a long list never holds them all.
//
// Not thread-safe. The engine's probe (on the thread that calls
// ProbeFile()) and its worker use it, never at once: each joins the other
// first.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_identity.h"
#include "engine/input_setup.h"

namespace velmora {

class ProbedInputs {
public:
    // Makes room for the probe of `name` under a limit of `limit` kept
    // inputs: what was kept for `name` goes, and then the oldest inputs
    // until fewer than `limit` remain, so the probe's own input is the
    // `limit`-th at most, even while it is being opened.
    void MakeRoom(const std::string& name, std::size_t limit);

    // Keeps `session`, probed under `name`, whose file had identity `before`
    // when the probe opened it, as the newest kept input.
    void Keep(const std::string& name, const FileIdentity& before,
              std::unique_ptr<InputSession> session);

    // The input kept for `name` when its file has not changed since its
    // probe; null otherwise. Either way none stays kept for `name`.
    std::unique_ptr<InputSession> Take(const std::string& name);

    // Releases every kept input whose name is not among `names`.
    void KeepOnly(const std::vector<std::string>& names);

    // Releases every kept input.
    void Release();

    std::size_t Count() const { return m_kept.size(); }

private:
    struct Kept {
        std::string name;
        FileIdentity identity;
        std::unique_ptr<InputSession> session;
    };
    std::deque<Kept> m_kept;  // oldest first
};

}  // namespace velmora
