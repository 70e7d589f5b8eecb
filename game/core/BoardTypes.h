#pragma once
#include <cstdint>
#include <glm/vec3.hpp>

namespace zuno {

// Content of a board square. The numbers are stored in board saves.
enum class SQUARE_TYPE : int32_t { NONE = 0, BRICK = 1, BONUS = 2, STAR = 3, ABILITY = 4 };

// Brick shapes; also the index of the brick child of a square. Triangles are named after the
// corner of the cell they fill.
enum class BRICK_TYPE : int32_t { SQUARE = 0, NW = 1, NE = 2, SE = 3, SW = 4 };

// The six abilities; also the index of the ability's sprite.
enum class AbilityType : int32_t { SPLIT = 0, BOUNCE = 1, SPRING = 2, VERTICAL = 3, HORIZONTAL = 4, DEATH = 5 };

inline constexpr int kBoardColumns = 7;

// One live square of a saved board.
struct SaveSquare {
  int32_t hp = 0;
  SQUARE_TYPE type = SQUARE_TYPE::NONE;
  BRICK_TYPE brickType = BRICK_TYPE::SQUARE;
  int32_t abilityType = -1;
  glm::vec3 position{0.f};
  bool operator==(const SaveSquare&) const = default;
};

}  // namespace zuno
