// The engine's registry of menuapp's pages, looked up by menu id, name and
// page id without scanning. Registering a menu id or a name again rebinds it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qvengine {

struct Page {
    std::string name;
    int menuId = 0;
    uint8_t pageId = 0;
};

class PageRegistry {
public:
    // In the order registered.
    const std::vector<Page>& all() const { return pages_; }
    void add(const Page& page);
    void clear();
    const Page* byMenu(int menuId) const;
    const Page* byName(std::string_view name) const;
    // The first page registered under the id.
    const Page* byPageId(uint8_t pageId) const;

private:
    void index(size_t at);

    std::vector<Page> pages_;
    std::unordered_map<int, size_t> byMenu_;
    std::map<std::string, size_t, std::less<>> byName_;
    std::unordered_map<uint8_t, size_t> byPageId_;
};

}  // namespace qvengine
