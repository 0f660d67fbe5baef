#pragma once
// The hourglass cursor for the life of the object, restored also on error.
namespace ui {

class HourGlass {
 public:
  HourGlass();
  ~HourGlass();
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;
};

}  // namespace ui
