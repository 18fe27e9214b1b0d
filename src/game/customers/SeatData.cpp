/*
 * Stands between a table and the customer on one of its seats. SendData asks the spawner for a
 * customer with the seat's paths and meal spot, and the customer's order and departure go back to
 * the table with SeatID to tell which seat they concern. Pile, table number and bot index are read
 * from the table on the parent object.
 */
#include "game/customers/SeatData.h"

#include "engine/World.h"
#include "game/customers/AIcontroller.h"
#include "game/customers/AIcreator.h"
#include "game/customers/AIpathFollower.h"
#include "game/customers/TableManager.h"

namespace mc {

ENG_REGISTER_COMPONENT(SeatData);

// Looks at the direct parent only, so a seat nested deeper finds no table.
TableManager* SeatData::parentTable() const {
    eng::Object* p = gameObject()->parent();
    return p ? p->GetComponent<TableManager>() : nullptr;
}

void SeatData::SendData() {
    TableManager* table = parentTable();
    // The table's meal replaces the seat's own, and this has to come before the display index is
    // worked out from it.
    if (table) _mealType = table->_mealType;
    _mealTypeIndex = MoveAbleMeal::displayIndex(_mealType);
    if (AIcreator* spawner = AIcreator::instance.get())
        spawner->CreateTableAI(enterPath.get(), exitPath.get(), sandwichPlace.get(), this, this,
                               _mealTypeIndex);
}

void SeatData::CustomerEatAlready() {
    if (TableManager* t = _tableManager.get()) t->CustomerEatCallNextOne(SeatID);
}

void SeatData::CustomerOrderRequested() {
    if (TableManager* t = _tableManager.get()) t->OrderRequested(SeatID);
}

MoneyCollectPlaces* SeatData::GiveMeMoneyCollectPlaceData() {
    TableManager* t = parentTable();
    return t ? t->_moneyCollectPlaces.get() : nullptr;
}

// Gives the table's number, not SeatID, so seats of one table share it: the seat with SeatID 2 at
// table 5 answers 5.
int SeatData::GetSeatID() {
    TableManager* t = parentTable();
    return t ? t->TableID : 0;
}

int SeatData::GetBotIndex() {
    TableManager* t = parentTable();
    return t ? t->botIndex : 0;
}

void SeatData::reflect(eng::FieldIO& io) {
    io("_mealType", _mealType)("SeatID", SeatID)("enterPath", enterPath)("exitPath", exitPath);
    io("sandwichPlace", sandwichPlace)("_tableManager", _tableManager)("currentAI", currentAI);
    if (!io.reading()) io("_mealTypeIndex", _mealTypeIndex);
}

void SeatData::validate(std::vector<std::string>& problems) const {
    AIpathFollower::checkPath(problems, "enterPath", enterPath);
    AIpathFollower::checkPath(problems, "exitPath", exitPath);
    if (!sandwichPlace) problems.push_back("sandwichPlace names no meal spot");
    if (!parentTable()) problems.push_back("a seat belongs to the TableManager on its parent object");
}

}  // namespace mc
