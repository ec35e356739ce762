/*
 * Holds the three text fields of a test code generation dialog, loads them from host settings,
 * lets the window layer read and type into them by control id, and checks them on OK. Index i
 * means the same field everywhere: kFields[i] is its control and kSettings[i] the setting it is
 * loaded from. A failed check leaves a focus request that TakeRequests hands out once and then
 * clears.
 */
#include "kf/model/ui/testcodegendialog.h"

#include <string_view>
#include <utility>

#include "trimmed.h"

namespace kf::model::ui {

namespace {

constexpr std::array<std::u16string_view, 3> kSettings = {u"OrigSrcFolder", u"GenSrcFolder",
                                                          u"LogPath"};

using detail::Trimmed;

// Position of a control in kFields, or -1 when the control is not one of the fields.
int IndexOf(std::int32_t control) {
    for (std::size_t i = 0; i < TestCodeGenDialog::kFields.size(); ++i)
        if (TestCodeGenDialog::kFields[i] == control)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// A null key or a failed read leaves that field empty.
TestCodeGenDialog::TestCodeGenDialog(automation::HostSettingsKey* settings) {
    if (!settings)
        return;
    for (std::size_t i = 0; i < kSettings.size(); ++i) {
        std::u16string value;
        if (automation::Succeeded(settings->ReadString(kSettings[i], value)))
            fields_[i] = std::move(value);
    }
}

// An unknown control gets one shared empty string rather than an error.
const std::u16string& TestCodeGenDialog::Field(std::int32_t control) const {
    static const std::u16string kNone;
    const int index = IndexOf(control);
    return index < 0 ? kNone : fields_[static_cast<std::size_t>(index)];
}

void TestCodeGenDialog::Type(std::int32_t control, std::u16string text) {
    if (const int index = IndexOf(control); index >= 0)
        fields_[static_cast<std::size_t>(index)] = std::move(text);
}

// All fields are trimmed first, so blanks alone count as empty. The first empty field fails and
// asks for focus. back() runs only after that check, so the first two fields are never empty
// there: "C:\src " becomes "C:\src\".
bool TestCodeGenDialog::Ok() {
    for (std::u16string& field : fields_)
        field = Trimmed(field);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].empty()) {
            requests_.focus = kFields[i];
            return false;
        }
    }
    for (std::u16string* folder : {&fields_[0], &fields_[1]})
        if (folder->back() != u'\\')
            *folder += u'\\';
    return true;
}

DialogRequests TestCodeGenDialog::TakeRequests() {
    return std::exchange(requests_, DialogRequests{});
}

} // namespace kf::model::ui
