// The two dialogs over the plug-in's settings and a target's link to its model.
#include <string>

#include "kf/model/ui/controls.h"
#include "kf/model/ui/propertydialog.h"
#include "kf/model/ui/settingdefaults.h"

namespace kf::model::ui {

namespace {

// Writes dialog rows into a host settings key that it owns, so the key lives as long as the store.
class SettingsStore final : public PropertyStore {
public:
    explicit SettingsStore(std::unique_ptr<automation::HostSettingsKey> key)
        : key_(std::move(key)) {}
    Status WriteString(std::u16string_view name, std::u16string_view value) override {
        // The key's status is returned as it is, so the caller sees the host's own result.
        return key_->WriteString(name, value);
    }
    Status WriteDword(std::u16string_view name, std::int32_t value) override {
        return key_->WriteDword(name, value);
    }

private:
    std::unique_ptr<automation::HostSettingsKey> key_;
};

// Writes each row as an attribute of the target, all under the one path given at construction. The
// path is copied, so the view passed in need not outlive the store.
class AttributeStore final : public PropertyStore {
public:
    AttributeStore(std::unique_ptr<automation::HostTarget> target, std::u16string_view path)
        : target_(std::move(target)), path_(path) {}
    Status WriteString(std::u16string_view key, std::u16string_view value) override {
        return target_->SetAttribute(key, path_, value);
    }
    // Target attributes are texts; a number is written as its decimal text.
    Status WriteDword(std::u16string_view key, std::int32_t value) override {
        const std::string digits = std::to_string(value);
        // Widening each char to char16_t keeps the text exact, because to_string yields only ASCII
        // digits and a minus sign: -12 becomes u"-12".
        return WriteString(key, std::u16string(digits.begin(), digits.end()));
    }

private:
    std::unique_ptr<automation::HostTarget> target_;
    std::u16string path_;
};

// Builds the options dialog's version line, the fixed prefix then " 5 Build 3012" for major 5 and
// build 3012. The ASCII text is widened char by char.
std::u16string VersionLine(std::int32_t major, std::int32_t build) {
    const std::string text =
        "Draftora Version " + std::to_string(major) + " Build " + std::to_string(build);
    return std::u16string(text.begin(), text.end());
}

// A non-zero number shows as true. When the read fails, DwordSettingDefault supplies the value, so
// a missing setting still gets a row.
PropertyRow TrueFalseRow(automation::HostSettingsKey& key, std::u16string_view name,
                         std::u16string_view label) {
    std::int32_t value = 0;
    if (automation::Failed(key.ReadDword(name, value)))
        value = DwordSettingDefault(name);
    return PropertyRow{RowKind::TrueFalse,
                       std::u16string(name),
                       std::u16string(label),
                       std::u16string(value != 0 ? kTrueText : kFalseText),
                       {},
                       {}};
}

} // namespace

std::unique_ptr<PropertyStore> MakeSettingsStore(std::unique_ptr<automation::HostSettingsKey> key) {
    return std::make_unique<SettingsStore>(std::move(key));
}

std::unique_ptr<PropertyStore> MakeAttributeStore(std::unique_ptr<automation::HostTarget> target,
                                                  std::u16string_view targetPath) {
    return std::make_unique<AttributeStore>(std::move(target), targetPath);
}

std::unique_ptr<PropertyDialog> MakeOptionsDialog(std::unique_ptr<automation::HostSettingsKey> key,
                                                  std::int32_t major, std::int32_t build,
                                                  MessageSink& messages) {
    std::vector<PropertyRow> rows;
    std::unique_ptr<PropertyStore> store;
    // With no key the dialog gets no rows and no store, so it shows only the version line.
    if (key) {
        rows.push_back(
            TrueFalseRow(*key, u"AutoSync", u"Synchronize the changes to class diagram"));
        rows.push_back(TrueFalseRow(*key, u"AutoOpenFiles",
                                    u"Reload last linked Object Oriented Model Files on startup"));
        // Must come after both TrueFalseRow calls, because the move leaves key empty.
        store = MakeSettingsStore(std::move(key));
    }
    return std::make_unique<PropertyDialog>(
        kOptionsDialog, std::u16string(), VersionLine(major, build), PropertyList(std::move(rows)),
        std::move(store), messages);
}

std::unique_ptr<PropertyDialog> MakeAttributesDialog(std::unique_ptr<automation::HostTarget> target,
                                                     std::u16string_view targetPath,
                                                     std::u16string_view modelFile,
                                                     MessageSink& messages) {
    // A single file-name row. The filter uses '|' separators, and the default extension keeps its
    // leading dot.
    std::vector<PropertyRow> rows{PropertyRow{RowKind::FileName, u"oompath", u"oompath",
                                              std::u16string(modelFile),
                                              u"OOM Files (*.oom)|*.oom||", u".oom"}};
    std::unique_ptr<PropertyStore> store;
    // Without a target the dialog still shows the model file, but has no store to write to.
    if (target)
        store = MakeAttributeStore(std::move(target), targetPath);
    return std::make_unique<PropertyDialog>(kAttributesDialog, AttributesTitleSuffix(targetPath),
                                            std::u16string(), PropertyList(std::move(rows)),
                                            std::move(store), messages);
}

} // namespace kf::model::ui
