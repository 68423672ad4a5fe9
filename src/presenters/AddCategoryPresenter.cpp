/*
 * Passes the user's category name straight to the channel manager with no check of its own; the
 * one-argument constructor uses the shared manager from GetChannelManager.
 */
#include "presenters/AddCategoryPresenter.h"

#include "core/ChannelManager.h"

namespace vistrel {

TAddCategoryPresenter::TAddCategoryPresenter(IAddCategoryView& view)
    : TAddCategoryPresenter(view, GetChannelManager()) {}

TAddCategoryPresenter::TAddCategoryPresenter(IAddCategoryView& view, TChannelManager& manager)
    : view_(view), manager_(manager) {}

void TAddCategoryPresenter::AddCategory(const std::string& name) {
    manager_.AddCategory(name);
}

} // namespace vistrel
