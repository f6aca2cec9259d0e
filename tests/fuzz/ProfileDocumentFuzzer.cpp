// ProfileDocument::fromJsonText: refuses with JsonError or gives a document whose written
// text, compact or exported, reads back as an equal document.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "model/ProfileDocument.h"

namespace kova::fuzz {
namespace {

bool sameDocument(const ProfileDocument& a, const ProfileDocument& b) {
    return a.version == b.version && a.profiles == b.profiles &&
           a.activeProfileIndex == b.activeProfileIndex && a.toJson() == b.toJson();
}

void checkReadsBack(const ProfileDocument& document, const QByteArray& text, const char* form) {
    try {
        if (!sameDocument(ProfileDocument::fromJsonText(text), document)) {
            fail(std::string(form) + " text reads back different: " + text.toStdString());
        }
    } catch (const JsonError& error) {
        fail(std::string(form) + " text is refused: " + error.what() + ": " + text.toStdString());
    }
}

}  // namespace
}  // namespace kova::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova;
    using namespace kova::fuzz;
    std::optional<ProfileDocument> document;
    try {
        document = ProfileDocument::fromJsonText(bytesOf(data, size));
    } catch (const JsonError&) {
        return 0;
    }
    checkReadsBack(*document, dumpJson(document->toJson()), "compact");
    checkReadsBack(*document, document->toExportText(), "exported");
    return 0;
}
