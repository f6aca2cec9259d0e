// HubMessage::fromJsonText, whose fast path cuts long Base64 values out before parsing, against
// the full parser: both accept or refuse alike, with the same message or the same error. An
// accepted message must also be written as its toJson says and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/Outcome.h"
#include "protocol/BytesFieldScanner.h"
#include "protocol/HubMessage.h"

namespace kova::fuzz {
namespace {

// The fields the scanner reports lie inside the text, in order, each a quoted string.
void checkScannedFields(std::string_view text) {
    const auto fields = BytesFieldScanner::scan(text, {"fileData", "iconPNG"});
    if (!fields) {
        return;
    }
    std::size_t previousEnd = 0;
    for (const auto& field : *fields) {
        check(field.key == "fileData" || field.key == "iconPNG", "scanner reported another key");
        check(
            previousEnd <= field.start && field.start + 2 <= field.end && field.end <= text.size(),
            "scanner field out of place");
        check(text[field.start] == '"' && text[field.end - 1] == '"', "scanner field not quoted");
        check(field.text == text.substr(field.start + 1, field.end - field.start - 2),
              "scanner field text is not what lies between its quotes");
        previousEnd = field.end;
    }
}

void checkWrittenTextReadsBack(const HubMessage& message) {
    const Json json = message.toJson();
    const QByteArray text = message.toJsonText();
    const Json written = parseJson(text);
    if (written != json) {
        fail("toJsonText differs from toJson: " + describe(written) + " vs " + describe(json));
    }
    const Outcome again = outcomeOf([&] { return HubMessage::fromJsonText(text).toJson(); });
    checkSame(again, Outcome(json), "a written message reads back different");
}

}  // namespace
}  // namespace kova::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova;
    using namespace kova::fuzz;
    const QByteArrayView text = bytesOf(data, size);
    checkScannedFields(std::string_view(text.data(), size));
    std::optional<HubMessage> accepted;
    const Outcome fast = outcomeOf([&] {
        accepted = HubMessage::fromJsonText(text);
        return accepted->toJson();
    });
    const Outcome full = outcomeOf([&] { return HubMessage::fromJson(parseJson(text)).toJson(); });
    checkSame(fast, full, "fromJsonText and the full parser disagree");
    if (accepted) {
        checkWrittenTextReadsBack(*accepted);
    }
    return 0;
}
