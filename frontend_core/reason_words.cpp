#include "frontend_core/reason_words.h"

#include <utility>

#include "frontend_core/failure_text.h"

namespace velmora {

namespace {

// Set once by the window on its user-interface thread, where its reasons
// are worded too; the command line never sets it.
ReasonLookup& Lookup() {
    static ReasonLookup lookup;
    return lookup;
}

}  // namespace

void SetReasonWords(ReasonLookup lookup) { Lookup() = std::move(lookup); }

std::string ReasonText(const ReasonWord& word, const std::vector<std::string>& values) {
    std::string text;
    if (const ReasonLookup& lookup = Lookup()) text = lookup(word.key);
    if (text.empty()) text = std::string(word.english);
    return FillPlaces(text, values);
}

}  // namespace velmora
