#pragma once

// The names of the moments the game marks for the player's ears and eyes (World::cue). The front-ends
// match on these texts: a sound for each, and a flourish where the cue has a place.
namespace mc::cue {

inline constexpr const char* Pickup = "pickup";      // the player took an item; value: items now carried
inline constexpr const char* Serve = "serve";        // the player handed a meal or box over
inline constexpr const char* Bill = "bill";          // a bill came to rest on a pile
inline constexpr const char* Money = "money";        // a bill collected from a pile; value: its amount
inline constexpr const char* Pay = "pay";            // money paid into an unlock spot; value: the step
inline constexpr const char* Unlock = "unlock";      // what a spot unlocks appeared
inline constexpr const char* Reveal = "reveal";      // a station or truck came with it (no sound of its own)
inline constexpr const char* Upgrade = "upgrade";    // an upgrade level bought
inline constexpr const char* NoMoney = "nomoney";    // a purchase refused for want of money
inline constexpr const char* Hire = "hire";          // a waiter bot hired
inline constexpr const char* Vip = "vip";            // the VIP customer called
inline constexpr const char* HandFull = "handfull";  // the hand-full notice shown
inline constexpr const char* Step = "step";          // a footstep of the player's cook

}  // namespace mc::cue
