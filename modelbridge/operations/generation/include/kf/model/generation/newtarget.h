// A new target and its application library, made from the plug-in's templates: the target's
// five lines (TEMPLATE 10400) and the application object's source (TEMPLATE 10401).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kf/automation/hostcontract.h"
#include "kf/model/generation/filesystem.h"

namespace kf::model::generation {

inline constexpr std::int32_t kTargetTemplate = 10400;
inline constexpr std::int32_t kApplicationTemplate = 10401;

// A template's text from its UTF-16LE bytes: a leading byte-order mark is dropped and the
// text ends at a further one.
std::u16string DecodeTemplate(std::string_view bytes);

// The text of the plug-in's template with that number; empty for another number.
std::u16string TemplateText(std::int32_t id);

// Every "$$NAME$$" replaced by what `value` gives for NAME (nothing for a name it does not
// know); a "$$" without a closing one takes the rest of the text as its name.
std::u16string FillPlaceholders(std::u16string_view text,
                                const std::function<std::u16string(std::u16string_view)>& value);

// The text with every "\" doubled, as the target's quoted lines need it.
std::u16string DoubleBackslashes(std::u16string_view text);

// Creates the target file (which must not exist) naming the application and its library,
// then the application library. On failure nothing this made is left, and the answer is the
// reason (empty on success).
std::u16string CreateTarget(automation::PluginHost& host, FileSystem& files,
                            std::u16string_view targetPath, std::u16string_view libraryPath,
                            std::u16string_view applicationName);

// Creates the application library (which must not exist) holding the application object.
// On failure no library file is left, and the answer is the reason (empty on success).
std::u16string CreateApplicationLibrary(automation::PluginHost& host, FileSystem& files,
                                        std::u16string_view targetPath,
                                        std::u16string_view libraryPath,
                                        std::u16string_view applicationName);

} // namespace kf::model::generation
