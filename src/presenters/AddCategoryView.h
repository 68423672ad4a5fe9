#pragma once

namespace vistrel {

// The Add Category dialog as its presenter sees it: the presenter never calls it.
class IAddCategoryView {
public:
    virtual ~IAddCategoryView() = default;
};

} // namespace vistrel
