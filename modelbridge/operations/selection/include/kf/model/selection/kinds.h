// The kinds of script object the plug-in generates and reads back, as each world names them:
// the class stereotype in the model (also the `type` of selection descriptions), the source
// file extension, the letter that starts a library entry's type, the image in the selection
// trees and the place in the generation tree. Stereotypes compare exactly, letter case
// included.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kf::model::selection {

struct ObjectKind {
    std::u16string_view name;      // stereotype, "application"
    std::u16string_view extension; // with its dot, ".sra"
    char16_t letter;               // entry type letter, 'a'
    int image;                     // in the tree strip, 2..12
    int treeOrder;                 // 1..11, the generation tree lists kinds by it
};

// The eleven kinds, in table order: application, window, userObject, function, structure,
// proxyObject, menu, gridSheet, query, pipeline, project.
std::span<const ObjectKind> Kinds();

// The kinds in the order the generation tree lists a package's classes: application,
// gridSheet, function, menu, pipeline, project, proxyObject, query, structure, userObject,
// window.
std::span<const ObjectKind* const> KindsInTreeOrder();

// The kind of that stereotype (exact comparison); null for any other.
const ObjectKind* FindKind(std::u16string_view stereotype);

// The kind of a library entry's type text by its first character; null when the letter is
// none of the table's (such entries are neither shown nor matched).
const ObjectKind* KindOfEntryType(std::u16string_view typeText);

// The kind of the three-character type text an automatic synchronisation receives, by its
// third character (the third letter of the source extension); proxyObject is not mapped, so
// "srx" gives null, as does a shorter text.
const ObjectKind* KindOfSynchronisationType(std::u16string_view typeText);

// The kind whose tree image that is; null for the other images.
const ObjectKind* KindOfImage(int image);

// A class's entry name in a library: its code plus the kind's source extension; a
// stereotype outside the table adds nothing.
std::u16string EntryName(std::u16string_view code, std::u16string_view stereotype);

// The code an entry name stands for: the name less a trailing kind extension (ignoring
// case) when something is left before it ("w_order.srw" and "W_ORDER.SRW" stand for
// "w_order" and "W_ORDER"); any other name stands for itself (".srw", "x.kfl", "w_order").
// Libraries name entries by code and extension, the model names classes by code alone.
std::u16string_view CodeOfEntryName(std::u16string_view entryName);

// Whether the entry name is that code's, ignoring case, through the code the name stands
// for.
bool EntryNameMatchesCode(std::u16string_view entryName, std::u16string_view code);

// "control" and "binary": classes that cannot be generated.
bool IsUngeneratedStereotype(std::u16string_view stereotype);

// The selection trees' image strip: 16 x 16 images of bitmap 10112 on mask colour 0xC0C0C0.
inline constexpr std::int32_t kTreeStrip = 10112;
inline constexpr std::uint32_t kTreeMaskColour = 0xC0C0C0;
inline constexpr int kTargetImage = 0;
inline constexpr int kLibraryImage = 1;
inline constexpr int kModelImage = 13;
inline constexpr int kPackageImage = 14;

} // namespace kf::model::selection
