// Location strings: every command the IDE routes to the plug-in carries one, and the plug-in
// hands its own back to the IDE (links in result lists, views to open, objects to select).
// Both kinds share one grammar:
//
//   service ":" ["//"] [user [":" password] "@"] [host [":" port]] ["/" path] {("?"|"&") key ["="
//   value]}
//
// parsed into a map from key to value.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kf::model {

// Keys: "service", "user", "password", "host", "port", "path" and the query's own keys.
using LocationMap = std::map<std::u16string, std::u16string, std::less<>>;

// The parts of `location`; a later query key overwrites an earlier one. Every stored text has
// "%" and two hexadecimal digits decoded to the character of that code (any other "%" stays);
// query keys and values also read "+" as a blank, and the path before the query reads "|" as
// ":" and "/" as "\". A location without a scheme (no ":" after at least one character before
// any of "/@?&") gives an empty map, so a command sees empty values.
LocationMap ParseLocation(std::u16string_view location);

// The value under `key`, or an empty text when there is none.
std::u16string_view LocationValue(const LocationMap& map, std::u16string_view key);

// The four locations the plug-in builds, all filled by one builder. Each inserted text has
// "%", "&", "=", "?" and "+" percent-encoded, so ParseLocation gives it back unchanged; every
// other character goes in as it is.

// kfp://?action=plugin&srvcid=<service class>&cmdid=<command>&oompath=&package=&symbol=
// A place in a model; the IDE sends it back with `command` (30004, 30006 or 30007).
std::u16string PluginLinkLocation(std::int32_t command, std::u16string_view modelFile,
                                  std::u16string_view package, std::u16string_view symbol);

// kfp://?action=open&path=&entry=&dispatch=<pointer>: asks the IDE to open a modelling-tool
// view; `dispatch` is the view's dispatch pointer, written as an unsigned decimal.
std::u16string OpenViewLocation(std::u16string_view modelFile, std::u16string_view entry,
                                std::uint64_t dispatch);

// <stereotype>://?action=open&path=&target=&entry=: opens the painter of an object.
std::u16string OpenPainterLocation(std::u16string_view stereotype, std::u16string_view library,
                                   std::u16string_view target, std::u16string_view object);

// kfl://?type=&path=&target=&object=: selects an object of kind `type` in the workspace.
std::u16string FindInWorkspaceLocation(std::u16string_view type, std::u16string_view library,
                                       std::u16string_view target, std::u16string_view object);

} // namespace kf::model
