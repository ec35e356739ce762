// The generation run's file operations are the plug-in's shared seam.
#pragma once

#include "kf/model/filesystem.h"

namespace kf::model::generation {

using kf::model::FileSystem;
using kf::model::RealFileSystem;

} // namespace kf::model::generation
