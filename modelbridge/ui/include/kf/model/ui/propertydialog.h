// A dialog over a property list: the Plug-in Options and Plug-in Attributes dialogs. It holds
// the list, writes the rows back on OK and says what the window must do next (move the focus,
// select a row); messages go to the host's message box through a sink, never to a box of its
// own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kf/automation/hostcontract.h"
#include "kf/model/ui/propertylist.h"

namespace kf::model::ui {

using automation::Status;

// Where the dialogs' messages go: the host's message box.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(std::int32_t textId) = 0;
};

// Where OK writes the rows: the settings key or the target's attributes.
class PropertyStore {
public:
    virtual ~PropertyStore() = default;
    virtual Status WriteString(std::u16string_view key, std::u16string_view value) = 0;
    virtual Status WriteDword(std::u16string_view key, std::int32_t value) = 0;
};

// What the window must do after an event: move the focus to a control (0: leave it) and
// select a row of the list (-1: leave the selection).
struct DialogRequests {
    std::int32_t focus = 0;
    int selectRow = -1;
};

class PropertyDialog {
public:
    // `store` may be null: OK then writes nothing. `messages` outlives the dialog.
    PropertyDialog(std::int32_t resource, std::u16string titleSuffix, std::u16string versionLine,
                   PropertyList list, std::unique_ptr<PropertyStore> store, MessageSink& messages);

    std::int32_t Resource() const { return resource_; }
    // The window's title: the resource's own title followed by the dialog's suffix.
    std::u16string Title(std::u16string_view ownTitle) const;
    // The static line's text (the Options dialog's version line; empty otherwise).
    const std::u16string& VersionLine() const { return versionLine_; }
    PropertyList& List() { return list_; }
    const PropertyList& List() const { return list_; }

    // OK: the edit's text goes into its cell, then every row is written by kind in order.
    // False keeps the dialog open: a file row with another extension than its default one
    // (message 40600) or a write the store refused (message 40602); the list gets the focus
    // and that row is selected, and the rows before it stay written.
    bool Ok();
    // Cancel writes nothing; Help has no behaviour.
    void Cancel() {}
    void Help() {}

    // The requests of the last event, handed out once.
    DialogRequests TakeRequests();

private:
    bool Stop(int row, std::int32_t textId);

    std::int32_t resource_;
    std::u16string titleSuffix_;
    std::u16string versionLine_;
    PropertyList list_;
    std::unique_ptr<PropertyStore> store_;
    MessageSink& messages_;
    DialogRequests requests_;
};

// The stores of the two dialogs: the plug-in's settings key, and the attributes of one target
// (texts; a number is written as its decimal text).
std::unique_ptr<PropertyStore> MakeSettingsStore(std::unique_ptr<automation::HostSettingsKey> key);
std::unique_ptr<PropertyStore> MakeAttributeStore(std::unique_ptr<automation::HostTarget> target,
                                                  std::u16string_view targetPath);

// The Plug-in Options dialog: the version line and the rows AutoSync and AutoOpenFiles read
// from the settings key ("True" for nonzero); without a key no rows and OK writes nothing.
std::unique_ptr<PropertyDialog> MakeOptionsDialog(std::unique_ptr<automation::HostSettingsKey> key,
                                                  std::int32_t major, std::int32_t build,
                                                  MessageSink& messages);

// The Plug-in Attributes dialog of one target: the row "oompath" with the target's value,
// written back with the target's SetAttribute; the title names the target's file up to its
// first ".".
std::unique_ptr<PropertyDialog> MakeAttributesDialog(std::unique_ptr<automation::HostTarget> target,
                                                     std::u16string_view targetPath,
                                                     std::u16string_view modelFile,
                                                     MessageSink& messages);

// The suffix the Attributes dialog adds to its title.
std::u16string AttributesTitleSuffix(std::u16string_view targetPath);

} // namespace kf::model::ui
