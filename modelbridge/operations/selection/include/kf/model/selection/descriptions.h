// The selection descriptions: the small XML texts in which the plug-in tells the modelling
// tool what to generate or to read back, built as UTF-16 without declaration or line breaks.
// Every attribute value is escaped ("&" "&amp;", "<" "&lt;", "'" "&apos;"), so the text is
// well-formed and a reader gets the same values back; a value without those characters is
// written as it is.
#pragma once

#include <string>
#include <string_view>

#include "kf/model/selection/selectiontree.h"

namespace kf::model::selection {

// An attribute value as written between apostrophes.
std::u16string EscapeAttribute(std::u16string_view value);

// From the generation tree (root model, packages, class symbols): the root checked gives
// "<KFTarget path='…'/>"; otherwise each checked package a "<DRPackage name='…'/>", each
// partially selected one its checked classes as "<DRObject name='…'/>" inside a DRPackage
// pair, all inside "<KFTarget path='…'>…</KFTarget>".
std::u16string GenerationDescription(const SelectionTree& tree, std::u16string_view targetFile);

// From the reverse tree (root target, libraries, entries): empty unless an item below the
// root is checked; otherwise each checked library a "<KFLibrary path='…'/>", each partially
// selected one its checked entries as "<KFObject name='…' type='…'/>" (type = the kind of
// the entry's image) inside a KFLibrary pair, all inside a KFTarget pair.
std::u16string ReverseDescription(const SelectionTree& tree, std::u16string_view targetPath);

// One object, for the automatic synchronisation.
std::u16string SingleObjectDescription(std::u16string_view targetPath,
                                       std::u16string_view libraryPath,
                                       std::u16string_view entryName, std::u16string_view kind);

} // namespace kf::model::selection
