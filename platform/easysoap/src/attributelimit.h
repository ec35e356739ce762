// The most attributes (namespace declarations included) one element of an answer may carry.
// The in-memory readers check a tag's names in linear time, but Xerces-C compares each name
// with every earlier one of its tag, so an element of many thousands of attributes would hold
// a call for seconds to minutes there; every reader refuses such an element with one message.
#pragma once

#include <cstddef>
#include <string_view>

namespace kf::easysoap::detail {

inline constexpr std::size_t kMaxAttributes = 10'000;

// Raises the refusal of an element with more than kMaxAttributes attributes.
[[noreturn]] void RefuseTooManyAttributes();

// Before Xerces-C reads a text: raises that refusal when a start tag carries more, in any
// encoding. The in-memory readers count as they read and raise it where they meet the element;
// whatever they leave to Xerces-C has passed this first.
void CheckAttributeCounts(std::string_view bytes);

} // namespace kf::easysoap::detail
