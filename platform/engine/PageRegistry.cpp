/*
 * Keeps the pages in one vector in the order added, with three indexes that hold positions in it.
 * Positions stay right when the vector grows, but not when a page is erased, so a rebind rebuilds
 * the indexes. The pointers the lookups return last until the next add or clear.
 */
#include "PageRegistry.h"

namespace qvengine {

void PageRegistry::add(const Page& page) {
    // One new page can replace two: with A at menu 1 and B at menu 2, adding A at menu 2 removes
    // both.
    const bool rebinds = byMenu_.contains(page.menuId) || byName_.contains(page.name);
    if (rebinds) {
        // Rare (a page moving to another id): rebuild the indexes.
        std::erase_if(pages_, [&](const Page& p) { return p.menuId == page.menuId || p.name == page.name; });
        pages_.push_back(page);
        byMenu_.clear();
        byName_.clear();
        byPageId_.clear();
        for (size_t i = 0; i < pages_.size(); ++i) index(i);
        return;
    }
    pages_.push_back(page);
    index(pages_.size() - 1);
}

void PageRegistry::index(size_t at) {
    const Page& p = pages_[at];
    byMenu_[p.menuId] = at;
    byName_[p.name] = at;
    // emplace leaves an existing entry alone, so the first page under an id stays the one found.
    byPageId_.emplace(p.pageId, at);
}

void PageRegistry::clear() {
    pages_.clear();
    byMenu_.clear();
    byName_.clear();
    byPageId_.clear();
}

const Page* PageRegistry::byMenu(int menuId) const {
    const auto it = byMenu_.find(menuId);
    return it == byMenu_.end() ? nullptr : &pages_[it->second];
}

const Page* PageRegistry::byName(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &pages_[it->second];
}

const Page* PageRegistry::byPageId(uint8_t pageId) const {
    const auto it = byPageId_.find(pageId);
    return it == byPageId_.end() ? nullptr : &pages_[it->second];
}

}  // namespace qvengine
