#include "engine/probed_inputs.h"

#include <algorithm>
#include <unordered_set>

namespace velmora {

void ProbedInputs::MakeRoom(const std::string& name, std::size_t limit) {
    const auto same = std::find_if(m_kept.begin(), m_kept.end(),
                                   [&](const Kept& kept) { return kept.name == name; });
    if (same != m_kept.end()) m_kept.erase(same);
    while (!m_kept.empty() && m_kept.size() >= limit) m_kept.pop_front();
}

void ProbedInputs::Keep(const std::string& name, const FileIdentity& before,
                        std::unique_ptr<InputSession> session) {
    if (!session) return;
    // Until a job takes it, nothing may interrupt its reads: the probe's
    // stop request and byte budget are gone with the probe.
    if (session->relay) session->relay->target = AVIOInterruptCB{nullptr, nullptr};
    // The decoders were opened only to prove the streams decodable, which
    // the probe has done; nothing decodes with them. Closed now, they hold
    // none of their (large) state while the input waits for its job.
    for (StreamContext& stream : session->streams) stream.decoder.reset();
    m_kept.push_back({name, before, std::move(session)});
}

std::unique_ptr<InputSession> ProbedInputs::Take(const std::string& name) {
    const auto at = std::find_if(m_kept.begin(), m_kept.end(),
                                 [&](const Kept& kept) { return kept.name == name; });
    if (at == m_kept.end()) return nullptr;
    std::unique_ptr<InputSession> session = std::move(at->session);
    const bool same = IdentityOf(name.c_str()) == at->identity;
    m_kept.erase(at);
    return same ? std::move(session) : nullptr;
}

void ProbedInputs::KeepOnly(const std::vector<std::string>& names) {
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    std::erase_if(m_kept, [&](const Kept& kept) { return !wanted.count(kept.name); });
}

void ProbedInputs::Release() { m_kept.clear(); }

}  // namespace velmora
