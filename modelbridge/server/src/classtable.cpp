/*
 * Builds the text forms of a class table entry: the class id places the entry's id byte as two
 * uppercase hex digits, high nibble first, between fixed head and tail texts (e.g. 0x3A gives
 * "3A"). The ProgIDs and description come from the entry's name. Two tests group class kinds.
 */
#include "kf/model/classtable.h"

namespace kf::model {

std::u16string ClassIdText(const ClassEntry& entry) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string text(kClassIdHead);
    text += kHex[entry.idByte >> 4];
    text += kHex[entry.idByte & 0xF];
    text += kClassIdTail;
    return text;
}

std::u16string ProgId(const ClassEntry& entry) {
    return std::u16string(kProgIdPrefix) + std::u16string(entry.name);
}

std::u16string VersionedProgId(const ClassEntry& entry) {
    return ProgId(entry) + u"." + std::u16string(kProgIdVersion);
}

std::u16string ClassDescription(const ClassEntry& entry) {
    return std::u16string(entry.name) + u" Class";
}

bool IsControl(ClassKind kind) {
    return kind == ClassKind::EditorControl || kind == ClassKind::ViewControl;
}

bool IsFactory(ClassKind kind) {
    return kind == ClassKind::EditorFactory || kind == ClassKind::DockableFactory;
}

} // namespace kf::model
