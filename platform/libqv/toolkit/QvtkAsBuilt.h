// The state a toolkit object had when the program had built it. Tests run
// many cases in one process against the same static pages and widgets;
// restoreAsBuilt() lets each case start from the state a fresh process
// starts from.
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace qvtk {

// Holds the fields of one object, by reference. Declare it after the
// fields it names; the object cannot be copied.
class AsBuilt {
public:
    template <class... Fields>
    explicit AsBuilt(Fields&... fields) {
        (hold(fields), ...);
        enrol();
    }
    ~AsBuilt();
    AsBuilt(const AsBuilt&) = delete;
    AsBuilt& operator=(const AsBuilt&) = delete;

    // The first call keeps the fields as they are; later calls put them back.
    void restore();

private:
    template <class T>
    void hold(T& field);
    void enrol();

    std::vector<std::function<void(bool keep)>> fields_;
    bool kept_ = false;
};

// Every toolkit object alive now keeps its state on the first call and is
// put back to it on each later one; call it before the apps' init runs.
// The first call must come after static initialisation and before any
// init, so that what is kept is the state as built.
void restoreAsBuilt();

template <class T>
void AsBuilt::hold(T& field) {
    if constexpr (std::is_array_v<T>) {
        static_assert(std::is_trivially_copyable_v<T>);
        fields_.push_back([&field, copy = std::vector<unsigned char>(sizeof field)](bool keep) mutable {
            if (keep)
                std::memcpy(copy.data(), &field, sizeof field);
            else
                std::memcpy(&field, copy.data(), sizeof field);
        });
    } else {
        fields_.push_back([&field, copy = std::optional<T>()](bool keep) mutable {
            if (keep)
                copy = field;
            else
                field = *copy;
        });
    }
}

}  // namespace qvtk
