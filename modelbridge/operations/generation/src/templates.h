// The template files of modelbridge/resources/templates, embedded at build time
// (templates.cpp is generated), so the portable code reads the bytes the resource script
// compiles.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kf::model::generation::detail {

struct EmbeddedTemplate {
    std::int32_t id;
    std::string_view bytes;
};

std::span<const EmbeddedTemplate> Templates();

} // namespace kf::model::generation::detail
