// The platform's save-file dialog as the property list's chooser.
#pragma once

#include "kf/model/ui/savefile.h"

namespace kf::model::ui {

class WindowsSaveFileChooser final : public SaveFileChooser {
public:
    bool Choose(const SaveFileRequest& request, std::u16string& chosen) override;
};

} // namespace kf::model::ui
