// The Rename dialog without windows: one name, its old value to start with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "kf/automation/hostcontract.h"

namespace kf::model::ui {

inline constexpr std::int32_t kRenameHelpTopic = 676;
// The most characters the name field takes.
inline constexpr std::size_t kRenameNameLimit = 40;

class RenameDialog {
public:
    // The host outlives the dialog.
    RenameDialog(automation::PluginHost& host, std::u16string name)
        : host_(host), name_(std::move(name)) {}

    const std::u16string& Name() const { return name_; }
    // The user's text; the field takes at most 40 characters.
    void Type(std::u16string_view text);
    void Help();
    // OK takes the text trimmed, without further checks.
    void Ok();
    void Cancel() {}
    const std::u16string& Result() const { return result_; }

private:
    automation::PluginHost& host_;
    std::u16string name_;
    std::u16string result_;
};

} // namespace kf::model::ui
