// The worker thread: walks through the inputs of the job one after the
// other, copies each into its output and records each input's result. A
// failed input never ends the job: the next input is still copied.

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/av_converter.h"
#include "engine/engine_errors.h"
#include "engine/input_complete.h"
#include "engine/input_setup.h"
#include "engine/packet_loop.h"
#include "engine/probed_inputs.h"
#include "engine/publish_queue.h"

using velmora::CopyResult;
using velmora::InputSession;
using velmora::OutputFile;
using velmora::OutputOutcome;
using velmora::SetupOutcome;
using velmora::SetupResult;

namespace {

// The input's interrupt callback, so a stop request also ends a read that
// FFmpeg is blocked in.
int StopRequested(void* engine) {
    return static_cast<CAVConverter*>(engine)->m_bStop.load(std::memory_order_relaxed) ? 1 : 0;
}

// Writes what the output's I/O context still buffers and closes it. Returns
// the first write error, so a full disk at the very end is not taken for
// success.
int CloseOutputFile(InputSession& session) {
    AVFormatContext* output = session.output.get();
    if (!output->pb) return 0;
    output->pb = nullptr;
    return session.file->CloseIo();
}

// Whether a name is planned for an input of the job other than the one
// whose planned name is `own` (a NameKey()); its own counts once for it.
velmora::NameHeld HeldByAnother(std::shared_ptr<const std::map<std::string, int>> planned,
                                std::string own) {
    return [planned = std::move(planned), own = std::move(own)](const std::string& name) {
        const std::string key = velmora::NameKey(name);
        const auto found = planned->find(key);
        if (found == planned->end()) return false;
        return found->second > (key == own ? 1 : 0);
    };
}

}  // namespace

// How CopyInput() ended: the status the input's record is published with,
// and what becomes of its output.
struct CAVConverter::InputEnd {
    int status = kStatusPending;  // pending: stopped, or not begun
    int error = 0;
    std::int64_t at = INT64_MIN;
    enum class Output : std::int8_t {
        kNone,     // nothing to keep: the temporary file goes
        kWhole,    // the whole copy, named as planned
        kStopped,  // a valid copy of what was read: kept shortened or set aside
    } output = Output::kNone;
};

void CAVConverter::Fail(int index, int error, std::int64_t at) {
    m_results[index].error = error;
    m_results[index].errorTime = at;
    m_status[index].store(kStatusFailed, std::memory_order_release);
}

// Set-up, copy and trailer of input `index`. Fills its record but for the
// status and the name, which the output's naming adds.
CAVConverter::InputEnd CAVConverter::CopyInput(int index, std::unique_ptr<InputSession>& taken) {
    InputResult& record = m_results[index];
    const velmora::CopyControl control{m_bStop, m_dEnd[index], m_nProgress, m_dVideoPos};
    const AVIOInterruptCB interrupt{&StopRequested, this};
    const velmora::OutputPlan& plan = m_outputPlans[index];
    SetupResult setup = velmora::SetUpInput(*taken, m_ppszInputs[index].c_str(),
                                            m_ppszOutputs[index].c_str(), plan.root, interrupt);
    CopyResult copy;
    if (setup.outcome == SetupOutcome::kReady) copy = velmora::CopyVideoPackets(*taken, control);
    if (copy.needsParser) {
        // Read without the parser, the input's packets were not whole
        // frames: the copy so far goes, and a new one is made through it.
        av_log(nullptr, AV_LOG_INFO,
               "%s: %s after %lld packets; copying again through the parser\n",
               m_ppszInputs[index].c_str(), taken->unparsed->Why(),
               static_cast<long long>(taken->unparsed->Admitted()));
        taken = std::make_unique<InputSession>();
        taken->keepParser = true;
        setup = velmora::SetUpInput(*taken, m_ppszInputs[index].c_str(),
                                    m_ppszOutputs[index].c_str(), plan.root, interrupt);
        if (setup.outcome == SetupOutcome::kReady)
            copy = velmora::CopyVideoPackets(*taken, control);
    }
    record.container = taken->container;
    if (setup.outcome == SetupOutcome::kStopped) return {};
    if (setup.outcome == SetupOutcome::kFailed) return {kStatusFailed, setup.error};
    InputSession& session = *taken;
    if (session.unparsed)
        av_log(nullptr, AV_LOG_INFO, "%s: %lld video packets read without the parser\n",
               m_ppszInputs[index].c_str(), static_cast<long long>(session.unparsed->Admitted()));

    record.videoPackets = copy.videoPacketsRead;
    record.leftOut = copy.leftOut;
    // Part of the input could not be read: the copy is not the video. A file
    // cut or grown meanwhile says best what went wrong.
    if (copy.readError < 0) {
        if (const int whole = velmora::CheckInputWhole(session); whole < 0)
            return {kStatusFailed, whole};
        return {kStatusFailed, copy.readError, copy.readErrorAt};
    }
    if (copy.refusal < 0) return {kStatusFailed, copy.refusal};

    AVFormatContext* output = session.output.get();
    // Written after a stop too: the output then ends where copying stopped.
    const int trailer = av_write_trailer(output);
    const int closed = CloseOutputFile(session);
    const int writeError = copy.writeError < 0 ? copy.writeError : trailer < 0 ? trailer : closed;
    if (writeError < 0) return {kStatusFailed, writeError};
    // Written in full but removed meanwhile, alone or with its folder.
    if (session.file->Removed()) return {kStatusFailed, velmora::kErrorOutputRemoved};

    if (copy.stopped) {
        // Stopped before its first picture, the file would be an empty
        // container: nothing to keep. Otherwise the shortened copy is a
        // valid file and keeps what was copied. Either way the input's
        // status stays pending: it was not copied to its end.
        if (copy.videoPacketsWritten == 0) return {};
        record.stoppedAt = std::llround(m_dVideoPos * AV_TIME_BASE);
        return {.output = InputEnd::Output::kStopped};
    }
    // The demuxer ends an input that was cut short as it ends a whole one.
    // Cut or grown while it was read, the file was in no one state the copy
    // could stand for.
    if (const int whole = velmora::CheckInputWhole(session); whole < 0) {
        // Where a stopped copy is set aside, so is this one: a valid file of
        // what was read, under a name no finished copy has.
        if (plan.whenStopped == velmora::StoppedCopy::kSetAside && copy.videoPacketsWritten > 0)
            return {kStatusFailed, whole, INT64_MIN, InputEnd::Output::kStopped};
        return {kStatusFailed, whole};
    }
    // Cut short before the job (a download that stopped half-way), what the
    // file holds is still the user's video: it is kept, with a word on what
    // is missing and where the copy ends.
    const velmora::CutShort cut =
        velmora::FindCutShort(session, copy.videoPacketsRead, copy.cutByTheEnd);
    if (cut.cut) {
        if (copy.videoPacketsWritten == 0) return {kStatusFailed, velmora::kErrorInputTruncated};
        record.videoPackets = copy.videoPacketsRead + cut.missing;
        record.leftOut = copy.leftOut + cut.missing;
        record.fileEnd = std::llround(m_dVideoPos * AV_TIME_BASE);
    }
    if (copy.videoPacketsWritten == 0)
        return {kStatusFailed,
                copy.lastRejection < 0 ? copy.lastRejection : velmora::kErrorNoVideoCopied};
    return {kStatusSucceeded, 0, INT64_MIN, InputEnd::Output::kWhole};
}

void CAVConverter::SubmitOutput(int index, std::unique_ptr<OutputFile> file, const InputEnd& end) {
    const velmora::OutputPlan& plan = m_outputPlans[index];
    if (!plan.sync) file->SkipSync();
    velmora::Publication publication;
    publication.file = std::move(file);
    const bool setAside = end.output == InputEnd::Output::kStopped &&
                          plan.whenStopped == velmora::StoppedCopy::kSetAside;
    if (setAside) {
        publication.setAsideFrom = m_ppszOutputs[index];
    } else {
        publication.place = plan.name;
        if (publication.place.first.empty()) publication.place = {m_ppszOutputs[index], -1};
        publication.held = HeldByAnother(m_plannedNames, velmora::NameKey(m_ppszOutputs[index]));
    }
    // The naming finishes the record: on the naming thread, maybe after this
    // job has ended, so it works on a record of its own and hands it on.
    InputResult record = m_results[index];
    record.status = end.status;
    record.error = end.error;
    record.errorTime = end.at;
    std::function<void(const InputResult&)> handOn = plan.named;
    if (!handOn) {
        // The job waits for its names (WorkerProc()): the record is the
        // engine's until then.
        handOn = [this, index](const InputResult& named) {
            m_results[index] = named;
            if (named.status != kStatusPending)
                m_status[index].store(static_cast<std::int8_t>(named.status),
                                      std::memory_order_release);
        };
    } else {
        m_results[index].outcome = OutputOutcome::kBeingNamed;
    }
    const bool stopped = end.output == InputEnd::Output::kStopped;
    publication.done = [record = std::move(record), handOn = std::move(handOn), stopped,
                        setAside](const velmora::Naming& naming) mutable {
        record.strandedPart = naming.stranded;
        if (naming.error >= 0) {
            record.output = naming.used;
            record.outcome = setAside  ? OutputOutcome::kSetAside
                             : stopped ? OutputOutcome::kKeptShortened
                                       : OutputOutcome::kPublished;
        } else {
            record.outcome = OutputOutcome::kNothingWritten;
            record.stoppedAt = INT64_MIN;
            // A whole copy that cannot be named fails; a stopped or changed
            // one keeps what it was.
            if (record.status == kStatusSucceeded) {
                record.status = kStatusFailed;
                record.error = naming.error;
            }
        }
        handOn(record);
    };
    Publisher()->Submit(std::move(publication));
}

// Whatever happens, every FFmpeg object of the input is released, and its
// temporary file removed or handed to the naming, before its record is
// published.
void CAVConverter::RunInput(int index) {
    InputResult& record = m_results[index];
    // The input its probe kept, when there is one for this file.
    std::unique_ptr<InputSession> taken = m_probed->Take(m_ppszInputs[index]);
    if (!taken) taken = std::make_unique<InputSession>();
    const InputEnd end = CopyInput(index, taken);
    std::unique_ptr<OutputFile> file = std::move(taken->file);
    taken.reset();
    if (end.output != InputEnd::Output::kNone && file)
        return SubmitOutput(index, std::move(file), end);
    if (file) {
        file->Discard();
        record.strandedPart = file->Stranded();
    }
    if (end.status == kStatusFailed) return Fail(index, end.error, end.at);
    if (end.status == kStatusSucceeded)
        m_status[index].store(kStatusSucceeded, std::memory_order_release);
}

void CAVConverter::WorkerProc() {
    const int count = std::clamp(m_nInputCount, 0, m_nAllocated);
    auto planned = std::make_shared<std::map<std::string, int>>();
    bool waitsForNames = false;
    for (int i = 0; i < count; ++i) {
        ResetInputResult(i);
        ++(*planned)[velmora::NameKey(m_ppszOutputs[i])];
        if (!m_outputPlans[i].named) waitsForNames = true;
    }
    m_plannedNames = std::move(planned);
    // A probed input no item of this job copies would only hold its memory
    // through the job.
    m_probed->KeepOnly(
        std::vector<std::string>(m_ppszInputs.begin(), m_ppszInputs.begin() + count));

    int current = 0;
    for (; current < count; ++current) {
        m_nCurrent.store(current, std::memory_order_relaxed);
        m_nProgress.store(0, std::memory_order_relaxed);
        m_dVideoPos = 0.0;
        if (m_bStop.load(std::memory_order_relaxed)) break;
        RunInput(current);
    }
    // The job ends once its outputs have their names and those names are on
    // the disk; a front end that named a callback hears of them there.
    if (waitsForNames) Publisher()->FlushFolders();
    if (current == count) m_nCurrent.store(count, std::memory_order_relaxed);

    int result = 0;
    for (int i = 0; i < count; ++i)
        if (m_status[i].load(std::memory_order_relaxed) == kStatusFailed) result = -1;
    m_nWorkerResult.store(result, std::memory_order_relaxed);
    // Those of the items a stop left out: the job is over, nothing else
    // takes them.
    m_probed->Release();
    m_bRunning.store(false, std::memory_order_release);
}
