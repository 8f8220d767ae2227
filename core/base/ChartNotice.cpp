/*
 * Keeps the listeners in one map from id to callback, and each ChartChangeListening object owns at
 * most one entry of it. The entry is erased when its owner ends or is assigned over. Id 0 owns
 * nothing: a default-made or moved-from object ends without touching the map.
 */
#include "core/base/ChartNotice.h"

#include <map>
#include <utility>
#include <vector>

namespace {

struct Listeners {
    int nextId = 1;
    std::map<int, std::function<void(ChartChange)>> byId;  // ids grow: the order of listening
};

Listeners& TheListeners() {
    static Listeners listeners;
    return listeners;
}

}  // namespace

ChartChangeListening::~ChartChangeListening() {
    if (id_ != 0) {
        TheListeners().byId.erase(id_);
    }
}

ChartChangeListening::ChartChangeListening(ChartChangeListening&& other) noexcept
    : id_(std::exchange(other.id_, 0)) {}

ChartChangeListening& ChartChangeListening::operator=(ChartChangeListening&& other) noexcept {
    // Without this test a self-move would erase the object's own entry.
    if (this != &other) {
        if (id_ != 0) {
            TheListeners().byId.erase(id_);
        }
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

ChartChangeListening ListenForChartChanges(std::function<void(ChartChange)> listener) {
    Listeners& listeners = TheListeners();
    const int id = listeners.nextId++;
    listeners.byId.emplace(id, std::move(listener));
    return ChartChangeListening(id);
}

void NotifyChartChanged(ChartChange change) {
    // Ids are copied first because a listener may add or erase entries, which could upset a loop
    // over the map. If listener 1 ends 2, the lookup of 2 fails and 3 is still called.
    std::vector<int> ids;
    for (const auto& [id, listener] : TheListeners().byId) {
        ids.push_back(id);
    }
    for (int id : ids) {
        const auto found = TheListeners().byId.find(id);
        if (found != TheListeners().byId.end()) {
            // A copy: the listener may stop listening while it runs.
            const std::function<void(ChartChange)> listener = found->second;
            listener(change);
        }
    }
}
