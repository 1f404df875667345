// The enumerations the stage, the player and the enemies share, stored as 64-bit integers.
#pragma once

#include <cstdint>

namespace varno {

namespace PlayerState {
inline constexpr int64_t Stand = 0;
inline constexpr int64_t Walk = 1;
inline constexpr int64_t Run = 2;
inline constexpr int64_t Attack = 3;
inline constexpr int64_t KnockBack = 4;
}  // namespace PlayerState

namespace PlayerDir {
inline constexpr int64_t Right = 0;
inline constexpr int64_t Left = 1;
}  // namespace PlayerDir

// 3 and 4 are not used.
namespace EnemyState {
inline constexpr int64_t Stand = 0;
inline constexpr int64_t Walk = 1;
inline constexpr int64_t Run = 2;
inline constexpr int64_t Hurt = 5;
inline constexpr int64_t Die = 6;
}  // namespace EnemyState

// The opposite values of PlayerDir.
namespace EnemyDir {
inline constexpr int64_t Left = 0;
inline constexpr int64_t Right = 1;
}  // namespace EnemyDir

// A line change in progress: Up goes to the next smaller line index (smaller y).
namespace LineMove {
inline constexpr int64_t None = 0;
inline constexpr int64_t Up = 1;
inline constexpr int64_t Down = 2;
}  // namespace LineMove

namespace SceneId {
inline constexpr int64_t Title = 0;
inline constexpr int64_t Game = 1;
}  // namespace SceneId

}  // namespace varno
