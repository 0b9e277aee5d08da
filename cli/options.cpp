/*
 * Parses velmora-cli's command line with getopt_long into CliOptions, and builds the options part
 * of --help, both from one table of option specs. ParseOptions derives getopt's short-option
 * string and long-option array from the table, then walks the arguments. It turns getopt's error
 * returns into messages that name the option as typed, and checks each value as it arrives. After
 * the loop it collects the names after "--", refuses "-" as a file name and refuses options that
 * have no use together. OptionsHelp and UsageText lay the same table out in columns.
 */
#include "options.h"

#include <getopt.h>

#include <charconv>
#include <string_view>

namespace {

// Each id is both getopt_long's return value and the val of its long option; short options use
// their own character.
enum OptionId : int {
    kOutput = 'o',
    kQuiet = 'q',
    kVerbose = 'v',
    kDryRun = 'n',
    kNul = '0',
    kJobs = 'j',
    kHelp = 'h',
    // Long options without a short form.
    kFilesFrom = 256,
    kIfExists,
    kKeepTree,
    kJson,
    kProbe,
    kNoSync,
    kVersion,
};

// One option: its names, whether it takes a value, and its line of --help.
// The parser and the help text are both made from this table.
struct OptionSpec {
    OptionId id;
    const char* longName;  // without "--"
    char shortName;        // 0: none
    const char* value;     // the value's name in --help; nullptr: takes none
    const char* help;      // "\n" starts a line of its own
};

// Order here is the order of --help. A null longName (as for -0) gives no long option, and a
// shortName of 0 gives no short one.
constexpr OptionSpec kOptions[] = {
    {kOutput, "output", 'o', "DIR",
     "write the outputs into DIR; a DIR that does not exist\nis made first, with its parents, "
     "as mkdir -p does"},
    {kFilesFrom, "files-from", 0, "LIST",
     "also take the files named in LIST, one per line;\n\"-\" reads the list from standard "
     "input"},
    {kNul, nullptr, '0', nullptr,
     "the names in LIST are separated by NUL characters\n(as find -print0 writes them), not by "
     "newlines"},
    {kIfExists, "if-exists", 0, "rename|skip",
     "when an output's name is taken: add \"(n)\" (rename,\nthe default), or leave that FILE "
     "out when the name\nholds a finished copy of it (skip): a re-run of a\nbatch only does "
     "what is left"},
    {kKeepTree, "keep-tree", 0, "ROOT",
     "write each output under the folders of its FILE\nrelative to ROOT (made inside DIR as "
     "needed); a FILE\noutside ROOT is refused"},
    {kJobs, "jobs", 'j', "N",
     "copy N files at once (1 to 16; default 2 when there\nare several files and cores, else "
     "1); the report\nstill lists the files in the order given"},
    {kDryRun, "dry-run", 'n', nullptr,
     "probe the files and print \"FILE -> OUTPUT\" for each,\nwriting nothing"},
    {kNoSync, "no-sync", 0, nullptr,
     "do not wait for each output to reach the disk before\nit gets its final name (faster for "
     "scratch outputs;\nafter a power cut a final name may hold a file the\ndisk has not yet "
     "got)"},
    {kJson, "json", 0, nullptr, "one JSON object per file and line instead of text"},
    {kQuiet, "quiet", 'q', nullptr, "print no progress"},
    {kVerbose, "verbose", 'v', nullptr, "show FFmpeg's own messages"},
    {kProbe, "probe", 0, nullptr,
     "print what is known about each FILE instead: path,\nextension, duration, width*height, "
     "video bit rate,\nframe rate, profile and profile name, separated by\ntabs"},
    {kHelp, "help", 'h', nullptr, "show this text"},
    {kVersion, "version", 0, nullptr, "show the version and the FFmpeg libraries in use"},
};

// Linear search by id; nullptr for an id not in the table.
const OptionSpec* SpecOf(int id) {
    for (const auto& spec : kOptions)
        if (spec.id == id) return &spec;
    return nullptr;
}

// The option as the user wrote it, in its full form: "--jobs" for "--jo=3",
// "-j" for "-qj".
std::string NameAsTyped(const OptionSpec& spec, std::string_view typed) {
    // E.g. for jobs, "--jo=3" gives "--jobs" and "-qj" gives "-j"; a long-only option always gets
    // its long name.
    if (typed.starts_with("--") && spec.longName) return std::string("--") + spec.longName;
    if (spec.shortName) return std::string("-") + spec.shortName;
    return std::string("--") + spec.longName;
}

// Why an option the parser did not take was not taken.
std::string UnknownOptionText(std::string_view typed, int shortOption) {
    // For a short option getopt leaves the offending character in optopt; e.g. the bundle "-qx"
    // gives "unknown option -x".
    if (!typed.starts_with("--")) {
        if (shortOption != 0) return "unknown option -" + std::string(1, char(shortOption));
        return "unknown option " + std::string(typed);
    }
    // The name between "--" and any "="; "--out=DIR" gives "out". Without "=", find gives npos and
    // substr takes the rest.
    const std::string_view name = typed.substr(2, typed.find('=') - 2);
    std::string matches;
    int count = 0;
    for (const auto& spec : kOptions) {
        if (!spec.longName) continue;
        const std::string_view full = spec.longName;
        // An exact match that getopt still refused can only be a value given to an option that
        // takes none.
        if (full == name) {
            // A known option refused: a value where it takes none.
            return "option --" + std::string(full) + " takes no value";
        }
        // Every long name starting with the typed prefix is gathered; e.g. "--j" matches jobs and
        // json, giving "option --j is ambiguous (--jobs, --json)".
        if (full.starts_with(name)) {
            matches += (count++ ? ", --" : "--") + std::string(full);
        }
    }
    if (count > 1) return "option --" + std::string(name) + " is ambiguous (" + matches + ")";
    // With at most one match the option is called unknown, and is shown without its value.
    return "unknown option " + std::string(typed.substr(0, typed.find('=')));
}

// The number of -j: a whole number from 1 to kMaxJobs, nothing else.
bool ReadJobs(std::string_view text, int& jobs) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no '+' and no spaces, and at != end refuses trailing text, so "+3", " 3"
    // and "3x" fail; "-1" parses but fails the range check.
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || value < 1 || value > kMaxJobs) return false;
    jobs = value;
    return true;
}

// What a value-taking option says when its value is missing or wrong.
std::string BadValueText(const OptionSpec& spec, std::string_view typed) {
    // Named as the user typed it, so "-j 0" and "--jobs=0" get messages with their own spelling.
    const std::string name = NameAsTyped(spec, typed);
    switch (spec.id) {
        case kOutput:
            return "option " + name + " needs a folder";
        case kFilesFrom:
            return "option --files-from needs a file (- for standard input)";
        case kIfExists:
            return "option --if-exists takes rename or skip";
        case kJobs:
            return "option " + name + " takes a number of files from 1 to " +
                   std::to_string(kMaxJobs);
        case kKeepTree:
            return "option --keep-tree needs a folder";
        default:
            return "option " + name + " needs a value";
    }
}

// The argument vector as getopt_long() wants it: it reorders the pointers.
struct Arguments {
    // getopt_long permutes its argument vector, so it gets writable copies: texts owns the
    // strings, and pointers points into them, ending in a nullptr like argv. texts is not changed
    // afterwards, so the pointers stay valid.
    explicit Arguments(int argc, const char* const* argv) : texts(argv, argv + argc) {
        for (auto& text : texts) pointers.push_back(text.data());
        pointers.push_back(nullptr);
    }
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

}  // namespace

ParsedOptions ParseOptions(int argc, const char* const* argv) {
    ParsedOptions parsed;
    CliOptions& o = parsed.options;

    // "-" first: names that are not options come back in their order, as
    // option 1, whatever POSIXLY_CORRECT says; ":" first: a missing value
    // is told apart from an unknown option.
    std::string shortOptions = "-:";
    std::vector<option> longOptions;
    for (const auto& spec : kOptions) {
        if (spec.shortName) {
            // A short option with a value gets a trailing ':'. The table gives "-:o:0j:nqvh".
            shortOptions += spec.shortName;
            if (spec.value) shortOptions += ':';
        }
        if (spec.longName)
            longOptions.push_back(
                {spec.longName, spec.value ? required_argument : no_argument, nullptr, spec.id});
    }
    // getopt_long needs an all-zero entry to end the array.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    Arguments args(argc, argv);
    bool outputGiven = false;
    bool jobsGiven = false;
    bool standardInputTaken = false;
    // Keeps getopt from printing its own messages; every error is worded here instead.
    opterr = 0;
    // 0 rather than 1 also makes glibc's getopt reset its inner state, such as the position within
    // a bundle.
    optind = 0;  // a fresh start of the parser
    for (;;) {
        // optind before the call is the index of the word this option comes from; at the start it
        // is 0 while the first word is argv[1]. For "prog -qj2", previous is 1 for both q and j.
        const int previous = optind == 0 ? 1 : optind;
        const int id = getopt_long(argc, args.pointers.data(), shortOptions.c_str(),
                                   longOptions.data(), nullptr);
        if (id == -1) break;
        // What the user typed for this option (for a bundle, the bundle).
        const std::string_view typed =
            previous < argc ? std::string_view(args.pointers[previous]) : std::string_view();
        // With a leading "-", each word that is not an option comes back as id 1 with the word in
        // optarg, so files keep their command-line order.
        if (id == 1) {
            o.files.emplace_back(optarg);
            continue;
        }
        // '?' covers an unknown option, an ambiguous prefix and a value given to a long option
        // that takes none.
        if (id == '?') {
            parsed.error = UnknownOptionText(typed, optopt);
            return parsed;
        }
        // Because of the leading ':', a missing value returns ':' with the option's id in optopt,
        // for long options the table id.
        if (id == ':') {
            parsed.error = BadValueText(*SpecOf(optopt), typed);
            return parsed;
        }
        // optarg is null for an option that takes no value.
        const std::string value = optarg ? optarg : "";
        switch (id) {
            // Help and version return at once: words after them, even wrong ones, are not looked
            // at.
            case kHelp:
                o.mode = CliOptions::Mode::kHelp;
                return parsed;
            case kVersion:
                o.mode = CliOptions::Mode::kVersion;
                return parsed;
            case kProbe:
                o.mode = CliOptions::Mode::kProbe;
                break;
            case kJson:
                o.json = true;
                break;
            case kQuiet:
                o.quiet = true;
                break;
            case kVerbose:
                o.verbose = true;
                break;
            case kDryRun:
                o.dryRun = true;
                break;
            case kNul:
                o.nulSeparated = true;
                break;
            case kNoSync:
                o.sync = false;
                break;
            case kOutput:
                // An empty folder name ("--output=") is kept here and refused after the loop, once
                // probe mode is known.
                o.outputFolder = value;
                outputGiven = true;
                break;
            case kFilesFrom:
                // getopt takes "--files-from=" with an empty value, so emptiness is checked here.
                if (value.empty()) {
                    parsed.error = BadValueText(*SpecOf(id), typed);
                    return parsed;
                }
                if (value == "-") {
                    if (standardInputTaken) {
                        parsed.error = "standard input can be read only once";
                        return parsed;
                    }
                    standardInputTaken = true;
                }
                o.fileLists.push_back(value);
                break;
            case kIfExists:
                // Only the exact words are taken, with no prefixes; a later --if-exists replaces
                // an earlier one.
                if (value == "rename") {
                    o.ifExists = CliOptions::IfExists::kRename;
                } else if (value == "skip") {
                    o.ifExists = CliOptions::IfExists::kSkip;
                } else {
                    parsed.error = BadValueText(*SpecOf(id), typed);
                    return parsed;
                }
                break;
            case kJobs:
                // ReadJobs leaves o.jobs as it was on failure; jobsGiven only records that -j was
                // present, for the --probe check.
                if (!ReadJobs(value, o.jobs)) {
                    parsed.error = BadValueText(*SpecOf(id), typed);
                    return parsed;
                }
                jobsGiven = true;
                break;
            case kKeepTree:
                if (value.empty()) {
                    parsed.error = BadValueText(*SpecOf(id), typed);
                    return parsed;
                }
                o.keepTree = value;
                break;
            default:
                break;
        }
    }
    // After "--" every name is a file.
    for (int i = optind; i < argc; ++i) o.files.emplace_back(args.pointers[i]);

    for (const auto& file : o.files) {
        // Only the command-line names are checked here; names from lists are added later in main.
        if (file == "-") {
            // "-" names no file: standard input is read only as a list.
            parsed.error =
                "\"-\" is not a file name; use --files-from - for a list on standard "
                "input, ./- for a file named -";
            return parsed;
        }
    }

    const bool probe = o.mode == CliOptions::Mode::kProbe;
    // The first failing check wins, so a line with several problems gets the first message. A list
    // still to be read counts as files, so "--files-from LIST" alone passes.
    if (o.files.empty() && o.fileLists.empty())
        parsed.error = "no file given";
    else if (o.nulSeparated && o.fileLists.empty())
        parsed.error = "-0 goes with --files-from";
    else if (probe &&
             (o.dryRun || !o.keepTree.empty() || o.ifExists != CliOptions::IfExists::kRename))
        parsed.error = "--dry-run, --keep-tree and --if-exists have no use with --probe";
    else if (outputGiven && probe)
        parsed.error = "-o has no use with --probe";
    else if (jobsGiven && probe)
        parsed.error = "-j has no use with --probe";
    else if (outputGiven && o.outputFolder.empty())
        parsed.error = "the output folder name is empty";
    return parsed;
}

std::string OptionsHelp() {
    // Help texts start in column 25.
    constexpr size_t kHelpColumn = 25;
    std::string text;
    for (const auto& spec : kOptions) {
        std::string names = "  ";
        // E.g. "  -j, --jobs N", "      --json" or "  -0".
        names += spec.shortName ? std::string("-") + spec.shortName : "  ";
        if (spec.longName)
            names += std::string(spec.shortName ? ", " : "  ") + "--" + spec.longName;
        if (spec.value) names += std::string(" ") + spec.value;
        text += names;
        // names.size() + 1 > 25 would leave no space before the help. The help then starts on the
        // next line, and clearing names makes the padding a full 25 columns. "  -o, --output DIR"
        // (18) fits, while "      --if-exists rename|skip" (29) does not.
        if (names.size() + 1 > kHelpColumn) {
            text += '\n';
            names.clear();
        }
        text += std::string(kHelpColumn - names.size(), ' ');
        // Each "\n" in a help text is followed by 25 spaces, so continuation lines line up with
        // the first.
        for (const char* c = spec.help; *c; ++c) {
            text += *c;
            if (*c == '\n') text += std::string(kHelpColumn, ' ');
        }
        text += '\n';
    }
    return text;
}

std::string UsageText() {
    // The table's help is spliced between two raw strings, so the options listed are those the
    // parser takes.
    return R"usage(Usage: velmora-cli [-o DIR] [--keep-tree ROOT] [--if-exists rename|skip]
                   [-j N] [-n] [--no-sync] [--json] [-q] [-v]
                   [--files-from LIST [-0]] [FILE...]
       velmora-cli --probe [--json] [--files-from LIST [-0]] [FILE...]

Removes the sound from video files. Each FILE is copied into DIR (default:
the current folder) under its own name and container, with its video
unchanged and without its audio; nothing is re-encoded. An existing file is
never replaced: the new name gets "(0)", "(1)", ... before its extension.

Short options can be bundled (-qn, -j2), long ones shortened as long as
they stay unambiguous (--out=DIR); after "--" every name is a FILE.

)usage" + OptionsHelp() +
           R"usage(
Each output is written under a temporary name (NAME.velmora-XXXXXX.part)
and gets its final name once complete, so a final name always holds a
finished copy. A file stopped by a signal keeps a shortened output, set
aside as NAME.velmora-stopped.part so that a re-run copies it again. A file
that grew or changed while it was copied (a recording still being written)
is reported "failed ... still being written" and its copy set aside the
same way. "-" alone is not a file name (write ./- for a file of that name).
Names with control characters are printed with them escaped (\xNN); in
JSON, bytes that are not UTF-8 are written as \udc80-\udcff. A list whose
lines end in CR LF is read without the CRs.

Each line of a job reads "done     FILE -> OUTPUT", "failed   FILE: WHY",
"refused  FILE: WHY", "stopped  FILE -> OUTPUT (shortened ...)" or
"skipped  FILE: OUTPUT exists" / "skipped  FILE: not started", and is
written as soon as that FILE and those before it are finished. With --json
each line is an object of schema 2 (see the manual page for its keys).

A file cut short before the job (a download whose index comes first) is
copied as far as it goes: "done FILE -> OUTPUT (320 of 745 video packets
left out: the file ends at 00:00:12.800)".

Exit status: 0 when every file was copied whole (or left out by
--if-exists skip because its output is a finished copy), 1 when a file was
refused or failed or had video packets left out, 2 for a usage error, an
unreadable LIST, an output folder that cannot be made or a report that
cannot be written; when stopped, 128 + the signal: 129 (SIGHUP, a closed
terminal), 130 (Ctrl-C), 143 (SIGTERM). The file in work then keeps a
shortened, playable output.
)usage";
}
