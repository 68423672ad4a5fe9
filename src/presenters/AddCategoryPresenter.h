#pragma once

#include "presenters/AddCategoryView.h"

#include <string>

namespace vistrel {

class TChannelManager;

// Adds a category the user named to the directory in memory; every name is accepted.
class TAddCategoryPresenter {
public:
    explicit TAddCategoryPresenter(IAddCategoryView& view);
    TAddCategoryPresenter(IAddCategoryView& view, TChannelManager& manager);

    void Initialize() {}
    void AddCategory(const std::string& name);

private:
    IAddCategoryView& view_;
    TChannelManager& manager_;
};

} // namespace vistrel
