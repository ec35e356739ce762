// Away from Windows the registry is the file the platform's registry reader opens: the kinds'
// names are looked up there (its names ignore letter case, as the registry's do).
#include "kf/model/ui/customtools.h"

#include <string>

#include "kf/registry/registry.h"
#include "kf/support/utf16.h"

namespace kf::model::ui {

std::vector<CustomToolValue> ReadCustomTools(std::u16string_view registryHome) {
    std::vector<CustomToolValue> values;
    const auto registry = registry::OpenSystemRegistry();
    const std::string key = support::Utf16ToUtf8(registryHome) + "General\\CustomTools";
    for (const KindTool& tool : KindToolNumbers({})) {
        const std::string name = support::Utf16ToUtf8(tool.kind);
        CustomToolValue value{tool.kind, std::nullopt, std::nullopt};
        if (const auto number = registry->ReadDword(registry::Hive::CurrentUser, key, name))
            value.dword = *number;
        else if (const auto text =
                     registry->ReadString(registry::Hive::CurrentUser, key, name, 512))
            value.text = support::Utf8ToUtf16(*text).value_or(u"");
        else
            continue;
        values.push_back(std::move(value));
    }
    return values;
}

} // namespace kf::model::ui
