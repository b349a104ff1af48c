#include "QvtkAsBuilt.h"

#include <algorithm>

namespace qvtk {

namespace {

// Function-local: objects enrol from static initialisers of any source.
std::vector<AsBuilt*>& enrolled() {
    static std::vector<AsBuilt*> all;
    return all;
}

}  // namespace

AsBuilt::~AsBuilt() { std::erase(enrolled(), this); }

void AsBuilt::enrol() { enrolled().push_back(this); }

void AsBuilt::restore() {
    for (auto& field : fields_) field(!kept_);
    kept_ = true;
}

void restoreAsBuilt() {
    for (AsBuilt* object : enrolled()) object->restore();
}

}  // namespace qvtk
