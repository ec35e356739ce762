/*
 * Holds the rename dialog's name. Typing keeps at most kRenameNameLimit characters, and Ok stores
 * the trimmed name as the result.
 */
#include "kf/model/ui/renamedialog.h"

#include "trimmed.h"

namespace kf::model::ui {

void RenameDialog::Type(std::u16string_view text) {
    name_ = text.substr(0, kRenameNameLimit);
}

void RenameDialog::Help() {
    host_.ShowHelp(kRenameHelpTopic);
}

void RenameDialog::Ok() {
    result_ = detail::Trimmed(name_);
}

} // namespace kf::model::ui
