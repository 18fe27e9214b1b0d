#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace mc {

// The level line of one upgrade row ("Lv 2", or "1/4 hired" on the hire row), so a purchase shows what it
// bought next to the price the station writes. It only reads the record in memory: the stations load it.
class UpgradeLevelText : public eng::Component {
    ENG_COMPONENT(UpgradeLevelText)
public:
    static constexpr int kHireRow = 0;
    static constexpr int kMostBots = 4;
    static constexpr int kStaffRows = 3;

    eng::Ref<eng::Text> label;
    bool staff = false;  // a row of the staff station (the record's `upgrades`), else of `upgrades2`
    int row = 0;

    // What the line reads at `level`.
    std::string lineFor(int level) const;

    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    int slot() const;
    int shownLevel_ = -1;
};

}  // namespace mc
