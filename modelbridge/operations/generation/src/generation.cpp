#include "kf/model/generation/generation.h"

namespace kf::model::generation {

selection::OkOutcome RunGeneration(automation::PluginHost& /*host*/,
                                   const selection::GenerationChoices& /*choices*/) {
    return selection::OkOutcome::StayOpen;
}

} // namespace kf::model::generation
