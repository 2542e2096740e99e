#pragma once

namespace pc {

struct DateTime {
    int year, month, day, hour, minute, second;
};

// Local date and time of day.
DateTime clock_now();

}  // namespace pc
