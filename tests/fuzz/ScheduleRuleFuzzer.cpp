// ScheduleRule::parse: nothing, or a rule within its ranges whose canonical text parses back
// to the same rule.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "scripts/ScheduleRule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova;
    using namespace kova::fuzz;
    const auto rule = ScheduleRule::parse(textOf(data, size));
    if (!rule) {
        return 0;
    }
    check(rule->hour >= 0 && rule->hour <= 23 && rule->minute >= 0 && rule->minute <= 59,
          "time of day out of range");
    check(rule->kind == ScheduleRule::Kind::weekly ? rule->weekday >= 1 && rule->weekday <= 7
                                                   : rule->weekday == 0,
          "weekday out of range for the kind");
    const QString canonical = rule->stringValue();
    if (ScheduleRule::parse(canonical) != rule) {
        fail("the canonical text does not parse back: " + canonical.toStdString());
    }
    check(!rule->displayName().isEmpty(), "no display name");
    return 0;
}
