/*
 * Edits a list of typed property rows and writes them to a PropertyStore on OK, one row at a time.
 * A row that fails stops the write and shows a message through MessageSink. It also records a
 * focus request and a row-selection request, which the caller collects with TakeRequests.
 */
#include "kf/model/ui/propertydialog.h"

#include <utility>

#include "kf/model/filenames.h"
#include "kf/model/ui/controls.h"

namespace kf::model::ui {

PropertyDialog::PropertyDialog(std::int32_t resource, std::u16string titleSuffix,
                               std::u16string versionLine, PropertyList list,
                               std::unique_ptr<PropertyStore> store, MessageSink& messages)
    : resource_(resource), titleSuffix_(std::move(titleSuffix)),
      versionLine_(std::move(versionLine)), list_(std::move(list)), store_(std::move(store)),
      messages_(messages) {}

std::u16string PropertyDialog::Title(std::u16string_view ownTitle) const {
    return std::u16string(ownTitle) + titleSuffix_;
}

// Always returns false, so Ok can return it directly to keep the dialog open.
bool PropertyDialog::Stop(int row, std::int32_t textId) {
    messages_.ShowMessage(textId);
    requests_.focus = kPropertyList;
    requests_.selectRow = row;
    return false;
}

bool PropertyDialog::Ok() {
    // The open edit is committed first so that the text being typed is written too.
    list_.LeaveEdit();
    // Without a store nothing is written and OK is accepted.
    if (!store_)
        return true;
    const auto& rows = list_.Rows();
    // Rows before a failing one are already written when Ok stops.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PropertyRow& row = rows[i];
        const int index = static_cast<int>(i);
        Status status = automation::kOk;
        switch (row.kind) {
        case RowKind::FileName:
            // An empty file name passes the extension check.
            if (!row.value.empty() && !HasExtension(row.value, row.defaultExtension))
                return Stop(index, kWrongExtensionText);
            status = store_->WriteString(row.key, row.value);
            break;
        case RowKind::Text:
            status = store_->WriteString(row.key, row.value);
            break;
        case RowKind::Number:
            // Text is converted by NumberFromText, and true/false rows are stored as 1 or 0.
            status = store_->WriteDword(row.key, NumberFromText(row.value));
            break;
        case RowKind::TrueFalse:
            status = store_->WriteDword(row.key, IsTrueText(row.value) ? 1 : 0);
            break;
        }
        // A refused write keeps the dialog and what the user typed, so the value is not lost.
        if (automation::Failed(status))
            return Stop(index, kUnexpectedErrorText);
    }
    return true;
}

DialogRequests PropertyDialog::TakeRequests() {
    // Handing the requests over resets them, so each is acted on once.
    return std::exchange(requests_, DialogRequests{});
}

std::u16string AttributesTitleSuffix(std::u16string_view targetPath) {
    // The suffix names the target by its file name up to the first dot.
    return u" of Target " + std::u16string(FileNameUpToFirstDot(targetPath));
}

} // namespace kf::model::ui
