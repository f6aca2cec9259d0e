#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CodePointJoiner.h"

namespace kova {
namespace {

struct JoinCase {
    const char* name;
    std::vector<std::u16string> chunks;
    std::u32string expected;
};

void PrintTo(const JoinCase& join, std::ostream* out) {
    *out << join.name;
}

class CodePointJoinerTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(CodePointJoinerTest, JoinsSurrogatePairsAcrossChunks) {
    CodePointJoiner joiner;
    std::u32string joined;
    for (const std::u16string& chunk : GetParam().chunks) {
        const std::vector<char32_t> codePoints = joiner.join(chunk);
        joined.append(codePoints.begin(), codePoints.end());
    }
    EXPECT_EQ(joined, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, CodePointJoinerTest,
    ::testing::Values(JoinCase{"Plain", {u"日本語 text"}, U"日本語 text"},
                      JoinCase{"PairInOneChunk", {u"a😀b"}, U"a😀b"},
                      JoinCase{"PairAcrossChunks",
                               {u"a\xD83D",
                                u"\xDE00"
                                u"b"},
                               U"a😀b"},
                      JoinCase{"HighAloneInAChunk", {u"\xD83D", u"\xDE00"}, U"😀"},
                      JoinCase{"EmptyChunkBetweenHalves", {u"\xD83D", u"", u"\xDE00"}, U"😀"},
                      JoinCase{"LoneLowDropped",
                               {u"a\xDE00"
                                u"b"},
                               U"ab"},
                      JoinCase{"HighWithoutLowDropped",
                               {u"a\xD83D"
                                u"b"},
                               U"ab"},
                      JoinCase{"HighThenHighKeepsTheSecond", {u"\xD83D\xD83D", u"\xDE00"}, U"😀"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kova
