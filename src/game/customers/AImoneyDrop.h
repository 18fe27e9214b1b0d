#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"

namespace mc {

// A customer's payment: bills, one every 0.05 s from just above the leaving customer, onto the pile of
// the table or truck that served it. The payment ends with the customer.
class AImoneyDrop : public eng::Component {
    ENG_COMPONENT(AImoneyDrop)
public:
    eng::Prefab moneyToDrop;     // coin, for the variant that throws them all at once
    eng::Prefab moneyStackable;  // bill
    bool VIP = false;
    // The court earned this payment without the player (a truck line, or a table a bot served): each bill
    // is told to the away meter as it is made.
    bool withoutPlayer = false;

    // Bills this customer pays, seated or at a truck, as the scene registry says now.
    int moneyAmount(bool sitting) const;
    void StartMoneyDrop(int _amount, bool stackable, ICreatableAI* _creatableAI);
    // Bills created so far by this customer's payments.
    int billsCreated() const { return billsCreated_; }

    // Why a payment of `amount` bills would be cut short on this exit path walked at `speed` (it ends
    // before the last bill is made), or nothing when it fits.
    static std::optional<std::string> paymentCutShort(const std::vector<eng::Vec3>& path, float speed,
                                                      int amount);

    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    eng::Routine DropMoneyWithDelay(int amount, ICreatableAI* _creatableAI);
    int billsCreated_ = 0;
};

}  // namespace mc
