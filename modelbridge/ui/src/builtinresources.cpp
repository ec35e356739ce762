// The accelerator tables and strip lists of resources/*.def, the same rows the resource script
// compiles, so the portable description and the module's resources agree.
#include <map>

#include "kf/model/ui/describe.h"

namespace kf::model::ui {
namespace {

// The modifier argument of KF_ACCEL is pasted onto KF_FLAGS_, so a row in accelerators.def names
// only NONE, CTRL, SHIFT, ALT, CTRL_ALT or CTRL_SHIFT, and every entry carries the virtual-key
// flag.
#define KF_FLAGS_NONE kAccelVirtKey
#define KF_FLAGS_CTRL (kAccelVirtKey | kAccelControl)
#define KF_FLAGS_SHIFT (kAccelVirtKey | kAccelShift)
#define KF_FLAGS_ALT (kAccelVirtKey | kAccelAlt)
#define KF_FLAGS_CTRL_ALT (kAccelVirtKey | kAccelControl | kAccelAlt)
#define KF_FLAGS_CTRL_SHIFT (kAccelVirtKey | kAccelControl | kAccelShift)

struct AccelRow {
    std::int32_t table; // 0 inside a table
    Accelerator entry;
};
// Tables are flattened into one array: KF_ACCEL_BEGIN gives a row with the table id and an empty
// entry, each KF_ACCEL a row with 0, and KF_ACCEL_END gives nothing, so a table runs until the
// next nonzero id.
constexpr AccelRow kAccelRows[] = {
#define KF_ACCEL_BEGIN(id) {id, {}},
#define KF_ACCEL(key, command, mods) {0, {std::uint16_t(KF_FLAGS_##mods), key, command}},
#define KF_ACCEL_END
#include "accelerators.def"
#undef KF_ACCEL_BEGIN
#undef KF_ACCEL
#undef KF_ACCEL_END
};

struct StripRow {
    std::int32_t strip; // 0 inside a strip
    std::int32_t command;
    int width;
    int height;
};
// Same layout as the accelerator rows; a begin row also carries the strip's image width and
// height, and button rows carry zeros there.
constexpr StripRow kStripRows[] = {
#define KF_TOOLBAR_BEGIN(id, width, height) {id, 0, width, height},
#define KF_TOOLBAR_BUTTON(command) {0, command, 0, 0},
#define KF_TOOLBAR_END
#include "toolbars.def"
#undef KF_TOOLBAR_BEGIN
#undef KF_TOOLBAR_BUTTON
#undef KF_TOOLBAR_END
};

class BuiltIn final : public MenuResources {
public:
    // Rows before the first begin row are dropped because the target pointer is still null. An id
    // that begins twice appends to the same vector, since operator[] returns the existing entry.
    BuiltIn() {
        std::vector<Accelerator>* table = nullptr;
        for (const AccelRow& row : kAccelRows) {
            if (row.table)
                table = &accelerators_[row.table];
            else if (table)
                table->push_back(row.entry);
        }
        std::vector<std::int32_t>* strip = nullptr;
        for (const StripRow& row : kStripRows) {
            if (row.strip) {
                strip = &strips_[row.strip];
                // A strip id that begins again overwrites its size with the later row's.
                sizes_[row.strip] = {row.width, row.height};
            } else if (strip) {
                strip->push_back(row.command);
            }
        }
    }
    const std::vector<Accelerator>* Accelerators(std::int32_t id) const override {
        const auto it = accelerators_.find(id);
        return it == accelerators_.end() ? nullptr : &it->second;
    }
    const std::vector<std::int32_t>* StripCommands(std::int32_t id) const override {
        const auto it = strips_.find(id);
        return it == strips_.end() ? nullptr : &it->second;
    }
    ImageSize Size(std::int32_t id) const {
        const auto it = sizes_.find(id);
        return it == sizes_.end() ? ImageSize{} : it->second;
    }

private:
    std::map<std::int32_t, std::vector<Accelerator>> accelerators_;
    std::map<std::int32_t, std::vector<std::int32_t>> strips_;
    std::map<std::int32_t, ImageSize> sizes_;
};

// Built once, on first use; the function-local static makes that initialisation thread-safe.
const BuiltIn& Tables() {
    static const BuiltIn tables;
    return tables;
}

} // namespace

const MenuResources& BuiltInResources() {
    return Tables();
}

// An id with no strip gives a value-initialised ImageSize.
ImageSize StripImageSize(std::int32_t id) {
    return Tables().Size(id);
}

} // namespace kf::model::ui
